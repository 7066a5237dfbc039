// The application menu: the bar every window shows, in the language the
// environment asks for, and its items driven from the keyboard as a user
// would (F10, arrows, Return; through XTest).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <gtk/gtk.h>

#include <cstdlib>

#include "lib/app_menu.h"
#include "lib/flags.h"
#include "shell/app.h"
#include "support/http_server.h"
#include "support/program.h"
#include "support/session.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kSitePort = 47801;  // tests/configs/*.json

constexpr const char* kReport = R"(<script>
  window.report = (name, value) => fetch('/report?name=' + name, {method: 'POST', body: JSON.stringify(value)});
</script>)";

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

    GtkWidget* column = gtk_bin_get_child(GTK_BIN((*window)->gtk_window()));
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
class MenuKeys : public ::testing::Test {
protected:
    Session session;
    HttpServer site{kSitePort};
    X11 x;

    void SetUp() override {
        site.route("/report", [](const Request&) { return Response{204, "text/plain", ""}; });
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
        return "<!doctype html><html><head><title>" + title + "</title>" + kReport + R"(</head><body><script>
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

TEST_F(MenuKeys, ClearCacheAndRestartForgetsThePagesData) {
    site.page("/", "<!doctype html><html><head>" + std::string(kReport) + R"(</head><body><script>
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

}  // namespace
}  // namespace vyre::test
