// The application menu: the bar every window shows, in the language the
// environment asks for, and its items driven from the keyboard as a user
// would (F10, arrows, Return; through XTest).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "lib/app_menu.h"
#include "lib/flags.h"
#include "shell/app.h"
#include "shell/native.h"
#include "support/http_server.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/site_test.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kSitePort = 47801;  // tests/configs/*.json

// The labels of a GTK menu shell's items, "---" for separators, submenus
// indented under their item.
// The first menu bar in the widget tree under `widget`.
GtkWidget* find_menu_bar(GtkWidget* widget) {
    if (GTK_IS_MENU_BAR(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = find_menu_bar(GTK_WIDGET(c->data));
    g_list_free(children);
    return found;
}

void describe(GtkWidget* shell, int depth, std::string& out) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* l = children; l; l = l->next) {
        GtkWidget* item = GTK_WIDGET(l->data);
        out += std::string(depth * 2, ' ');
        if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
            out += "---\n";
            continue;
        }
        out += gtk_menu_item_get_label(GTK_MENU_ITEM(item));
        if (gtk_menu_item_get_use_underline(GTK_MENU_ITEM(item))) out += " (mnemonic)";
        if (!gtk_widget_get_sensitive(item)) out += " (disabled)";
        out += "\n";
        if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) describe(sub, depth + 1, out);
    }
    g_list_free(children);
}

TEST(MenuBar, EveryWindowShowsTheMenuInTheEnvironmentsLanguage) {
    Session session;
    setenv("LANGUAGE", "de_DE", 1);
    // An underscore in the name is text, not a mnemonic.
    shell::ShellConfig config{"Nor_vik", "com.vyre.menutest", "1.0.0", "vyre-menutest"};
    auto app = shell::AppBuilder().build(shell::Context{config, {}});
    ASSERT_TRUE(app) << app.error();
    StartupFlags flags;
    flags.new_window_enabled = true;
    ASSERT_TRUE(install_app_menu(**app, flags));
    shell::WindowSettings settings;
    settings.label = "vyre";
    auto window = (*app)->create_window(settings);
    ASSERT_TRUE(window) << window.error();

    GtkWidget* column = gtk_bin_get_child(GTK_BIN(native_window(**window)));
    ASSERT_TRUE(GTK_IS_BOX(column));
    GList* parts = gtk_container_get_children(GTK_CONTAINER(column));
    // The bar sits above the web view.
    ASSERT_TRUE(parts && parts->next && WEBKIT_IS_WEB_VIEW(parts->next->data));
    GtkWidget* bar = find_menu_bar(GTK_WIDGET(parts->data));
    g_list_free(parts);
    ASSERT_TRUE(bar);
    std::string seen;
    describe(bar, 0, seen);
    // The top of the bar and the submenus whose labels the language changes.
    for (const char* line : {"Nor_vik\n", "  Über Nor_vik\n", "  Dienste (disabled)\n", "  Nor_vik ausblenden\n",
                             "  Nor_vik beenden\n", "Ablage\n", "  Neues Fenster\n", "  Cache leeren und neu starten…\n",
                             "Darstellung\n", "  Neu laden\n", "  Entwicklerwerkzeuge umschalten (disabled)\n",
                             "Navigation\n", "  Adresse öffnen…\n", "Fenster\n", "  Immer im Vordergrund\n", "Hilfe\n",
                             "  Erstellt mit Vyre\n"})
        EXPECT_NE(seen.find(line), std::string::npos) << "no line " << line << " in\n" << seen;
    EXPECT_LT(seen.find("Ablage\n"), seen.find("Bearbeiten\n"));
    EXPECT_LT(seen.find("Fenster\n"), seen.find("Hilfe\n"));
    unsetenv("LANGUAGE");
}

// The program, typed at through its menu bar.
class MenuKeys : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        setenv("LANGUAGE", "en", 1);
    }

    unsigned long window_of(Program& app, size_t nth = 0) {
        std::vector<XWindowInfo> shown;
        wait_until(
            [&] {
                shown.clear();
                for (const auto& w : x.app_windows(app.pid()))
                    if (w.viewable) shown.push_back(w);
                return shown.size() > nth;
            },
            10s);
        return shown.size() > nth ? shown[nth].id : 0;
    }

    void type(unsigned long window, const std::string& keys) {
        ASSERT_NE(window, 0u) << "no window to type into";
        std::string command =
            "xdotool windowfocus --sync " + std::to_string(window) + " key --delay 120 " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A page that reports each load with its address and width.
    std::string page(const std::string& title) {
        return "<!doctype html><html><head><title>" + title + "</title>" + kPageScript + R"(</head><body><script>
          addEventListener('load', async () => {
            while (innerWidth === 0) await new Promise((r) => setTimeout(r, 50));
            report('load', {path: location.pathname, width: innerWidth});
            addEventListener('pageshow', () => report('shown', {path: location.pathname}));
            addEventListener('resize', () => setTimeout(() => report('resize', {width: innerWidth}), 150));
          });
        </script></body></html>)";
    }

    std::vector<json> reports(const std::string& name) {
        std::vector<json> out;
        for (const auto& r : site.requests())
            if (r.path == "/report" && r.param("name") == name) out.push_back(json::parse(r.body));
        return out;
    }
};

// Menus from the left: the application's, File, Edit, View, Navigation.
constexpr const char* kToView = "F10 Right Right Right";
constexpr const char* kToNavigation = "F10 Right Right Right Right";

TEST_F(MenuKeys, ReloadZoomInAndBackActOnTheWindow) {
    site.page("/", page("Home"));
    site.page("/next", page("Next"));
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    unsigned long window = window_of(app);

    type(window, std::string(kToView) + " Down Return");  // Reload
    ASSERT_TRUE(site.wait_for_report("load", 10s, 2)) << "Reload did not reload";

    double width = (*site.wait_for_report("load", 1s, 1))["width"];
    type(window, std::string(kToView) + " Down Down Return");  // Zoom In
    ASSERT_TRUE(wait_until([&] { return !reports("resize").empty(); }, 10s)) << "Zoom In changed nothing";
    EXPECT_NEAR(reports("resize").back()["width"].get<double>(), width / 1.1, 2);

    // Off to another page by script, then Back from the menu.
    site.page("/", page("Home") + "<script>if (!sessionStorage.went) addEventListener('load', () => setTimeout(() => {"
                          " sessionStorage.went = 1; location.href = '/next'; }, 300));</script>");
    type(window, std::string(kToView) + " Down Return");
    ASSERT_TRUE(wait_until([&] { return !reports("load").empty() && reports("load").back()["path"] == "/next"; }, 10s));
    type(window, std::string(kToNavigation) + " Down Return");  // Back
    // Back may bring the page back from the cache: no new load, but a show.
    EXPECT_TRUE(wait_until(
        [&] {
            auto shows = reports("shown");
            return (!shows.empty() && shows.back()["path"] == "/") || reports("load").back()["path"] == "/";
        },
        10s))
        << "Back did not go back";
}

TEST_F(MenuKeys, CopyUrlPutsTheAddressOnTheClipboard) {
    site.page("/", page("Home"));
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, "before", -1);
    type(window_of(app), "F10 Right Right Up Return");  // Edit, its last item
    std::string copied;
    wait_until(
        [&] {
            gchar* text = gtk_clipboard_wait_for_text(clipboard);
            copied = text ? text : "";
            g_free(text);
            return copied != "before";
        },
        10s);
    EXPECT_EQ(copied, site.url("/"));
}

TEST_F(MenuKeys, NewWindowOpensAnotherWindow) {
    site.page("/", page("Home"));
    Program app(test_program("multi_window"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    type(window_of(app), "ctrl+n");
    EXPECT_NE(window_of(app, 1), 0u) << "no second window";
}

// About shows the program's own icon (drawn in blues no stock icon has),
// not the theme's broken image.
TEST_F(MenuKeys, AboutShowsTheProgramsIcon) {
    site.page("/", page("Home"));
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    type(window_of(app), "F10 Down Return");  // the application's menu, its first item
    // The menu's own popup may still show beside it.
    std::optional<XWindowInfo> about;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const auto& d : x.dialogs(app.pid()))
                if (d.title == "About Norvik") about = d;
            return about.has_value();
        },
        10s))
        << app.standard_error();
    auto icon_blue = [](const Pixel& p) { return p.red < 60 && p.green >= 70 && p.green <= 150 && p.blue >= 140; };
    size_t blue = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            auto shown = x.pixels(about->id, 0, 0, about->width, about->height / 2);
            blue = size_t(std::count_if(shown.begin(), shown.end(), icon_blue));
            return blue >= 400;
        },
        10s))
        << blue << " pixels of the icon's blue";
}

TEST_F(MenuKeys, OpenUrlLoadsWhatIsTypedAndRefusesTheRest) {
    site.page("/", page("Home"));
    site.page("/p", page("P"));
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    unsigned long window = window_of(app);
    auto typed = [&](const std::string& text, const std::string& end) {
        type(window, std::string(kToNavigation) + " Up Return");
        std::this_thread::sleep_for(500ms);  // the prompt takes the focus
        std::string command = "xdotool type --delay 30 '" + text + "' && xdotool key " + end;
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    typed("ftp://x", "Return");
    typed("localhost:" + std::to_string(kSitePort) + "/p", "Escape");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(site.count("/p"), 0u) << "a refused or cancelled address was loaded";
    // An address without a scheme opens over https, which the loopback site
    // does not speak; the rule itself is the entered-address table's.
    typed(site.url("/p"), "Return");
    EXPECT_TRUE(site.wait_for("/p", 10s)) << "the typed address was not loaded";
}

// A page of another site may not zoom the window through the page's own
// zoom; the key and the menu zoom its view all the same.
TEST_F(MenuKeys, ZoomReachesAPageOfAnotherSiteOpenedByOpenUrl) {
    HttpServer elsewhere(0, "127.0.0.2");
    accept_reports(elsewhere);
    site.page("/", page("Home"));
    elsewhere.page("/", page("Elsewhere"));
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    unsigned long window = window_of(app);
    type(window, std::string(kToNavigation) + " Up Return");  // Open URL
    ASSERT_TRUE(x.wait_for_dialog(app.pid(), 10s)) << "no prompt";
    ASSERT_EQ(std::system(("xdotool type --delay 30 '" + elsewhere.url("/") + "' && xdotool key Return").c_str()), 0);
    auto loaded = elsewhere.wait_for_report("load", 20s);
    ASSERT_TRUE(loaded) << "the other site did not open in the window";
    const double width = (*loaded)["width"];

    auto resized_to = [&](double expected) {
        return wait_until(
            [&] {
                auto r = elsewhere.wait_for_report("resize", 0ms, 1);
                size_t n = 1;
                while (auto next = elsewhere.wait_for_report("resize", 0ms, n + 1)) r = next, ++n;
                return r && std::abs((*r)["width"].get<double>() - expected) < 2;
            },
            10s);
    };
    type(window, "ctrl+equal");
    EXPECT_TRUE(resized_to(width / 1.1)) << "Ctrl+= did not zoom the page of the other site";
    type(window, std::string(kToView) + " Down Down Down Return");  // Zoom Out
    EXPECT_TRUE(resized_to(width)) << "Zoom Out did not zoom the page of the other site";
}

// The program ends while Open URL waits for an answer: cleanly, without
// the prompt touching the window that went.
TEST_F(MenuKeys, QuittingWhileOpenUrlAsksEndsCleanly) {
    for (bool by_signal : {true, false}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "the page's quit_app");
        Gates gates(site, {"quit"});
        site.page("/", page("Home") + R"(<script>
          addEventListener('load', async () => {
            await gate('quit');
            __VYRE_NATIVE__.core.invoke('quit_app');
          });
        </script>)");
        Program app(test_program("site"));
        ASSERT_TRUE(site.wait_for_report("load", 20s, by_signal ? 1 : 2)) << app.standard_error();
        type(window_of(app), std::string(kToNavigation) + " Up Return");  // Open URL
        ASSERT_TRUE(x.wait_for_dialog(app.pid(), 10s)) << "no prompt\n" << app.standard_error();
        if (by_signal)
            app.terminate();
        else
            gates.open("quit");
        EXPECT_EQ(app.wait_exit(20s), 0) << app.standard_error();
    }
}

TEST_F(MenuKeys, ClearCacheAndRestartForgetsThePagesData) {
    site.page("/", "<!doctype html><html><head>" + std::string(kPageScript) + R"(</head><body><script>
      addEventListener('load', () => {
        report('data', {cookie: document.cookie, stored: localStorage.getItem('k')});
        document.cookie = 'c=1; max-age=3600';
        localStorage.setItem('k', 'v');
      });
    </script></body></html>)");
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("data", 20s)) << app.standard_error();
    unsigned long window = window_of(app);

    // Cancel first: nothing changes, the same program goes on.
    type(window, "F10 Right Up Return");  // File, its last item
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    type(window, std::string(kToView) + " Down Return");  // Reload
    auto kept = site.wait_for_report("data", 10s, 2);
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)["cookie"], "c=1");
    EXPECT_EQ((*kept)["stored"], "v");
    EXPECT_TRUE(app.running());

    type(window, "F10 Right Up Return");
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(std::system("xdotool key Return"), 0);
    EXPECT_EQ(app.wait_exit(20s), 0) << "the program did not end for its restart";
    auto fresh = site.wait_for_report("data", 20s, 3);
    ASSERT_TRUE(fresh) << "no new program came up";
    EXPECT_EQ((*fresh)["cookie"], "");
    EXPECT_EQ((*fresh)["stored"], nullptr);
    // The new program is no child of ours: it ends with the session's X server.
    std::system(("pkill -f '" + test_program("site").string() + "'").c_str());
}

// Undo and Redo from their keys, once each, in a field the page leaves them
// to; a field whose page takes Ctrl+Z itself keeps it.
TEST_F(MenuKeys, UndoAndRedoKeysActOnceInAFieldUnlessThePageTakesThem) {
    site.page("/", test_page(R"html(<input id="plain"><input id="own">
      <script>
        let seq = 0;
        const own = document.getElementById('own');
        own.addEventListener('keydown', (e) => {
          if (!e.ctrlKey || e.key.toLowerCase() !== 'z') return;
          e.preventDefault();
          report('edit', {seq: ++seq, id: 'own', type: 'own ' + e.key});
        });
        for (const field of document.querySelectorAll('input'))
          field.addEventListener('input', (e) =>
              report('edit', {seq: ++seq, id: field.id, type: e.inputType, value: field.value}));
        addEventListener('load', () => { document.getElementById('plain').focus(); report('load'); });
      </script>)html"));
    Program app(test_program("site"));
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    unsigned long window = window_of(app);

    // In order, and without the typing, as "type value" lines.
    auto edits = [&](const std::string& id) {
        auto all = reports("edit");
        std::sort(all.begin(), all.end(), [](const json& a, const json& b) { return a["seq"] < b["seq"]; });
        std::string out;
        for (const auto& e : all)
            if (e["id"] == id && e["type"] != "insertText")
                out += e["type"].get<std::string>() + " " + e.value("value", "") + "\n";
        return out;
    };
    auto shows = [&](const std::string& id, const std::string& value) {
        return wait_until(
            [&] {
                for (const auto& e : reports("edit"))
                    if (e["id"] == id && e.value("value", "") == value) return true;
                return false;
            },
            10s);
    };

    // Two typings, the caret moved in between: two steps to undo.
    type(window, "o n e Home End t w o");
    ASSERT_TRUE(shows("plain", "onetwo")) << edits("plain");
    // The last key shows what an undo or redo done twice would have done.
    type(window, "ctrl+z ctrl+z ctrl+shift+z x");
    ASSERT_TRUE(shows("plain", "onex")) << "Undo, Undo, Redo, then x gave:\n" << edits("plain");
    EXPECT_EQ(edits("plain"), "historyUndo one\nhistoryUndo \nhistoryRedo one\n");

    type(window, "Tab a b ctrl+z ctrl+shift+z c");
    ASSERT_TRUE(shows("own", "abc")) << edits("own");
    EXPECT_EQ(edits("own"), "own z \nown Z \n");
}

// Where the keyboard focus is when a menu key is typed.
enum class Focus { MainFrame, Subframe, Popup };

struct KeyPlace {
    const char* config;  // "no_shortcuts": the page script takes no keys
    Focus focus;
};

std::ostream& operator<<(std::ostream& out, const KeyPlace& p) {
    const char* names[] = {"main frame", "subframe", "popup"};
    return out << p.config << ", " << names[static_cast<int>(p.focus)];
}

// Each key the menu shows acts once, whoever gets it first: the page script,
// or the menu when the focus is where no page script listens or the page's
// own shortcuts are off. Full screen needs a window manager to happen.
class MenuKeysAnywhere : public MenuKeys, public ::testing::WithParamInterface<KeyPlace> {
protected:
    // A frame, an input beside it and a button under it, and a popup with an
    // input; the input of the place the test is about has the focus from each
    // load on. Each document reports the keys it gets, so that a key is known
    // to have landed where meant.
    void SetUp() override {
        MenuKeys::SetUp();
        auto document = [&](const char* name, Focus place, const std::string& body) {
            std::string focus = GetParam().focus == place
                                    ? "<script>addEventListener('load', () => document.querySelector('input').focus());"
                                      "</script>"
                                    : "";
            // Kept alive: a key may unload the page at once.
            return "<!doctype html><html><head><title>" + std::string(name) + "</title>" + kPageScript +
                   "<script>addEventListener('keydown', (e) => fetch('/report?name=key', {method: 'POST', "
                   "keepalive: true, body: JSON.stringify({where: '" + name + "', key: e.key})}), true);</script>" +
                   focus + "</head><body style=\"margin:0\">" + body + "</body></html>";
        };
        site.page("/", document("main", Focus::MainFrame, R"html(
          <iframe src="/frame" style="display:block;width:400px;height:300px;border:0"></iframe>
          <input style="position:absolute;left:450px;top:0;width:400px;height:300px">
          <button style="display:block;width:200px;height:60px"
                  onclick="open('/popup', '_blank', 'width=500,height=400')">open</button>
          <script>)html" + zoom_reporter() + "</script>"));
        site.page("/frame", document("frame", Focus::Subframe, "<input>"));
        site.page("/popup", document("popup", Focus::Popup, "<input><script>" + zoom_reporter() + "</script>"));
    }

    // Every load and zoom of a window's page, with the zoom it keeps.
    static std::string zoom_reporter() {
        return R"(
          addEventListener('load', () => report('load', {path: location.pathname}));
          addEventListener('resize', () => setTimeout(() =>
              report('zoom', {path: location.pathname, zoom: localStorage.getItem('htmlZoom')}), 150));)";
    }

    std::vector<json> reports_of(const std::string& name, const std::string& path) {
        std::vector<json> out;
        for (auto& r : reports(name))
            if (r["path"] == path) out.push_back(r);
        return out;
    }

    // Types `key` into the window; it must have landed in the place's document.
    // A key that ends the program is not waited for.
    void type_at(unsigned long window, const std::string& key, const std::string& dom_key) {
        const char* where[] = {"main", "frame", "popup"};  // the documents' titles
        const char* expected = where[static_cast<int>(GetParam().focus)];
        size_t before = reports("key").size();
        type(window, key);
        if (key == "ctrl+q") return;
        ASSERT_TRUE(wait_until(
            [&] {
                auto got = reports("key");
                for (size_t i = before; i < got.size(); ++i)
                    if (got[i]["where"] == expected && got[i]["key"] == dom_key) return true;
                return false;
            },
            10s))
            << key << " did not reach the " << expected << "; keys seen: " << json(reports("key")).dump();
    }

    bool full_screen(unsigned long window) {
        for (const auto& w : x.app_windows(program->pid()))
            if (w.id == window) return w.width == 1600 && w.height == 1000;
        return false;
    }

    std::unique_ptr<Program> program;
};

TEST_P(MenuKeysAnywhere, ZoomReloadFullScreenAndQuitActOnce) {
    WindowManager window_manager(session);  // full screen needs one
    program = std::make_unique<Program>(test_program(GetParam().config));
    Program& app = *program;
    ASSERT_TRUE(site.wait_for_report("load", 20s)) << app.standard_error();
    unsigned long main = window_of(app);
    ASSERT_NE(main, 0u);
    unsigned long window = main;
    std::string path = "/";
    std::this_thread::sleep_for(300ms);  // the page's listeners are in place
    if (GetParam().focus == Focus::Popup) {
        x.click(main, 100, 355);             // the button, under the menu bar and the frame
        ASSERT_TRUE(site.wait_for("/popup", 10s)) << "no popup";
        ASSERT_TRUE(wait_until([&] { return !reports_of("load", "/popup").empty(); }, 10s));
        wait_until(
            [&] {
                for (const auto& w : x.app_windows(app.pid()))
                    if (w.title == "popup" && w.viewable) window = w.id;
                return window != main;
            },
            10s);
        ASSERT_NE(window, main) << "no popup window";
        path = "/popup";
    }
    // What a key does twice shows well within this.
    auto settle = [] { std::this_thread::sleep_for(800ms); };

    ASSERT_NO_FATAL_FAILURE(type_at(window, "ctrl+equal", "="));
    auto zoom = [&] {
        auto seen = reports_of("zoom", path);
        return seen.empty() ? json() : seen.back()["zoom"];
    };
    ASSERT_TRUE(wait_until([&] { return !zoom().is_null(); }, 10s)) << "Ctrl+= did not zoom";
    settle();
    EXPECT_EQ(zoom(), "110%");

    size_t loads = site.count(path);
    ASSERT_NO_FATAL_FAILURE(type_at(window, "ctrl+r", "r"));
    ASSERT_TRUE(wait_until([&] { return site.count(path) > loads; }, 10s)) << "Ctrl+R did not reload";
    ASSERT_TRUE(wait_until([&] { return reports_of("load", path).size() >= 2; }, 10s));
    settle();
    EXPECT_EQ(site.count(path), loads + 1) << "reloaded more than once";

    ASSERT_NO_FATAL_FAILURE(type_at(window, "F11", "F11"));
    EXPECT_TRUE(wait_until([&] { return full_screen(window); }, 10s)) << "F11 did not go full screen";
    settle();
    EXPECT_TRUE(full_screen(window)) << "F11 went full screen and back";

    ASSERT_NO_FATAL_FAILURE(type_at(window, "ctrl+q", "q"));
    EXPECT_EQ(app.wait_exit(10s), 0) << "Ctrl+Q did not quit";
}

INSTANTIATE_TEST_SUITE_P(, MenuKeysAnywhere,
                         ::testing::Values(KeyPlace{"site", Focus::MainFrame}, KeyPlace{"site", Focus::Subframe},
                                           KeyPlace{"site", Focus::Popup},
                                           KeyPlace{"no_shortcuts", Focus::MainFrame},
                                           KeyPlace{"no_shortcuts", Focus::Subframe},
                                           KeyPlace{"no_shortcuts", Focus::Popup}));

}  // namespace
}  // namespace vyre::test
