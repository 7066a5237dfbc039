// Downloads from a real page: through the download command with the page's
// cookie and address, and through the engine for a blob link.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

#include "support/file_manager.h"
#include "support/http_server.h"
#include "support/program.h"
#include "support/session.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kSitePort = 47801;  // tests/configs/site.json

// Reports `value` once a toast with `text` is in the page (or after 10 s).
constexpr const char* kHelpers = R"(<script>
  window.report = (name, value) => fetch('/report?name=' + name, {method: 'POST', body: JSON.stringify(value)});
  window.toasts = () => [...document.querySelectorAll('.vyre-toast')].map((t) => t.textContent);
  window.toastShown = async (text) => {
    for (let i = 0; i < 200 && !toasts().includes(text); ++i) await new Promise((r) => setTimeout(r, 50));
    return toasts();
  };
</script>)";

class Downloads : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    std::filesystem::path downloads = session.home() / "Fetched";

    void SetUp() override {
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        // The desktop's download folder, as the user's folder settings name it.
        std::filesystem::create_directories(session.home() / "config");
        std::ofstream(session.home() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
        site.route("/report", [](const Request&) { return Response{204, "text/plain", ""}; });
    }

    json report(const std::string& name, Program& app) {
        auto found = site.wait_for_report(name, 20s);
        if (!found) ADD_FAILURE() << "no report " << name << "\n" << app.standard_error();
        return found.value_or(json());
    }

    std::string saved(const std::string& name) {
        std::ifstream in(downloads / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(Downloads, CommandSavesTheFileWithThePagesCookieAndAddress) {
    site.page("/", std::string("<!doctype html><html><head>") + kHelpers + R"(</head><body><script>
      addEventListener('load', async () => {
        document.cookie = 'session=abc123; path=/';
        const params = {url: '/files/report.pdf', filename: 'report.pdf', page_url: location.href,
                        user_agent: navigator.userAgent, language: 'en'};
        params.url = new URL(params.url, location.href).href;
        let answer;
        try { answer = {ok: true, value: await __VYRE_NATIVE__.core.invoke('download_file', {params})}; }
        catch (e) { answer = {ok: false, error: String(e)}; }
        const shown = await toastShown('Download successful, click to show in folder~');
        const missing = await __VYRE_NATIVE__.core.invoke('download_file', {params: {url: params.url}}).catch(String);
        // A click on the last toast: the saved file in the file manager.
        document.querySelectorAll('.vyre-toast')[1].click();
        report('done', {answer, shown, missing});
      });
    </script></body></html>)");
    site.route("/files/report.pdf", [](const Request&) { return Response{200, "application/pdf", "%PDF-1.7 body"}; });
    FileManager files;

    Program app(test_program("site"));
    json r = report("done", app);
    EXPECT_EQ(r["answer"], json({{"ok", true}, {"value", nullptr}})) << app.standard_error();
    EXPECT_EQ(saved("report.pdf"), "%PDF-1.7 body");
    auto request = site.wait_for("/files/report.pdf", 1s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->header("cookie"), "session=abc123");
    EXPECT_EQ(request->header("referer"), site.url("/"));
    EXPECT_EQ(request->header("user-agent"), "VyreTest/1.0 (X11; Linux x86_64) AppleWebKit/605.1.15");
    EXPECT_EQ(r["shown"], json({"Start downloading~", "Download successful, click to show in folder~"}));
    EXPECT_NE(r["missing"].get<std::string>().find("`params`"), std::string::npos) << r["missing"];
    auto revealed = files.wait_for_show(10s);
    ASSERT_TRUE(revealed) << "the toast's click showed nothing";
    EXPECT_EQ(*revealed, std::vector<std::string>{"file://" + (downloads / "report.pdf").string()});
}

TEST_F(Downloads, BlobLinkWithADownloadNameLandsInTheSameFolder) {
    std::filesystem::create_directories(downloads);
    std::ofstream(downloads / "report.csv") << "older";
    site.page("/", std::string("<!doctype html><html><head>") + kHelpers + R"(</head><body><script>
      addEventListener('load', async () => {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(['a,b\n1,2\n'], {type: 'text/csv'}));
        a.download = 'report.csv';
        document.body.append(a);
        a.click();
        report('done', {shown: await toastShown('Download successful, click to show in folder~')});
      });
    </script></body></html>)");

    Program app(test_program("site"));
    json r = report("done", app);
    EXPECT_EQ(r["shown"], json({"Download successful, click to show in folder~"})) << app.standard_error();
    EXPECT_EQ(saved("report.csv"), "older");
    EXPECT_EQ(saved("report-1.csv"), "a,b\n1,2\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(downloads)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"report-1.csv", "report.csv"})) << "a partial file was left";
}

}  // namespace
}  // namespace vyre::test
