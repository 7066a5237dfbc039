// The program's corrections for a listed site reach that site and no
// look-alike. The loopback server stands for both, as their proxy.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;

TEST(PageStyles, AListedSiteGetsItsRulesAndALookAlikeDoesNot) {
    struct Case {
        const char* config;
        const char* host;
        const char* background;  // the listed site's rule makes the body white
    };
    for (const Case& c : {Case{"listed_site", "excalidraw.com", "rgb(255, 255, 255)"},
                          Case{"lookalike_site", "notexcalidraw.com", "rgba(0, 0, 0, 0)"}}) {
        Session session;
        HttpServer proxy{47801};
        accept_reports(proxy);
        proxy.page("/", test_page(R"(<script>
          addEventListener('load', () => report('style', {host: location.hostname,
              background: getComputedStyle(document.body).backgroundColor}));
        </script>)"));
        Program app(test_program(c.config));
        auto style = proxy.wait_for_report("style", 20s);
        ASSERT_TRUE(style) << c.config << "\n" << app.standard_error();
        EXPECT_EQ((*style)["host"], c.host);
        EXPECT_EQ((*style)["background"], c.background) << c.host;
    }
}

}  // namespace
}  // namespace vyre::test
