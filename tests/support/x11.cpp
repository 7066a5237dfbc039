/*
 * Looks at and drives a program's windows from outside, as another client of the same X server.
 * Queries walk the window tree from the root and pick windows by process id and a marker property,
 * while input goes through xdotool commands. WindowWatch has a connection of its own and turns one
 * window's events into a history of states. Both classes open the display named by DISPLAY, so a
 * Session must exist before them. Windows may vanish at any moment, so lookups report missing data
 * as empty values.
 */
#include "support/x11.h"

// Before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>

#include "support/program.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace vyre::test {
namespace {

// The first `n` 32-bit items of a property; empty when it has fewer.
std::vector<long> cardinals(Display* d, Window w, const char* name, unsigned long n) {
    std::vector<long> out;
    Atom atom = XInternAtom(d, name, True);
    // The name is looked up without creating it. If the server does not know it, no window can
    // carry the property.
    if (atom == None) return out;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Format 32 data arrives as an array of C longs, even where a long has 64 bits, hence the cast
    // below. With n = 4, a property of three items gives an empty result.
    if (XGetWindowProperty(d, w, atom, 0, static_cast<long>(n), False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data && items >= n && format == 32)
        out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    if (data) XFree(data);
    return out;
}

std::optional<long> cardinal(Display* d, Window w, const char* name) {
    auto items = cardinals(d, w, name, 1);
    if (items.empty()) return std::nullopt;
    return items.front();
}

bool has_property(Display* d, Window w, const char* name) {
    Atom atom = XInternAtom(d, name, True);
    if (atom == None) return false;
    int n = 0;
    Atom* props = XListProperties(d, w, &n);
    bool found = false;
    for (int i = 0; i < n; ++i) found |= props[i] == atom;
    if (props) XFree(props);
    return found;
}

// Whether the atom list `property` of the window holds `name`.
bool has_atom(Display* d, Window w, const char* property, const char* name) {
    Atom list = XInternAtom(d, property, False);
    Atom wanted = XInternAtom(d, name, False);
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads at most 64 atoms; a missing property or one that is not an atom list counts as not
    // holding the name.
    if (XGetWindowProperty(d, w, list, 0, 64, False, XA_ATOM, &type, &format, &items, &after, &data) == Success &&
        data && format == 32) {
        auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) found |= atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// The windows of `pid` that carry the property `mark`.
void collect(Display* d, Window w, pid_t pid, const char* mark, std::vector<XWindowInfo>& out) {
    // A window without a process id gives nullopt, which equals no pid. A match ends the descent,
    // so windows inside a matching one are not listed.
    if (has_property(d, w, mark) && cardinal(d, w, "_NET_WM_PID") == pid) {
        XWindowInfo info;
        info.id = w;
        XWindowAttributes attrs;
        if (XGetWindowAttributes(d, w, &attrs)) {
            info.width = attrs.width;
            info.height = attrs.height;
            info.viewable = attrs.map_state == IsViewable;
            Window child;
            // Window attributes give a position relative to the parent, which may be a window
            // manager's frame. Translating the window's origin to the root gives its place on the
            // screen.
            XTranslateCoordinates(d, w, attrs.root, 0, 0, &info.x, &info.y, &child);
        }
        // The order is left, right, top, bottom: extents of 1, 1, 22, 5 give a left edge of 1 and
        // a top edge of 22.
        if (auto extents = cardinals(d, w, "_NET_FRAME_EXTENTS", 4); !extents.empty()) {
            info.frame_left = static_cast<int>(extents[0]);
            info.frame_top = static_cast<int>(extents[2]);
        }
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            info.title = name;
            XFree(name);
        }
        out.push_back(info);
        return;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
    // Window managers put program windows inside frames, so looking at the root's direct children
    // would miss them.
    for (unsigned int i = 0; i < n; ++i) collect(d, children[i], pid, mark, out);
    if (children) XFree(children);
}

// A window the program destroys while the tree is read is no failure: Xlib's
// own handler would end the test process.
int ignore_gone_window(Display*, XErrorEvent* e) {
    // The failed request then returns zero or no data to its caller, which checks for that. Other
    // errors fail the test but let it run on.
    if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
    char text[256];
    XGetErrorText(e->display, e->error_code, text, sizeof text);
    ADD_FAILURE() << "X error: " << text;
    return 0;
}

}  // namespace

WindowWatch::WindowWatch(unsigned long window) : display_(XOpenDisplay(nullptr)), window_(window) {
    if (!display_) throw std::runtime_error("cannot open the X display");
    XSelectInput(display_, window, StructureNotifyMask | PropertyChangeMask);
    // Selected first, read second: nothing falls between the two.
    XSync(display_, False);
    Seen now;
    XWindowAttributes attrs;
    if (XGetWindowAttributes(display_, window, &attrs)) {
        // A mapped window inside an unmapped parent is not viewable, yet counts as mapped here, in
        // line with the map events handled later.
        now.mapped = attrs.map_state != IsUnmapped;
        now.width = attrs.width;
        now.height = attrs.height;
    }
    now.fullscreen = has_atom(display_, window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
    // This first entry keeps the history from being empty, which seen() relies on when it copies
    // the last state.
    seen_.push_back(now);
}

WindowWatch::~WindowWatch() { XCloseDisplay(display_); }

std::pair<int, int> WindowWatch::screen_size() const {
    return {DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
}

// Takes in the events that have arrived so far and returns the full history since construction.
// Each relevant event adds one complete state: a window mapped at 800x600, then resized to
// 1024x768, then made fullscreen at that size has at least three entries. The reference is to the
// member itself, so a later call can extend what the caller holds.
const std::vector<WindowWatch::Seen>& WindowWatch::seen() {
    XSync(display_, False);
    Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    // The fullscreen lookup below makes a round trip that can queue more events; testing the queue
    // on each pass picks those up too.
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        // An event tells of one change, so the rest is carried over from the last state. A mere
        // move repeats the same size in a new entry.
        Seen next = seen_.back();
        if (e.type == MapNotify && e.xmap.window == window_) {
            next.mapped = true;
        } else if (e.type == UnmapNotify && e.xunmap.window == window_) {
            next.mapped = false;
        } else if (e.type == ConfigureNotify && e.xconfigure.window == window_) {
            next.width = e.xconfigure.width;
            next.height = e.xconfigure.height;
        } else if (e.type == PropertyNotify && e.xproperty.atom == state) {
            // Read now, not as the event was sent: a later change has its
            // own event still to come.
            next.fullscreen = has_atom(display_, window_, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
        } else {
            continue;
        }
        seen_.push_back(next);
    }
    return seen_;
}

X11::X11() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the X display");
    // The handler applies to the whole process, so it also covers the connections of WindowWatch.
    XSetErrorHandler(ignore_gone_window);
}

X11::~X11() { XCloseDisplay(display_); }

// Hidden windows are included; callers that need a visible one check `viewable`.
std::vector<XWindowInfo> X11::app_windows(pid_t pid) {
    XSync(display_, False);
    std::vector<XWindowInfo> list;
    collect(display_, DefaultRootWindow(display_), pid, "_GTK_WINDOW_OBJECT_PATH", list);
    return list;
}

std::vector<XWindowInfo> X11::top_windows(pid_t pid) {
    XSync(display_, False);
    std::vector<XWindowInfo> list;
    // The marker is the process id property itself, so every window of the program that sets it
    // qualifies, down to the first match in each branch.
    collect(display_, DefaultRootWindow(display_), pid, "_NET_WM_PID", list);
    return list;
}

std::vector<XWindowInfo> X11::dialogs(pid_t pid) {
    XSync(display_, False);
    std::vector<XWindowInfo> list, shown;
    collect(display_, DefaultRootWindow(display_), pid, "WM_TRANSIENT_FOR", list);
    for (auto& w : list)
        if (w.viewable) shown.push_back(w);
    return shown;
}

std::optional<XWindowInfo> X11::wait_for_dialog(pid_t pid, std::chrono::milliseconds timeout) {
    std::optional<XWindowInfo> found;
    wait_until(
        [&] {
            auto list = dialogs(pid);
            // Two dialogs at once do not count: the wait goes on until exactly one is shown or the
            // time is up.
            if (list.size() == 1) found = list.front();
            return found.has_value();
        },
        timeout);
    return found;
}

// Returns 0 on timeout, which is no valid window id. With several shown windows, the last one in
// tree order wins.
unsigned long X11::wait_for_shown_app_window(pid_t pid, std::chrono::milliseconds timeout) {
    unsigned long id = 0;
    wait_until(
        [&] {
            for (const auto& w : app_windows(pid))
                if (w.viewable) id = w.id;
            return id != 0;
        },
        timeout);
    return id;
}

void X11::type_keys(unsigned long window, const std::string& keys) {
    // Key names separated by spaces become separate arguments: "ctrl+a Delete" sends two presses,
    // 80 ms apart. The window is activated first, since the keys go to whichever window has the
    // focus.
    std::string command = "xdotool windowactivate --sync " + std::to_string(window) + " key --delay 80 " + keys;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("xdotool failed: " + command);
}

// Gives nullopt for no window as well as for several, and hidden windows count.
std::optional<XWindowInfo> X11::only_app_window(pid_t pid) {
    auto list = app_windows(pid);
    if (list.size() != 1) return std::nullopt;
    return list.front();
}

std::pair<std::string, std::string> X11::wm_class(unsigned long window) {
    XClassHint hint{};
    std::pair<std::string, std::string> names;
    if (XGetClassHint(display_, window, &hint)) {
        if (hint.res_name) names.first = hint.res_name;
        if (hint.res_class) names.second = hint.res_class;
        // Xlib allocates the two strings separately, so each needs its own XFree.
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return names;
}

std::string X11::net_wm_name(unsigned long window) {
    Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    std::string out;
    // The length is in 32-bit units, so up to 4096 bytes are read. With format 8, `items` is the
    // number of bytes.
    if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data && format == 8)
        out.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return out;
}

bool X11::is_fullscreen(unsigned long window) { return has_wm_state(window, "_NET_WM_STATE_FULLSCREEN"); }

bool X11::is_maximized(unsigned long window) {
    // The two directions are separate states; a window stretched in one of them is not maximized.
    return has_wm_state(window, "_NET_WM_STATE_MAXIMIZED_VERT") && has_wm_state(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool X11::has_wm_state(unsigned long window, const char* name) {
    return has_atom(display_, window, "_NET_WM_STATE", name);
}

// Under a window manager this is a request that the manager may alter. XSync waits for the server,
// not for the manager or the program.
void X11::move_resize(unsigned long window, int x, int y, int width, int height) {
    XMoveResizeWindow(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

// Asks the program to close the window itself, as a window manager's close button does, so it can
// still prompt or refuse. The call returns before the program has acted.
void X11::request_close(unsigned long window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

// The window belongs to this object's connection and goes away when that closes. It carries no
// process id property, so the searches by pid pass over it.
unsigned long X11::open_other_window(int x, int y, int width, int height) {
    Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, WhitePixel(display_, DefaultScreen(display_)));
    XStoreName(display_, w, "other program");
    XMapWindow(display_, w);
    XSync(display_, False);
    return w;
}

void X11::activate(unsigned long window) {
    std::string command = "xdotool windowactivate --sync " + std::to_string(window);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("xdotool failed: " + command);
}

void X11::minimize(unsigned long window) {
    std::string command = "xdotool windowminimize --sync " + std::to_string(window);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("xdotool failed: " + command);
}

// The position is relative to the window's top left corner, not to the screen.
void X11::click(unsigned long window, int x, int y, int button) {
    std::string command = "xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                          std::to_string(y) + " click " + std::to_string(button);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("xdotool failed: " + command);
}

// Returns the area row by row, so the pixel at (col, row) has index row * width + col: in a 3 wide
// area, (2, 1) is at 5. The result is empty when the image cannot be read.
std::vector<Pixel> X11::pixels(unsigned long window, int x, int y, int width, int height) {
    std::vector<Pixel> out;
    // A bad window or area is an X error, not a crash of the test.
    XSync(display_, False);
    // Errors arrive late, so the sync before this line leaves earlier ones to the old handler, and
    // the sync after XGetImage brings its errors in before that handler returns.
    auto old = XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    XSync(display_, False);
    XSetErrorHandler(old);
    if (!image) return out;
    // Counts the zero bits below a colour mask. With a red mask of 0xff0000 the shift is 16, so
    // pixel 0x336699 gives red 0x33, or 51.
    auto shift = [](unsigned long mask) {
        int n = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++n;
        }
        return n;
    };
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            unsigned long v = XGetPixel(image, col, row);
            out.push_back({static_cast<int>((v & image->red_mask) >> shift(image->red_mask)),
                           static_cast<int>((v & image->green_mask) >> shift(image->green_mask)),
                           static_cast<int>((v & image->blue_mask) >> shift(image->blue_mask))});
        }
    XDestroyImage(image);
    return out;
}

std::optional<Pixel> X11::pixel(unsigned long window, int x, int y) {
    auto one = pixels(window, x, y, 1, 1);
    if (one.empty()) return std::nullopt;
    return one.front();
}

void X11::hover(unsigned long window, int x, int y) {
    std::string command =
        "xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("xdotool failed: " + command);
}

// Looks for a shown window for up to 20 seconds and clicks once. True means that the click was
// sent, not that the page reacted to it.
bool X11::click_when_shown(pid_t pid, int x, int y) {
    using namespace std::chrono;
    for (auto end = steady_clock::now() + 20s; steady_clock::now() < end; std::this_thread::sleep_for(50ms)) {
        // The first window made has the lowest id of its client.
        unsigned long first = 0;
        for (const auto& w : app_windows(pid))
            if (w.viewable && (first == 0 || w.id < first)) first = w.id;
        // Continuing still runs the loop's 50 ms pause, so this polls without spinning.
        if (first == 0) continue;
        // The page's own listeners are in place soon after it shows.
        std::this_thread::sleep_for(300ms);
        click(first, x, y);
        return true;
    }
    return false;
}

}  // namespace vyre::test
