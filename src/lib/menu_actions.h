// What the application menu's items do, on the window they act on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyre {

// The project page the Help item opens.
inline constexpr const char* kProjectPage = "https://vyre.example/";

// The windows and operations the menu commands reach: the application in
// the program, a stand-in in tests. Windows are named by label.
class MenuHost {
public:
    virtual ~MenuHost() = default;
    virtual std::vector<std::string> window_labels() const = 0;  // in the application's order
    virtual bool is_focused(const std::string& label) const = 0;
    virtual void evaluate(const std::string& label, const std::string& script) = 0;
    // Runs the print dialog; when printing fails, at once or after the
    // dialog, evaluates `fallback` in the window instead.
    virtual void print(const std::string& label, const std::string& fallback) = 0;
    virtual void reload(const std::string& label) = 0;
    virtual void step_history(const std::string& label, bool back) = 0;
    virtual void go_home(const std::string& label) = 0;
    virtual void open_new_window() = 0;
    virtual void open_link(const std::string& url) = 0;
    virtual std::optional<std::string> page_address(const std::string& label) = 0;
    virtual void copy_text(const std::string& text) = 0;
    virtual void prompt_open_url(const std::string& label) = 0;
    virtual void clear_cache_and_restart() = 0;
    virtual bool always_on_top(const std::string& label) const = 0;
    virtual void set_always_on_top(const std::string& label, bool on) = 0;
    // The Always on Top mark of the menu `label`'s window shows.
    virtual void set_menu_mark(const std::string& label, bool on) = 0;
    // The tray menu's Always on Top mark, where the tray has one.
    virtual void set_tray_mark(bool on) = 0;
    virtual void open_extension_settings(const std::string& identifier) = 0;
    // The extension's options page, as the extension itself would ask for it.
    virtual void open_extension_options(const std::string& identifier) = 0;
    // Whether the page the window shows may call `command` of the window.
    virtual bool page_may_command(const std::string& label, std::string_view command) = 0;
    // The zoom of the window's web view itself, 1 for the page's own size.
    virtual double zoom(const std::string& label) const = 0;
    virtual void set_zoom(const std::string& label, double factor) = 0;
};

// Whether the menu's item `id` zooms, and by how many percent (0: back to
// the page's own size).
std::optional<int> zoom_step(std::string_view id);

// The view's zoom after a step of `step` percent from `factor`, held to the
// range the page's zoom has.
double stepped_zoom(double factor, int step);

// The focused window, else the main window; none when there is neither.
std::optional<std::string> menu_target_window(const MenuHost& host);

// Performs the command of the item `id`; unknown ids do nothing.
void handle_app_menu_event(MenuHost& host, std::string_view id);

// Whether the key of the item `id` goes to the menu before the window's
// page: a zoom key on a page whose own zoom would be refused.
bool menu_key_before_page(MenuHost& host, const std::string& label, std::string_view id);

// The menu's Always on Top mark follows the window it was about; the
// tray's follows the main window, else that window.
void sync_always_on_top_marks(MenuHost& host, const std::string& label);

}  // namespace vyre
