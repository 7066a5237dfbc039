// Values several unit tests start from.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/config/config.h"
#include "base/url.h"

namespace vyre::fixtures {

// An address the test means to be valid: a failure when it does not parse.
inline Url url(const char* text) {
    auto u = Url::parse(text);
    EXPECT_TRUE(u.has_value()) << text;
    return u.value_or(*Url::parse("http://invalid.test/"));
}

// One "web" window opening `url`.
inline config::VyreConfig web_config(const std::string& url) {
    config::VyreConfig c;
    c.windows.emplace_back();
    c.windows[0].url = url;
    c.windows[0].url_type = "web";
    return c;
}

}  // namespace vyre::fixtures
