// Extensions' cookies and request rules in the program: the background
// reads and writes the site's cookies as far as its host permissions reach,
// and its rules keep requests from the server.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/extension_test.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

using ExtensionNet = ExtensionTest;

constexpr const char* kPixel =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"><rect width="1" height="1"/></svg>)";

TEST_F(ExtensionNet, CookiesAsFarAsTheHostPermissionsReach) {
    install("crumbs");
    // The same extension, its host permissions for another site alone.
    fs::path blind = install_from(fs::path(VYRE_TEST_SOURCE_DIR) / "extensions" / "crumbs", "crumbs-blind");
    json manifest = json::parse(std::ifstream(blind / "manifest.json"));
    manifest["host_permissions"] = {"https://elsewhere.test/*"};
    std::ofstream(blind / "manifest.json") << manifest.dump();

    site.route("/", [](const Request&) {
        Response r(200, "text/html; charset=utf-8",
                   test_page("<script>document.cookie = 'doomed=1; path=/';</script><p>crumbs</p>"));
        r.headers["Set-Cookie"] = "site=one; Path=/";
        return r;
    });
    for (const char* check : {"/check-crumbs", "/check-crumbs-blind"})
        site.route(check, [](const Request&) { return Response(204, "text/plain"); });
    Program app(test_program("site"));

    json crumbs = report("crumbs-crumbs", app);
    EXPECT_EQ(crumbs["page"], json({"fromext=two", "site=one"})) << crumbs.dump();
    json seen = crumbs["answer"];
    EXPECT_EQ(seen["seen"], json({"doomed=1", "site=one"})) << seen.dump();
    EXPECT_EQ(seen["everywhere"], json({"doomed=1", "site=one"})) << seen.dump();
    EXPECT_EQ(seen["site"], json({{"name", "site"}, {"value", "one"}, {"domain", "127.0.0.1"}, {"hostOnly", true},
                                  {"path", "/"}, {"secure", false}, {"httpOnly", false}, {"sameSite", "no_restriction"},
                                  {"session", true}, {"storeId", "0"}}))
        << seen.dump();
    EXPECT_EQ(seen["set"], json({"fromext=two"})) << seen.dump();
    EXPECT_EQ(seen["removed"], json({{"url", "http://127.0.0.1:47801/"}, {"name", "doomed"}, {"storeId", "0"}}))
        << seen.dump();
    EXPECT_EQ(seen["after"], json({"fromext=two", "site=one"})) << seen.dump();
    EXPECT_EQ(seen["stores"], json({{{"id", "0"}, {"tabs", 1}}})) << seen.dump();
    // The site's next request carries what the extension left.
    auto check = site.wait_for("/check-crumbs", 10s);
    ASSERT_TRUE(check) << app.standard_error();
    std::string cookies = check->header("cookie");
    EXPECT_NE(cookies.find("fromext=two"), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("site=one"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("doomed"), std::string::npos) << cookies;

    json blind_seen = report("crumbs-crumbs-blind", app)["answer"];
    EXPECT_EQ(blind_seen["seen"], json::array()) << blind_seen.dump();
    EXPECT_EQ(blind_seen["everywhere"], json::array()) << blind_seen.dump();
    EXPECT_EQ(blind_seen["site"], nullptr) << blind_seen.dump();
    EXPECT_NE(blind_seen["set"].get<std::string>().find("No host permissions"), std::string::npos) << blind_seen.dump();
    EXPECT_NE(blind_seen["removed"].get<std::string>().find("No host permissions"), std::string::npos)
        << blind_seen.dump();
}

TEST_F(ExtensionNet, RequestRulesKeepRequestsFromTheServer) {
    install("sieve");
    install("sieve-unasked");  // rules without the permission to apply them
    // Rule 4 takes the frame; rule 5, for every type but the top document,
    // takes the page's own address and leaves the page.
    site.page("/", test_page(R"(<iframe src="/framed/page"></iframe><script>
        const tryFetch = (path) => fetch(path).then((r) => r.status, () => 'blocked');
        const tryImage = (path) => new Promise((done) => {
          const image = new Image();
          image.onload = () => done('loaded');
          image.onerror = () => done('blocked');
          image.src = path;
        });
        addEventListener('load', async () => {
          const r = {image: await tryImage('/guarded/pixel.svg'), shown: await tryImage('/pixel.svg'),
                     fetch: await tryFetch('/guarded/data'), open: await tryFetch('/guarded/open'),
                     spare: await tryFetch('/spare'), later: await tryFetch('/later/one'),
                     unasked: await tryFetch('/unasked')};
          report('sieve-static', r);
          postMessage('sieve-probed', '*');
        });
      </script>)"));
    // The compiled lists on the disk, each with the time it was written.
    auto compiled = [&] {
        std::map<std::string, fs::file_time_type> out;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(session.app_data_dir() / "content-filters", error))
            out[entry.path().filename().string()] = entry.last_write_time();
        return out;
    };
    for (const char* svg : {"/guarded/pixel.svg", "/pixel.svg"})
        site.route(svg, [](const Request&) { return Response(200, "image/svg+xml", kPixel); });
    for (const char* path : {"/guarded/data", "/guarded/open", "/spare", "/later/one", "/framed/page", "/unasked"})
        site.route(path, [](const Request&) { return Response(200, "text/plain", "ok"); });
    {
        Program app(test_program("site"));
        json probes = report("sieve-static", app);
        // The static rule holds from the first page on; the allow rule of a
        // higher priority lets its one through; the spare ruleset is off, and
        // so are the rules of an extension without the permission.
        EXPECT_EQ(probes, json({{"image", "blocked"}, {"shown", "loaded"}, {"fetch", "blocked"}, {"open", 200},
                                {"spare", 200}, {"later", 200}, {"unasked", 200}}))
            << probes.dump() << "\n" << app.standard_error();
        json dynamic = report("sieve-dynamic", app);
        EXPECT_EQ(dynamic["answer"], json({{"before", json::array()}, {"rules", {7}},
                                           {"twice", "the rule id 7 is taken twice"}, {"enabled", {"base"}}}))
            << dynamic.dump();
        EXPECT_EQ(dynamic["status"], "blocked") << dynamic.dump();
        EXPECT_EQ(site.count("/framed/page"), 0u);
        EXPECT_EQ(site.count("/guarded/pixel.svg"), 0u);
        EXPECT_EQ(site.count("/guarded/data"), 0u);
        EXPECT_EQ(site.count("/guarded/open"), 1u);
        EXPECT_EQ(site.count("/later/one"), 1u);  // before the rule alone
        EXPECT_NE(app.standard_error().find("[Vyre] Skipped the request rule 3 of the extension sieve"), std::string::npos)
            << app.standard_error();
        // The list the dynamic rule replaced goes from the disk.
        EXPECT_TRUE(wait_until([&] { return compiled().size() == 1; }, 10s)) << [&] { std::string names; for (auto& [n, _] : compiled()) names += n + " "; return names; }();
        app.terminate();
        ASSERT_TRUE(app.wait_exit(10s));
    }
    auto kept = compiled();
    // The dynamic rule is kept for the next run, and holds from its first page.
    Program again(test_program("site"));
    json probes = report("sieve-static", again, 2);
    EXPECT_EQ(probes["later"], "blocked") << probes.dump() << "\n" << again.standard_error();
    json dynamic = report("sieve-dynamic", again, 2);
    EXPECT_EQ(dynamic["answer"]["before"], json({7})) << dynamic.dump();
    EXPECT_EQ(site.count("/later/one"), 1u);
    // The same rules: the kept list is loaded, not compiled again.
    EXPECT_EQ(compiled(), kept);
}

}  // namespace
}  // namespace vyre::test
