// Downloads from a real page: through the download command with the page's
// cookie and address, and through the engine for a blob link.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <thread>

#include "support/file_manager.h"
#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/raw_http_server.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kSitePort = 47801;  // tests/configs/site.json

// `downloads` is computed from `session` and has to stay declared after it. SetUp only names the
// folder; a test that puts files there first creates it itself.
class Downloads : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    std::filesystem::path downloads = session.home() / "Fetched";

    void SetUp() override {
        // Toasts are compared word for word in English, so the language must not depend on who
        // runs the tests. LC_ALL and LC_MESSAGES would override LANG, and LANGUAGE can take
        // precedence for translated messages, so all three are cleared before a program starts.
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        // The desktop's download folder, as the user's folder settings name it.
        std::filesystem::create_directories(session.home() / "config");
        // $HOME goes into the file as written, for the reader of the file to expand. The temporary
        // stream closes at the end of the statement, so the file is complete before any program
        // starts.
        std::ofstream(session.home() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
        accept_reports(site);
    }

    // A report that does not come is recorded along with the program's error output, and the
    // caller gets a null json, so it has to check before relying on the contents.
    json report(const std::string& name, Program& app) {
        auto found = site.wait_for_report(name, 20s);
        if (!found) ADD_FAILURE() << "no report " << name << "\n" << app.standard_error();
        return found.value_or(json());
    }

    // A file that cannot be opened reads as an empty string, so only a comparison with non-empty
    // contents also proves that the file exists.
    std::string saved(const std::string& name) {
        std::ifstream in(downloads / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // Every entry of the download folder, hidden ones included.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception, so "nothing was saved" holds whether or not the folder was ever made. The
        // names are sorted because a directory is listed in no fixed order.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(downloads, ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Downloads, CommandSavesTheFileWithThePagesCookieAndAddress) {
    // Of the toasts, index 0 is "Start downloading~" and index 1 the success, which is the one
    // clicked. The `missing` call leaves out the file name, so it is turned down for its
    // parameters.
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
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
    // The page reports only after the success toast, so the file is complete by now.
    EXPECT_EQ(saved("report.pdf"), "%PDF-1.7 body");
    // The request was made long before this point; the wait only fetches its record.
    auto request = site.wait_for("/files/report.pdf", 1s);
    ASSERT_TRUE(request);
    // The page set this cookie by script and did not pass it among the parameters, so the program
    // has to find it by itself. The referer and the user agent match the values the page did pass.
    EXPECT_EQ(request->header("cookie"), "session=abc123");
    EXPECT_EQ(request->header("referer"), site.url("/"));
    EXPECT_EQ(request->header("user-agent"), "VyreTest/1.0 (X11; Linux x86_64) AppleWebKit/605.1.15");
    EXPECT_EQ(r["shown"], json({"Start downloading~", "Download successful, click to show in folder~"}));
    EXPECT_NE(r["missing"].get<std::string>().find("`params`"), std::string::npos) << r["missing"];
    auto revealed = files.wait_for_show(10s);
    ASSERT_TRUE(revealed) << "the toast's click showed nothing";
    EXPECT_EQ(*revealed, std::vector<std::string>{"file://" + (downloads / "report.pdf").string()});
}

// The start toast comes even for an address that cannot be used, and the failure toast follows it.
// The call itself is rejected too, so the page learns of the failure both ways.
TEST_F(Downloads, AnAddressThatDoesNotParseIsToldAsAFailure) {
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        const params = {url: 'nonsense', filename: 'nonsense.bin'};
        const answer = await outcome(__VYRE_NATIVE__.core.invoke('download_file', {params}));
        report('done', {answer, seen: await settled(1, 'Download failed~')});
      });
    </script></body></html>)");

    Program app(test_program("site"));
    json r = report("done", app);
    EXPECT_EQ(r["answer"]["ok"], false);
    EXPECT_NE(r["answer"]["error"].get<std::string>().find("Invalid URL: "), std::string::npos) << r["answer"];
    EXPECT_EQ(r["seen"], json({"Start downloading~", "Download failed~"})) << app.standard_error();
    EXPECT_EQ(listed(), std::vector<std::string>{});
}

TEST_F(Downloads, ToastsOfDownloadsEndingTogetherStackAndEachTakesItsClick) {
    for (const char* name : {"one", "two", "three"})
        site.route(std::string("/files/") + name + ".pdf",
                   [name](const Request&) { return Response{200, "application/pdf", name}; });
    // Timers of 3000 ms or more are dropped, while shorter ones such as pause(50) run as usual.
    // The click listener is a capturing one, so it notes the toast's index before the toast's own
    // handler can change the page. A click that hits no toast is noted as -1.
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
      // The toasts stay until the test has clicked them: their timers wait.
      const later = window.setTimeout;
      window.setTimeout = (fn, ms, ...rest) => (ms >= 3000 ? 0 : later.call(window, fn, ms, ...rest));
      const clicks = [];
      document.addEventListener('click', (e) => {
        clicks.push({toast: [...document.querySelectorAll('.vyre-toast')].indexOf(e.target), trusted: e.isTrusted});
        report('clicked', clicks);
      }, true);
      addEventListener('load', async () => {
        await shown();
        const fetches = ['one', 'two', 'three'].map((name) => {
          const params = {url: new URL('/files/' + name + '.pdf', location.href).href, filename: name + '.pdf'};
          return outcome(__VYRE_NATIVE__.core.invoke('download_file', {params}));
        });
        const answers = await Promise.all(fetches);
        // A toast's script may come after the answer.
        const saved = 'Download successful, click to show in folder~';
        while (toasts().filter((t) => t === saved).length < 3) await pause(50);
        const placed = [...document.querySelectorAll('.vyre-toast')].map((t) => {
          const r = t.getBoundingClientRect();
          const x = r.left + r.width / 2, y = r.top + r.height / 2;
          return {text: t.textContent, top: r.top, bottom: r.bottom, left: r.left, right: r.right,
                  x: Math.round(x), y: Math.round(y), hit: document.elementFromPoint(x, y) === t};
        });
        report('toasts', {answers, toasts: placed, height: innerHeight, bars: outerHeight - innerHeight});
      });
    </script></body></html>)");
    FileManager files;
    X11 x;

    Program app(test_program("site"));
    json r = report("toasts", app);
    // After a timeout the report is null, and there are no positions to check.
    ASSERT_TRUE(r.is_object());
    for (const auto& answer : r["answers"]) EXPECT_EQ(answer["ok"], true) << answer;
    const json& toasts = r["toasts"];
    // Three start toasts and three success toasts.
    ASSERT_EQ(toasts.size(), 6u) << toasts;
    const std::string saved_text = "Download successful, click to show in folder~";
    // Starts and successes may interleave differently from run to run, so the first success is
    // looked up: with start, start, success, start, success, success it is index 2.
    int first_saved = -1;
    for (size_t i = 0; i < toasts.size(); ++i) {
        const json& t = toasts[i];
        if (first_saved < 0 && t["text"] == saved_text) first_saved = static_cast<int>(i);
        // The page asked which element lies at the toast's centre; a different one there would
        // take the user's click.
        EXPECT_EQ(t["hit"], true) << "toast " << i << " is covered: " << toasts;
        for (size_t j = i + 1; j < toasts.size(); ++j) {
            const json& u = toasts[j];
            // The newer one nearer the bottom edge, and apart from the older.
            EXPECT_LE(t["bottom"].get<double>(), u["top"].get<double>()) << i << " and " << j << ": " << toasts;
        }
    }
    // The newest toast ends 24 CSS pixels above the lower edge of the view: at 676 when the view
    // is 700 high.
    EXPECT_EQ(toasts.back()["bottom"].get<double>(), r["height"].get<double>() - 24) << toasts;
    ASSERT_GE(first_saved, 0) << toasts;

    // A user's click on the oldest success toast, the one the newer ones
    // would cover if they stood on it.
    unsigned long window = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_NE(window, 0u);
    const json& oldest = toasts[first_saved];
    // The page measured from the top of its view, the click counts from the top of the window. The
    // difference between outer and inner height is therefore added to y: 500 in the page with 40
    // of bars is 540 in the window.
    x.click(window, oldest["x"].get<int>(), oldest["y"].get<int>() + r["bars"].get<int>());
    json clicked = report("clicked", app);
    // One click, on the intended toast. `trusted` is true only for real input; a click() made by a
    // script would give false.
    EXPECT_EQ(clicked, json::array({{{"toast", first_saved}, {"trusted", true}}}));
    auto revealed = files.wait_for_show(10s);
    ASSERT_TRUE(revealed) << "the toast's click showed nothing\n" << app.standard_error();
    ASSERT_EQ(revealed->size(), 1u);
    // Which of the three files finished first is not fixed, so only the folder is checked and not
    // the name.
    EXPECT_TRUE((*revealed)[0].starts_with("file://" + downloads.string() + "/")) << (*revealed)[0];
    EXPECT_EQ(listed(), (std::vector<std::string>{"one.pdf", "three.pdf", "two.pdf"}));
}

TEST_F(Downloads, BlobLinkWithADownloadNameLandsInTheSameFolder) {
    // An output stream does not create directories, so the folder has to exist before the older
    // file can be written.
    std::filesystem::create_directories(downloads);
    std::ofstream(downloads / "report.csv") << "older";
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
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
    // A download made by the engine shows no "Start downloading~" toast, unlike one made by the
    // command.
    EXPECT_EQ(r["shown"], json({"Download successful, click to show in folder~"})) << app.standard_error();
    EXPECT_EQ(saved("report.csv"), "older");
    // The name was taken, so the new file gets a number before its extension and the older one
    // keeps its contents.
    EXPECT_EQ(saved("report-1.csv"), "a,b\n1,2\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(downloads)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"report-1.csv", "report.csv"})) << "a partial file was left";
}

TEST_F(Downloads, BlobAndDataLinksWithoutANameAreSavedUnderTheEnginesName) {
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        const link = (href, download) => {
          const a = document.createElement('a');
          a.href = href;
          if (download !== undefined) a.setAttribute('download', download);
          document.body.append(a);
          return a;
        };
        // Plain text, which the engine would show rather than save.
        const blob = (text) => URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
        const saved = 'Download successful, click to show in folder~';
        // One at a time: the frame's next navigation would cancel a download
        // the engine has not begun.
        link(blob('empty name'), '').click();
        await settled(1, saved);
        link(blob('no attribute')).click();
        await settled(2, saved);
        link('data:text/plain,data%20empty%20name', '').click();
        report('done', {seen: await settled(3, saved)});
      });
    </script></body></html>)");

    Program app(test_program("site"));
    json r = report("done", app);
    EXPECT_EQ(r["seen"], json(std::vector<std::string>(3, "Download successful, click to show in folder~")))
        << app.standard_error();
    // The engine picks the names, so the files are told apart by their contents. A multiset keeps
    // duplicates, so a file saved twice would show up as an extra entry.
    std::multiset<std::string> contents;
    for (const auto& name : listed()) contents.insert(saved(name));
    EXPECT_EQ(contents, (std::multiset<std::string>{"empty name", "no attribute", "data empty name"}))
        << testing::PrintToString(listed());
    // A data: address names no file: not its content's words.
    for (const auto& name : listed()) {
        if (saved(name) == "data empty name") {
            // rfind with position 0 looks only at the start of the name, so the check accepts
            // "download" with anything after it.
            EXPECT_EQ(name.rfind("download", 0), 0u) << name;
        }
    }
}

TEST_F(Downloads, EngineDownloadCutShortLeavesNothing) {
    RawHttpServer files;
    files.on("/cut.bin", [](const RawRequest&) {
        // The head promises 100000 bytes, but only 1000 follow before the connection closes.
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Disposition: attachment; filename=\"cut.bin\"\r\nContent-Length: 100000\r\n"
                        "Connection: close\r\n\r\n" +
                            std::string(1000, 'x'),
                        RawReply::End::Close};
    });
    // The raw string is closed and reopened around files.url(), because that address is only
    // available at run time. The same is done in the tests below.
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        // An attachment: the page stays, the engine downloads.
        location.href = ')" + files.url("/cut.bin") + R"(';
        report('done', {seen: await settled(1)});
      });
    </script></body></html>)");

    Program app(test_program("site"));
    json r = report("done", app);
    // One toast and no success: the shortfall against the promised length counts as a failure.
    EXPECT_EQ(r["seen"], json({"Download failed~"})) << app.standard_error();
    EXPECT_EQ(listed(), std::vector<std::string>{}) << "a cut download was kept";
    // Clearing up has to succeed quietly as well; a removal that failed would have left this
    // message.
    EXPECT_EQ(app.standard_error().find("Failed to remove partial download"), std::string::npos)
        << app.standard_error();
}

// The engine takes a connection closed between two chunks for the end of
// the body; the download client does not.
TEST_F(Downloads, EngineDownloadOfAChunkedBodyCutBetweenChunksFails) {
    RawHttpServer files;
    auto chunked = [](bool whole) {
        std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename=\"export.bin\"\r\n"
                            "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        // A chunk's size is written in hexadecimal: 186a0 is 100000. Fifteen chunks make a body of
        // 1500000 bytes.
        for (int i = 0; i < 15; ++i) bytes += "186a0\r\n" + std::string(100000, 'c') + "\r\n";
        // The chunk of size zero is what marks the end of the body. Without it the connection
        // closes exactly on a chunk boundary, so no single chunk looks incomplete.
        if (whole) bytes += "0\r\n\r\n";
        return RawReply{bytes, RawReply::End::Close};
    };
    files.on("/cut.bin", [&](const RawRequest&) { return chunked(false); });
    files.on("/whole.bin", [&](const RawRequest&) { return chunked(true); });
    // The cut download has to be over before the next navigation, which could otherwise cancel it.
    // The second wait counts both toasts, the failure and the success.
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        location.href = ')" + files.url("/cut.bin") + R"(';
        await settled(1);
        location.href = ')" + files.url("/whole.bin") + R"(';
        report('done', {seen: await settled(2)});
      });
    </script></body></html>)");

    Program app(test_program("site"));
    json r = report("done", app);
    EXPECT_EQ(r["seen"], json({"Download failed~", "Download successful, click to show in folder~"}))
        << app.standard_error();
    // Both replies carry the same file name. Had the cut one been kept, the whole one would have
    // needed a different name and there would be two files.
    EXPECT_EQ(listed(), std::vector<std::string>{"export.bin"}) << "the cut download was kept";
    EXPECT_EQ(saved("export.bin"), std::string(1500000, 'c'));
}

TEST_F(Downloads, EngineDownloadIntoAFullFolderSaysItCannotBeSaved) {
    RawHttpServer files;
    files.on("/big.bin", [](const RawRequest&) {
        return RawReply::http(200, {{"Content-Type", "application/octet-stream"},
                                    {"Content-Disposition", "attachment; filename=\"big.bin\""}},
                              std::string(1 << 20, 'b'));
    });
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        location.href = ')" + files.url("/big.bin") + R"(';
        report('done', {seen: await settled(1)});
      });
    </script></body></html>)");

    // The engine's network process writes the file: it takes the limit from
    // the start, as the program does.
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered, to 256 KiB against a body of 1 MiB. The hard limit stays as
    // it was, so the old value can be put back without privileges.
    small.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    Program app(test_program("site"));
    // Limits are inherited when a process starts, so the program keeps the small one while the
    // test itself can write freely again.
    setrlimit(RLIMIT_FSIZE, &before);
    json r = report("done", app);
    EXPECT_EQ(r["seen"], json({"Cannot save to the download directory~"})) << app.standard_error();
    EXPECT_EQ(listed(), std::vector<std::string>{});
    // Passing the limit also raises SIGXFSZ, which by default ends a process. The write returns
    // "File too large" only where that signal does not kill the writer.
    EXPECT_NE(app.standard_error().find("cannot be saved: Error writing to file: File too large"), std::string::npos)
        << app.standard_error();
    // The transfer itself was sound, so the log must blame the saving and not the connection.
    EXPECT_EQ(app.standard_error().find("broke off"), std::string::npos) << app.standard_error();
}

TEST_F(Downloads, QuitRemovesTheHiddenFilesOfRunningDownloads) {
    // The gate holds the page's quit call back until the test has seen the hidden files of every
    // download.
    Gates gates{site, {"quit"}};
    RawHttpServer files;
    // A head and part of the body, then silence: each has its hidden file.
    for (const char* path : {"/engine.bin", "/command.bin"})
        files.on(path, [](const RawRequest&) {
            // 300000 of the promised 10000000 bytes arrive and the connection stays open, so none
            // of these downloads can finish or fail before the program quits.
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename=\"big.bin\"\r\nContent-Length: 10000000\r\n\r\n" +
                                std::string(300000, 'p'),
                            RawReply::End::Hang};
        });
    constexpr int kCommands = 20;
    // The calls' rejections are swallowed, since none of these downloads is meant to end normally.
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
      addEventListener('load', async () => {
        location.href = ')" + files.url("/engine.bin") + R"(';
        for (let i = 0; i < )" + std::to_string(kCommands) + R"(; ++i) {
          const params = {url: ')" + files.url("/command.bin") + R"(', filename: 'big' + i + '.bin'};
          __VYRE_NATIVE__.core.invoke('download_file', {params}).catch(() => {});
        }
        // A load in flight as the navigation turns into a download is cancelled.
        for (;;) {
          try { await gate('quit'); break; } catch (e) { await pause(100); }
        }
        __VYRE_NATIVE__.core.invoke('quit_app');
      });
    </script></body></html>)");

    Program app(test_program("site"));
    // Ours for each command, and for the engine's download ours and the engine's own beside it.
    EXPECT_TRUE(wait_until([&] { return listed().size() == kCommands + 2; }, 20s))
        << listed().size() << " hidden files\n" << app.standard_error();
    gates.open("quit");
    // The folder is checked only after the process has ended; a listing taken earlier could catch
    // files that are still to be removed.
    ASSERT_EQ(app.wait_exit(20s), 0) << app.standard_error();
    EXPECT_EQ(listed(), std::vector<std::string>{}) << app.standard_error();
}

TEST_F(Downloads, EngineDownloadWithANameTooLongForTheFolderIsSavedShortened) {
    // 90 characters of three bytes each: longer than a file name may be.
    std::string title;
    // Together 270 bytes before the extension, where a file name may have 255 on the usual Linux
    // file systems. With ".csv" taking 4, at most 83 whole characters fit: 249 bytes, and 253 with
    // the extension.
    for (int i = 0; i < 90; ++i) title += "\xe6\x8a\xa5";
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(['a,b\n'], {type: 'text/csv'}));
        a.download = ')" + title + R"(.csv';
        document.body.append(a);
        a.click();
        report('done', {seen: await settled(1)});
      });
    </script></body></html>)");

    Program app(test_program("site"));
    json r = report("done", app);
    EXPECT_EQ(r["seen"], json({"Download successful, click to show in folder~"})) << app.standard_error();
    auto names = listed();
    ASSERT_EQ(names.size(), 1u) << app.standard_error();
    const std::string& name = names[0];
    // size() counts bytes, and so does the limit on file names.
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(".csv")) << name;
    EXPECT_TRUE(title.starts_with(name.substr(0, name.size() - 4))) << "cut inside a character: " << name;
    EXPECT_EQ(saved(name), "a,b\n");
}

TEST_F(Downloads, FifthDownloadStartsWhileFourServersStall) {
    RawHttpServer files;
    for (int i = 1; i <= 5; ++i)
        files.on("/slow" + std::to_string(i), [](const RawRequest&) {
            // Four of 1000 promised bytes, then silence: each transfer stays open and goes on
            // holding whatever it occupies in the program.
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nsome", RawReply::End::Hang};
        });
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + kToastLog + R"(</head><body><script>
      addEventListener('load', async () => {
        for (let i = 1; i <= 5; ++i) {
          const params = {url: ')" + files.url("/slow") + R"(' + i, filename: 'slow' + i + '.bin'};
          __VYRE_NATIVE__.core.invoke('download_file', {params}).catch(() => {});
        }
        report('started', {seen: await settled(5, 'Start downloading~')});
      });
    </script></body></html>)");

    Program app(test_program("site"));
    // Bounds far below the time a stalled transfer takes to give up.
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(files.wait_for("/slow" + std::to_string(i), 20s)) << "download " << i << " did not start";
    json r = report("started", app);
    EXPECT_EQ(r["seen"], json(std::vector<std::string>(5, "Start downloading~"))) << app.standard_error();
}

TEST_F(Downloads, ProgramStillAnswersAfterIdlingPastADownload) {
    // The page stops at this gate after its download, so it sends no command during the idle time
    // that could keep the program busy.
    Gates gates(site, {"idled"});
    site.page("/", std::string("<!doctype html><html><head>") + kPageScript + R"(</head><body><script>
      addEventListener('load', async () => {
        const params = {url: new URL('/files/notes.txt', location.href).href, filename: 'notes.txt'};
        const downloaded = await outcome(__VYRE_NATIVE__.core.invoke('download_file', {params}));
        const shown = await toastShown('Download successful, click to show in folder~');
        report('downloaded', {downloaded, shown});
        await gate('idled');
        report('answered', await outcome(__VYRE_NATIVE__.core.invoke('set_zoom', {percent: 120})));
      });
    </script></body></html>)");
    site.route("/files/notes.txt", [](const Request&) { return Response{200, "text/plain", "notes"}; });

    Program app(test_program("site"));
    json r = report("downloaded", app);
    EXPECT_EQ(r["downloaded"], json({{"ok", true}, {"value", nullptr}})) << app.standard_error();
    EXPECT_EQ(r["shown"], json({"Start downloading~", "Download successful, click to show in folder~"}));
    EXPECT_EQ(saved("notes.txt"), "notes");
    // The engine keeps a script context in the program for the toasts'
    // results and lets it go after some seconds unused: the idle does that.
    std::this_thread::sleep_for(15s);
    // With the program gone, opening the gate would only lead to a 20 second wait for a report
    // that cannot come.
    ASSERT_TRUE(app.running()) << app.standard_error();
    gates.open("idled");
    // A command sent after the idle time is still carried out and answered, which shows more than
    // a process that merely exists.
    EXPECT_EQ(report("answered", app), json({{"ok", true}, {"value", nullptr}})) << app.standard_error();
    EXPECT_TRUE(app.running()) << app.standard_error();
}

TEST_F(Downloads, StalePartialsOfAnEarlierRunAreRemovedAtStart) {
    std::filesystem::create_directories(downloads);
    // `age` is in seconds. The stream is a temporary and closes at the end of its statement,
    // before utime() sets the time back; a write flushed later would make the file look new again.
    auto make = [&](const std::string& name, std::time_t age) {
        std::ofstream(downloads / name) << "left over";
        std::time_t when = std::time(nullptr) - age;
        utimbuf times{when, when};
        utime((downloads / name).c_str(), &times);
    };
    make(".vyre-00112233445566ff.part", 2 * 86400);
    make(".vyre-0011223344556677.part", 60);  // a download of another running copy, perhaps
    // As old as the first file but without the ".vyre-" prefix, so it belongs to someone else and
    // has to stay.
    make("notes.part", 2 * 86400);
    site.page("/", "<!doctype html><html><body>start</body></html>");

    Program app(test_program("site"));
    // The removal happens at some point after the start, so the test polls for it. The names that
    // must remain are checked once it has been seen.
    EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(downloads / ".vyre-00112233445566ff.part"); }, 20s))
        << app.standard_error();
    EXPECT_EQ(listed(), (std::vector<std::string>{".vyre-0011223344556677.part", "notes.part"}));
}

}  // namespace
}  // namespace vyre::test
