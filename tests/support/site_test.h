// A test with a desktop session of its own, the configured site on its
// loopback port (tests/configs/base.json) taking reports, and the X
// server's view of the program's windows.
#pragma once

#include <gtest/gtest.h>

#include "support/http_server.h"
#include "support/page.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {

class SiteTest : public ::testing::Test {
protected:
    Session session;
    HttpServer site{47801};
    X11 x;

    void SetUp() override { accept_reports(site); }
};

}  // namespace vyre::test
