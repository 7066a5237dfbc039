// A program built with pages of its own serves them from its folder, and
// nothing outside that folder, whatever address a page asks for.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"

namespace vyre::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// The last check of the first test searches the whole report for this text, so it must not occur
// in a page or in a probed address.
constexpr const char* kSecret = "outside-bytes-7f3a";

class LocalSite : public ::testing::Test {
protected:
    Session session;
    HttpServer reports{47801};
    fs::path site = VYRE_TEST_LOCAL_SITE;
    // A sibling of the site's folder, so one step up from the folder's root is enough to name it.
    fs::path outside = fs::path(VYRE_TEST_LOCAL_SITE).parent_path() / "secret.txt";

    void SetUp() override {
        accept_reports(reports);
        // remove_all deletes a symbolic link itself and does not follow it. That matters for "up",
        // which points at the folder holding the site.
        fs::remove_all(site);
        fs::create_directories(site / "sub");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(outside) << kSecret;
        std::ofstream(site / "sub" / "style.css") << "body { color: rgb(1, 2, 3); }";
        fs::create_symlink(site / "sub" / "style.css", site / "inside-link.css");
        // This link and "up" lead out through a file and through a folder, while inside-link.css
        // stays within. Together they tell a check of the link's target from a plain ban on links.
        fs::create_symlink(outside, site / "outside-link.txt");
        fs::create_symlink(outside.parent_path(), site / "up");
    }
    void TearDown() override { fs::remove_all(site); }

    // The probes are a JSON array, whose dump is also a valid JavaScript array, so it is pasted
    // straight into the loop. The page fetches them one after another and posts a single report
    // after the last; a fetch that throws is recorded as an error instead of ending the loop.
    void write_start_page(const json& probes) {
        std::ofstream(site / "index.html") << R"(<!doctype html><title>Local start</title>
<link rel="stylesheet" href="sub/style.css"><body><script>
const post = (name, value) => fetch('http://127.0.0.1:47801/report?name=' + name,
                                    {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
addEventListener('load', async () => {
  const r = {href: location.href, origin: location.origin, color: getComputedStyle(document.body).color, probes: {}};
  // The app's own pages may call the native commands.
  r.zoom = await __VYRE_NATIVE__.core.invoke('set_zoom', {percent: 100}).then(() => 'done', e => String(e));
  for (const p of )" << probes.dump() << R"() {
    try {
      const res = await fetch(p);
      r.probes[p] = {status: res.status, type: res.headers.get('content-type'), body: await res.text()};
    } catch (e) { r.probes[p] = {error: String(e)}; }
  }
  post('local', r);
});
</script></body>)";
    }
};

TEST_F(LocalSite, ServesItsFolderAndNotFoundForAnythingOutside) {
    const std::string absolute = "vyre://localhost/" + outside.string();  // "//" then the path
    const json served = {"sub/style.css", "inside-link.css", "./sub/style.css"};
    // The plain and %2e%2e forms are already resolved by the page's URL parser, which stops at the
    // root, so they arrive as /secret.txt. The others reach the handler as they are: %252e%252e
    // becomes ".." only if decoded twice, %2F decodes to a second slash before an absolute path,
    // "sub" is a folder, and %00 would name index.html if the path were cut at the zero byte.
    const json refused = {"../secret.txt",         "sub/../../secret.txt",   "%2e%2e/secret.txt",
                          "sub/%2e%2e/%2e%2e/secret.txt", "%252e%252e/secret.txt", "up/secret.txt",
                          absolute,                "/%2F" + outside.relative_path().string(),
                          "outside-link.txt",      "sub",                    "missing.html",
                          "index.html%00.txt"};
    // Each address is also its key in the report, so the loops below look results up by the same
    // spelling.
    json probes = served;
    for (const auto& p : refused) probes.push_back(p);
    write_start_page(probes);

    Program app(test_program("local_site"));
    auto report = reports.wait_for_report("local", 30s);
    ASSERT_TRUE(report) << "the start page never reported\n" << app.standard_error();
    const json& r = *report;
    EXPECT_EQ(r["href"], "vyre://localhost/index.html");
    EXPECT_EQ(r["color"], "rgb(1, 2, 3)") << "the page's style sheet did not load";
    // The page stores "done" only if the call resolved; a rejection puts its error text here.
    EXPECT_EQ(r["zoom"], "done");
    for (const auto& p : served) {
        const json& got = r["probes"][p.get<std::string>()];
        EXPECT_EQ(got["status"], 200) << p << " " << got.dump();
        EXPECT_EQ(got["type"], "text/css") << p;
        EXPECT_EQ(got["body"], "body { color: rgb(1, 2, 3); }") << p;
    }
    for (const auto& p : refused) {
        const json& got = r["probes"][p.get<std::string>()];
        EXPECT_EQ(got["status"], 404) << p << " " << got.dump();
        EXPECT_EQ(got["body"], "") << p;
    }
    EXPECT_EQ(r.dump().find(kSecret), std::string::npos) << r.dump(2);
}

// The start page reports first and then sends the same window to the web page, so both results
// come from one run of the program.
TEST_F(LocalSite, AWebPageInTheWindowCannotEmbedItsPages) {
    // typeof tells whether this script ran: "boolean" if it did, "undefined" if not, without
    // raising an error.
    std::ofstream(site / "app.js") << "var appScript = true;";
    std::ofstream(site / "pic.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
    // One frame inside, which a page that frames this one can count.
    std::ofstream(site / "framed.html") << "<!doctype html><iframe src=\"about:blank\"></iframe>";
    std::ofstream(site / "index.html") << R"(<!doctype html><title>Local start</title>
<script src="app.js"></script><iframe id="own" src="framed.html"></iframe><script>
addEventListener('load', () => {
  const r = {app: typeof appScript, frame: document.getElementById('own').contentWindow.length};
  fetch('http://127.0.0.1:47801/report?name=local', {method: 'POST', mode: 'no-cors', body: JSON.stringify(r)})
    .finally(() => { location.href = 'http://127.0.0.1:47801/web'; });
});
</script>)";
    reports.page("/web", test_page(R"(<script>
  addEventListener('load', async () => {
    report('web', {script: await probe('script', 'vyre://localhost/app.js'), ran: typeof appScript,
                   img: await probe('img', 'vyre://localhost/pic.svg'),
                   frame: await framed('vyre://localhost/framed.html')});
  });
</script>)"));

    Program app(test_program("local_site"));
    // The local pages themselves still get their script and their frame.
    auto local = reports.wait_for_report("local", 30s);
    ASSERT_TRUE(local) << "the start page never reported\n" << app.standard_error();
    // A list made up of pairs that start with a string becomes a JSON object, so this compares the
    // whole report. It is also the control for the web page's result: it shows that the script and
    // the frame do load where they are allowed.
    EXPECT_EQ(*local, json({{"app", "boolean"}, {"frame", 1}}));
    auto web = reports.wait_for_report("web", 30s);
    ASSERT_TRUE(web) << "the web page never reported\n" << app.standard_error();
    // The frame count can be read across origins: framed.html holds one frame and would give 1, so
    // 0 means its content did not load.
    EXPECT_EQ(*web, json({{"script", "error"}, {"ran", "undefined"}, {"img", "error"}, {"frame", 0}})) << web->dump();
}

}  // namespace
}  // namespace vyre::test
