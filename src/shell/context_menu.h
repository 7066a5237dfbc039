// What app code may add to a window's context menu, as plain data: the
// facts of the place the user clicked, and the entries to append after the
// engine's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vyre::shell {

class Window;

struct ContextMenuHit {
    std::string page_url{};   // the main frame's document
    std::string frame_url{};  // a subframe's document; empty in the main frame
    std::string link_url{};
    std::string src_url{};     // of the image, video or audio
    std::string media_type{};  // "image", "video", "audio", or empty
    bool editable = false;
    std::string selection{};  // the selected text, in a field too
};

struct ContextMenuEntry {
    enum class Kind { Item, Check, Radio, Separator, Submenu };
    Kind kind = Kind::Item;
    std::string label;
    bool enabled = true;
    bool checked = false;                   // Check and Radio
    std::vector<ContextMenuEntry> entries;  // Submenu
    std::function<void()> chosen;           // Item, Check and Radio
};

// The entries a right click in `window` at `hit` gets; none adds nothing.
using ContextMenuFn = std::function<std::vector<ContextMenuEntry>(Window&, const ContextMenuHit&)>;

}  // namespace vyre::shell
