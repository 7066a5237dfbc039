// What the X server says about a program's windows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace vyre::test {

struct XWindowInfo {
    unsigned long id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;  // root coordinates
    bool viewable = false;
    // The frame a window manager puts around it (_NET_FRAME_EXTENTS); its
    // outer corner is at x - frame_left, y - frame_top.
    int frame_left = 0, frame_top = 0;
};

struct Pixel {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "rgb(" << p.red << ", " << p.green << ", " << p.blue << ")";
}

// What happens to one window on X, event by event: each map, unmap, resize
// and change of _NET_WM_STATE leaves a snapshot, so that a state the window
// passes through for a moment is seen however briefly it lasts.
class WindowWatch {
public:
    struct Seen {
        bool mapped = false, fullscreen = false;
        int width = 0, height = 0;
    };
    explicit WindowWatch(unsigned long window);  // its own connection
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // The snapshots so far, oldest first; the first is the window as the
    // watch began.
    const std::vector<Seen>& seen();
    // The root window's size: what a full-screen window covers.
    std::pair<int, int> screen_size() const;

private:
    Display* display_;
    unsigned long window_;
    std::vector<Seen> seen_;
};

class X11 {
public:
    X11();  // connects to $DISPLAY
    ~X11();
    X11(const X11&) = delete;
    X11& operator=(const X11&) = delete;

    // The application windows (GTK application windows) of process `pid`.
    std::vector<XWindowInfo> app_windows(pid_t pid);
    std::optional<XWindowInfo> only_app_window(pid_t pid);
    // The id of a shown application window of `pid` (the last listed), once
    // there is one; 0 when none shows within `timeout`.
    unsigned long wait_for_shown_app_window(pid_t pid, std::chrono::milliseconds timeout);
    // Every top-level window of `pid`, of the application or not.
    std::vector<XWindowInfo> top_windows(pid_t pid);

    // The dialogs of `pid` that show: its windows that stand over another.
    std::vector<XWindowInfo> dialogs(pid_t pid);
    // The one dialog of `pid`, once it shows.
    std::optional<XWindowInfo> wait_for_dialog(pid_t pid, std::chrono::milliseconds timeout);
    // A user typing `keys` (xdotool's names: "Return", "Escape", "Down") into
    // `window`, made active first; needs a window manager.
    void type_keys(unsigned long window, const std::string& keys);

    // WM_CLASS: its instance name and its class, what launchers match
    // against a desktop entry's StartupWMClass.
    std::pair<std::string, std::string> wm_class(unsigned long window);
    // The title as EWMH task bars read it (_NET_WM_NAME, UTF-8); WM_NAME is
    // XWindowInfo::title.
    std::string net_wm_name(unsigned long window);

    // What the window manager says: _NET_WM_STATE holds the full-screen or
    // the maximised state.
    bool is_fullscreen(unsigned long window);
    bool is_maximized(unsigned long window);

    void move_resize(unsigned long window, int x, int y, int width, int height);
    // What a window manager's close button sends (WM_DELETE_WINDOW).
    void request_close(unsigned long window);

    // A window of another program: a plain one of this connection, shown,
    // that lives as long as this object.
    unsigned long open_other_window(int x, int y, int width, int height);
    // The user picks `window` (xdotool); returns once it is active. Needs a
    // window manager.
    void activate(unsigned long window);
    // The user minimises `window` (xdotool).
    void minimize(unsigned long window);

    // The pointer moves over x, y of the window, and stays.
    void hover(unsigned long window, int x, int y);
    // A user's click (XTest, through xdotool) at x, y of the window: what
    // gives a page the user activation that popups and some links need.
    void click(unsigned long window, int x, int y, int button = 1);
    // The same in the first window of `pid`, once it shows.
    bool click_when_shown(pid_t pid, int x, int y);

    // What the window shows, as the screen has it: `width` by `height`
    // pixels from x, y of the window, row by row; empty when it cannot be
    // read (the window is not shown).
    std::vector<Pixel> pixels(unsigned long window, int x, int y, int width, int height);
    std::optional<Pixel> pixel(unsigned long window, int x, int y);
    // Whether the window manager's _NET_WM_STATE of `window` holds `state`.
    bool has_wm_state(unsigned long window, const char* state);

private:

    Display* display_;
};

}  // namespace vyre::test
