// Which page requests become popups, wherever they come from: a window.open
// in the top page or in a frame, a link or a form with a target. Without
// `new_window` only a sized request or a blank page opens one, and a refused
// request fetches nothing; with it every request opens one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kSitePort = 47801;  // tests/configs/site.json and single_window.json

enum class From { Main, Frame };
enum class Kind { Open, Link, Form };

struct Row {
    From from;
    Kind kind;
    const char* features;  // window.open only; nullptr: none given
    bool blank;            // about:blank instead of a page of the site
    bool popup_without_new_window;
};

// What the request is, in words, for the failure messages.
std::string describe(const Row& r) {
    std::string s = r.from == From::Main ? "top page: " : "frame: ";
    if (r.kind == Kind::Link) return s + "link with target _blank";
    if (r.kind == Kind::Form) return s + "form with target _blank";
    s += r.blank ? "window.open('about:blank'" : "window.open(page, '_blank'";
    return s + (r.features ? std::string(", '") + r.features + "')" : std::string(")"));
}

// The top page's own window.open of the site goes through its link routing,
// not this table: only its blank pages reach the policy, as do its forms.
const Row kRows[] = {
    {From::Frame, Kind::Open, "width=300,height=300", false, true},
    {From::Frame, Kind::Open, "width=300", false, false},
    {From::Frame, Kind::Open, "height=300", false, false},
    {From::Frame, Kind::Open, nullptr, false, false},
    {From::Frame, Kind::Open, "popup", false, false},
    {From::Frame, Kind::Open, nullptr, true, true},
    {From::Frame, Kind::Link, nullptr, false, false},
    {From::Frame, Kind::Form, nullptr, false, false},
    {From::Main, Kind::Open, nullptr, true, true},
    {From::Main, Kind::Form, nullptr, false, false},
};

// Both documents run the next row on a click in them; the row's page reports
// and closes itself, so that the next click lands on the main window again.
constexpr const char* kRunner = R"(<script>
  document.addEventListener('click', () => {
    const i = top.next++;
    const c = top.rows[i];
    const page = '/x' + i;
    let w = null;
    if (c.kind === 'open') {
      w = c.blank ? window.open('about:blank', '_blank') : window.open(page, '_blank', ...(c.features ? [c.features] : []));
    } else if (c.kind === 'link') {
      const a = document.createElement('a');
      a.href = page;
      a.target = '_blank';
      a.textContent = 'row';
      document.body.appendChild(a);
      a.click();
    } else {
      const f = document.createElement('form');
      f.action = page;
      f.method = 'get';
      f.target = '_blank';
      document.body.appendChild(f);
      f.submit();
    }
    // The engine hands out a window before its features are known: a
    // refused one is closed at once.
    setTimeout(() => {
      report('row' + i, {open: !!w && !w.closed});
      if (w && c.blank) w.close();
    }, 800);
  });
</script>)";

class NewWindowPolicy : public ::testing::TestWithParam<bool> {
protected:
    Session session;
    HttpServer site{kSitePort};
    X11 x;
};

TEST_P(NewWindowPolicy, HoldsForEveryOriginOfTheRequest) {
    const bool new_window = GetParam();
    json rows = json::array();
    for (const Row& r : kRows)
        rows.push_back({{"kind", r.kind == Kind::Open ? "open" : r.kind == Kind::Link ? "link" : "form"},
                        {"features", r.features ? json(r.features) : json(nullptr)},
                        {"blank", r.blank}});
    accept_reports(site);
    site.page("/", std::string("<!doctype html><html><head><title>Main</title><style>body{margin:0;height:100vh}"
                               "iframe{position:fixed;left:450px;top:0;width:450px;height:100%;border:0}</style>") +
                       "<script>window.rows = " + rows.dump() + "; window.next = 0;</script>" + kPageScript + kRunner +
                       "</head><body><iframe src=\"/frame\" onload=\"report('ready', {})\"></iframe></body></html>");
    site.page("/frame", std::string("<!doctype html><html><head>") + kPageScript + kRunner +
                            "</head><body style=\"margin:0;height:100vh\"></body></html>");
    for (size_t i = 0; i < std::size(kRows); ++i)
        site.page("/x" + std::to_string(i),
                  "<!doctype html><html><head><title>Row</title><script>setTimeout(() => window.close(), 1500);</script></head></html>");

    Program app(test_program(new_window ? "site" : "single_window"));
    ASSERT_TRUE(site.wait_for_report("ready", 20s)) << app.standard_error();
    unsigned long main = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            auto w = x.only_app_window(app.pid());
            if (w && w->viewable) main = w->id;
            return main != 0;
        },
        20s));

    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& r = kRows[i];
        const std::string path = "/x" + std::to_string(i);
        const bool opens = new_window || r.popup_without_new_window;
        SCOPED_TRACE(describe(r) + (new_window ? " with new windows on" : " with new windows off"));
        x.click(main, r.from == From::Main ? 200 : 650, 300);
        auto ran = site.wait_for_report("row" + std::to_string(i), 10s);
        ASSERT_TRUE(ran) << "the click did not run the row\n" << app.standard_error();
        if (r.kind == Kind::Open) {
            EXPECT_EQ((*ran)["open"], opens) << "the window that window.open returned";
        }
        if (opens && !r.blank) {
            EXPECT_TRUE(site.wait_for(path, 10s)) << "the popup never loaded its page";
        }
        // The popup closes itself; the next click must reach the main window.
        EXPECT_TRUE(wait_until([&] { return x.app_windows(app.pid()).size() == 1; }, 10s))
            << x.app_windows(app.pid()).size() << " windows";
    }
    // A refused request that fetched its page late shows here.
    std::this_thread::sleep_for(1s);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        if (!new_window && !kRows[i].popup_without_new_window) {
            EXPECT_EQ(site.count("/x" + std::to_string(i)), 0u) << describe(kRows[i]) << " fetched its page";
        }
    }
    EXPECT_EQ(x.app_windows(app.pid()).size(), 1u);
    EXPECT_TRUE(app.running());
}

INSTANTIATE_TEST_SUITE_P(NewWindows, NewWindowPolicy, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace vyre::test
