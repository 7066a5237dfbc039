// Which window an extension page opens in: one per page key, raised when
// it is open, built anew otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/extensions/extension_manifest.h"

namespace vyre::extensions {

inline constexpr int kPageWindowWidth = 420;
inline constexpr int kPageWindowHeight = 620;

// A popup takes its content's size, within these bounds, as in browsers.
struct PopupSize {
    int width = 0, height = 0;
    bool operator==(const PopupSize&) const = default;
};
inline constexpr PopupSize kPopupMinimum{25, 25};
inline constexpr PopupSize kPopupMaximum{800, 600};
// The window's size for content measured at `width` by `height` (CSS
// pixels, the page unzoomed).
PopupSize popup_window_size(double width, double height);

// The extension's base address: "webkit-extension://" + host + "/".
std::string extension_base_url(std::string_view id);

// id + "/" + page, or id + "/" alone: the menu's popup and the extension's
// own options request are different windows.
std::string page_key(std::string_view id, const std::optional<std::string>& page);

// The page the menu opens for `id`: its record's page.
std::optional<std::string> extension_options_page(const std::vector<ExtensionRecord>& records, std::string_view id);

// The address of `page` inside the extension; none when it makes no address
// or one outside the extension's origin.
std::optional<std::string> extension_page_address(std::string_view id, std::string_view page);

struct PageWindowPlan {
    enum class Step { raise, build, not_loaded, no_page };
    Step step = Step::no_page;
    std::string key;
    std::string title;    // build: the display name, empty without a record
    std::string address;  // build
};

// What a request for the page `page` (none: the options page) of `id`
// does. `window_open`: the key's window is shown or minimised. `loaded`:
// the extension runs. `options_page`: its manifest's, when it runs.
PageWindowPlan plan_page_window(std::string_view id, const std::optional<std::string>& page, bool window_open,
                                bool loaded, const std::vector<ExtensionRecord>& records,
                                const std::optional<std::string>& options_page);

// The log line of a plan that opens nothing; empty for raise and build.
std::string page_window_failure(const PageWindowPlan& plan, std::string_view id);

}  // namespace vyre::extensions
