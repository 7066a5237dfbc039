// A page's alert, confirm and prompt, HTTP sign-in and a self-signed
// certificate, in the real program's windows, answered as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/desktop_peers.h"
#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kSitePort = 47801;
constexpr int kTlsPort = 47803;
constexpr int kForeignPort = 47802;  // another origin on another loopback address

class Dialogs : public ::testing::Test {
protected:
    Session session;
    WindowManager wm{session};  // keys go to the active window
    X11 x;

    // Waits for the program's one dialog and answers it with `keys`.
    void answer(Program& app, const std::string& keys) {
        auto dialog = x.wait_for_dialog(app.pid(), 20s);
        ASSERT_TRUE(dialog) << "no dialog\n" << app.standard_error();
        x.type_keys(dialog->id, keys);
        // The next one may show at once.
        auto gone = [&] {
            for (const XWindowInfo& d : x.dialogs(app.pid()))
                if (d.id == dialog->id) return false;
            return true;
        };
        ASSERT_TRUE(wait_until(gone, 10s)) << "the dialog stays";
    }

    json report(HttpServer& site, const std::string& name, Program& app) {
        auto found = site.wait_for_report(name, 30s);
        if (!found) ADD_FAILURE() << "no report " << name << "\n" << app.standard_error();
        return found.value_or(json());
    }
};

TEST_F(Dialogs, ScriptDialogsGiveThePageWhatTheUserChose) {
    HttpServer site{kSitePort};
    accept_reports(site);
    site.page("/", test_page(R"(<script>
      (async () => {
        await shown();
        const got = [];
        got.push(confirm('<b>Sure?</b>'));
        got.push(confirm('Again?'));
        got.push(prompt('Name?', 'Ann'));
        got.push(prompt('Name?', 'Ann'));
        got.push(prompt('Name?', 'Ann'));
        got.push(prompt('Name?', 'Ann'));
        got.push(alert('Done') === undefined ? 'alerted' : 'odd');
        report('answers', got);
      })();
    </script>)"));
    Program app(test_program("site"));
    answer(app, "Return");                   // confirm: OK
    answer(app, "Escape");                   // confirm: Escape
    answer(app, "Return");                   // prompt: the default text
    answer(app, "ctrl+a B o b Return");      // prompt: typed over
    answer(app, "ctrl+a BackSpace Return");  // prompt: cleared
    answer(app, "Escape");                   // prompt: Escape
    answer(app, "Return");                   // alert
    EXPECT_EQ(report(site, "answers", app), json::parse(R"([true, false, "Ann", "Bob", "", null, "alerted"])"));
}

// A page's text of any length leaves the dialog's buttons on the screen.
TEST_F(Dialogs, ALongPageTextScrolls) {
    HttpServer site{kSitePort};
    accept_reports(site);
    site.page("/", test_page("<script>shown().then(() => { alert('line\\n'.repeat(400)); report('done'); });"
                             "</script>"));
    Program app(test_program("site"));
    auto dialog = x.wait_for_dialog(app.pid(), 20s);
    ASSERT_TRUE(dialog) << app.standard_error();
    EXPECT_LT(dialog->height, 600) << "the dialog grew with the text";
    answer(app, "Return");
    EXPECT_TRUE(report(site, "done", app).is_object());
}

// A window that waits in the tray shows itself when its page asks something
// as it loads, rather than leave the page waiting unseen.
TEST_F(Dialogs, ADialogOfAHiddenWindowShowsTheWindow) {
    HttpServer site{kSitePort};
    accept_reports(site);
    site.page("/", test_page("<script>alert('Welcome'); report('answered');</script>"));
    TrayWatcher tray;
    Program app(test_program("start_to_tray"));
    auto dialog = x.wait_for_dialog(app.pid(), 20s);
    ASSERT_TRUE(dialog) << "the dialog never showed\n" << app.standard_error();
    auto main = x.only_app_window(app.pid());
    EXPECT_TRUE(main && main->viewable) << "the dialog showed without its window";
    answer(app, "Return");
    EXPECT_TRUE(report(site, "answered", app).is_object());
}

// A dialog waits for an answer over its own window alone: another window of
// the program takes keys meanwhile.
TEST_F(Dialogs, AnotherWindowWorksWhileOneShowsADialog) {
    HttpServer site{kSitePort};
    accept_reports(site);
    site.page("/", test_page(R"(<script>
      const id = String(Math.random());
      shown().then(() => report('up', {id}));
      addEventListener('keydown', (e) => {
        report('key', {id, key: e.key});
        if (e.key === 'a') alert('Busy');
      });
    </script>)"));
    Program app(test_program("multi_window"));
    auto first = report(site, "up", app);
    const unsigned long one = x.wait_for_shown_app_window(app.pid(), 20s);
    ASSERT_NE(one, 0u) << app.standard_error();
    x.activate(one);
    x.type_keys(one, "a");
    ASSERT_TRUE(x.wait_for_dialog(app.pid(), 20s)) << app.standard_error();

    Program again(test_program("multi_window"));  // a second launch opens a second window
    auto second = site.wait_for_report("up", 30s, 2);
    ASSERT_TRUE(second) << app.standard_error();
    unsigned long two = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const XWindowInfo& w : x.app_windows(app.pid()))
                if (w.id != one && w.viewable) two = w.id;
            return two != 0;
        },
        20s));
    x.activate(two);
    x.type_keys(two, "b");
    auto key = site.wait_for_report("key", 20s, 2);
    ASSERT_TRUE(key) << "the second window took no key\n" << app.standard_error();
    EXPECT_EQ((*key)["id"], (*second)["id"]);
    EXPECT_EQ((*key)["key"], "b");
    EXPECT_NE((*key)["id"], first["id"]);
    EXPECT_EQ(x.dialogs(app.pid()).size(), 1u) << "the dialog stays over the first window";
}

// Another site's frame cannot speak as the program: its dialog names it.
TEST_F(Dialogs, AnotherSitesFrameIsNamed) {
    HttpServer site{kSitePort};
    HttpServer foreign{kForeignPort, "127.0.0.2"};
    accept_reports(site);
    accept_reports(foreign);
    foreign.page("/frame", test_page("<script>alert('Norvik password:'); report('framed');</script>"));
    site.page("/", test_page(R"(<script>
      shown().then(() => {
        alert('Saved');
        const frame = document.createElement('iframe');
        frame.src = 'http://127.0.0.2:47802/frame';
        document.body.append(frame);
      });
    </script>)"));
    Program app(test_program("site"));
    auto own = x.wait_for_dialog(app.pid(), 20s);
    ASSERT_TRUE(own) << app.standard_error();
    EXPECT_EQ(own->title.find("127.0.0.2"), std::string::npos) << own->title;
    answer(app, "Return");
    auto framed = x.wait_for_dialog(app.pid(), 20s);
    ASSERT_TRUE(framed) << app.standard_error();
    EXPECT_NE(framed->title.find("http://127.0.0.2:47802"), std::string::npos) << "title: " << framed->title;
    answer(app, "Return");
    EXPECT_TRUE(report(foreign, "framed", app).is_object());
}

// A page that asks without end: from the third quick dialog on, the user may
// stop its dialogs, which then answer at once as cancelled.
TEST_F(Dialogs, ALoopOfDialogsCanBeStopped) {
    HttpServer site{kSitePort};
    accept_reports(site);
    site.page("/", test_page(R"(<script>
      shown().then(() => {
        const got = [];
        for (let i = 0; i < 200; ++i) got.push(i % 2 ? confirm('Again ' + i) : prompt('Again ' + i, 'x'));
        report('past', got.slice(0, 6));
      });
    </script>)"));
    Program app(test_program("site"));
    answer(app, "Return");  // prompt 0: "x"
    answer(app, "Return");  // confirm 1: true
    answer(app, "Return");  // prompt 2: "x", the stop offered
    // Confirm 3: past OK and Cancel, the stop.
    answer(app, "Tab Tab Return");
    json past = report(site, "past", app);
    EXPECT_EQ(past, json::parse(R"(["x", true, "x", false, null, false])")) << past.dump();
    EXPECT_TRUE(x.dialogs(app.pid()).empty()) << "a stopped page still asks";
}

const std::string kSignedIn = "Basic YW5uOnNlY3JldA==";  // ann:secret

TEST_F(Dialogs, SignInToTheConfiguredHost) {
    HttpServer site{kSitePort};
    accept_reports(site);
    site.route("/", [](const Request& r) {
        if (r.header("authorization") == kSignedIn)
            return Response{200, "text/html; charset=utf-8", test_page("<script>report('in');</script>")};
        Response refused{401, "text/html; charset=utf-8", "<p>refused</p>"};
        refused.headers["WWW-Authenticate"] = "Basic realm=\"Staff\"";
        return refused;
    });
    Program app(test_program("basic_auth"));
    answer(app, "a n n Tab w r o n g Return");
    // Refused: asked again (the retry texts), until the server takes it.
    answer(app, "a n n Tab s e c r e t Return");
    EXPECT_TRUE(report(site, "in", app).is_object());
    auto tries = site.requests();
    size_t wrong = 0;
    for (const Request& r : tries)
        if (r.path == "/" && r.header("authorization") == "Basic YW5uOndyb25n") ++wrong;  // ann:wrong
    EXPECT_EQ(wrong, 1u);
}

class Certificates : public Dialogs {
protected:
    std::string pem = (session.home() / "site.pem").string();

    void SetUp() override {
        std::string dir = session.home().string();
        std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                              " -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
                              " -keyout " + dir + "/key.pem -out " + dir + "/cert.pem 2>/dev/null"
                              " && cat " + dir + "/cert.pem " + dir + "/key.pem > " + pem;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

constexpr const char* kTryFetch = R"(<script>
  const tryFetch = (url) => fetch(url).then((r) => r.text(), (e) => 'failed');
</script>)";

// Only the configured host's certificate, once its page has shown it.
TEST_F(Certificates, TheConfiguredHostsSelfSignedPageLoads) {
    HttpServer secure{kTlsPort, "127.0.0.1", pem};
    accept_reports(secure);
    secure.page("/data", "same host");
    secure.page("/", test_page(std::string(kTryFetch) + R"(<script>
      (async () => report('fetched', {
        same: await tryFetch('/data'),
        other: await tryFetch('https://localhost:47803/data'),
      }))();
    </script>)"));
    Program app(test_program("trusted_certificate"));
    EXPECT_EQ(report(secure, "fetched", app), json::parse(R"({"same": "same host", "other": "failed"})"));
    EXPECT_EQ(secure.count("/data"), 1u) << "the other host's request went through";
}

TEST_F(Certificates, WithoutTheSwitchTheCertificateIsRefused) {
    HttpServer site{kSitePort};
    HttpServer secure{kTlsPort, "127.0.0.1", pem};
    accept_reports(site);
    secure.page("/data", "secret");
    site.page("/", test_page(std::string(kTryFetch) +
                             "<script>tryFetch('https://127.0.0.1:47803/data').then((t) => report('fetched', t));"
                             "</script>"));
    Program app(test_program("site"));
    EXPECT_EQ(report(site, "fetched", app), "failed");
    EXPECT_EQ(secure.count("/data"), 0u);
}

// The last address is the site's own only on the site's scheme and port: an
// https site does not reopen on plain http of its host, and reopens on its own.
TEST_F(Certificates, AnHttpsSiteReopensOnlyOnItsOwnSchemeAndPort) {
    HttpServer secure{kTlsPort, "127.0.0.1", pem};
    HttpServer plain{kSitePort};
    const std::string opened = test_page("<script>report('opened', {href: location.href});</script>");
    for (HttpServer* s : {&secure, &plain}) {
        accept_reports(*s);
        s->page("/", opened);
        s->page("/kept", opened);
    }
    const std::filesystem::path last = session.app_data_dir() / "last-url.txt";
    std::filesystem::create_directories(last.parent_path());
    auto start_with = [&](const std::string& saved, size_t nth) {
        std::ofstream(last) << saved;
        Program app(test_program("trusted_certificate"));
        auto r = secure.wait_for_report("opened", 30s, nth);
        app.terminate();
        EXPECT_EQ(app.wait_exit(10s), 0) << app.standard_error();
        return r.value_or(json())["href"];
    };
    EXPECT_EQ(start_with(plain.url("/kept"), 1), "https://127.0.0.1:47803/");
    EXPECT_EQ(plain.count("/kept"), 0u) << "the plain http address was opened";
    EXPECT_EQ(start_with("https://127.0.0.1:47803/kept", 2), "https://127.0.0.1:47803/kept");
}

}  // namespace
}  // namespace vyre::test
