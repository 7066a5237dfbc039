/*
 * Works out addresses, keys, sizes and decisions for extension pages without touching a window.
 * plan_page_window joins the parts: it takes the key from page_key and the address from
 * extension_page_address, and returns a plan the caller carries out or hands to
 * page_window_failure for its log line. Nothing here keeps state, so the result depends on the
 * arguments alone.
 */
#include "app/extensions/extension_pages.h"

#include <algorithm>
#include <cmath>

#include "base/url.h"

namespace vyre::extensions {

std::string extension_base_url(std::string_view id) { return "webkit-extension://" + extension_url_host(id) + "/"; }

PopupSize popup_window_size(double width, double height) {
    // Bounds are checked before the cast, as converting an out-of-range double to int is
    // undefined. Widths of 312.4, 900 and 10 give 313, 800 and 25.
    auto fit = [](double value, int low, int high) {
        // NaN and the infinities too.
        if (!(value >= low)) return low;
        if (!(value <= high)) return high;
        return static_cast<int>(std::ceil(value));
    };
    return {fit(width, kPopupMinimum.width, kPopupMaximum.width), fit(height, kPopupMinimum.height, kPopupMaximum.height)};
}

std::string page_key(std::string_view id, const std::optional<std::string>& page) {
    // No page and an empty page give the same key: "abc/" for the id "abc".
    return std::string(id) + "/" + page.value_or("");
}

std::optional<std::string> extension_options_page(const std::vector<ExtensionRecord>& records, std::string_view id) {
    auto found = std::find_if(records.begin(), records.end(), [&](const ExtensionRecord& r) { return r.id == id; });
    return found == records.end() ? std::nullopt : found->page;
}

std::optional<std::string> extension_page_address(std::string_view id, std::string_view page) {
    auto base = Url::parse(extension_base_url(id));
    if (!base) return std::nullopt;
    auto address = base->resolve(page);
    // "//elsewhere/x" or "https://x/" would leave the extension.
    if (!address || !address->same_origin(*base)) return std::nullopt;
    return address->text();
}

PageWindowPlan plan_page_window(std::string_view id, const std::optional<std::string>& page, bool window_open,
                                bool loaded, const std::vector<ExtensionRecord>& records,
                                const std::optional<std::string>& options_page) {
    PageWindowPlan plan;
    plan.key = page_key(id, page);
    using Step = PageWindowPlan::Step;
    // Tested before `loaded`, so a window still open is raised even when its extension no longer
    // runs. Title and address stay empty in that plan.
    if (window_open) {
        plan.step = Step::raise;
        return plan;
    }
    if (!loaded) {
        plan.step = Step::not_loaded;
        return plan;
    }
    auto record = std::find_if(records.begin(), records.end(), [&](const ExtensionRecord& r) { return r.id == id; });
    if (record != records.end()) plan.title = record->name;
    // The options page stands in only for an absent page. A given page that yields no address ends
    // in no_page.
    std::optional<std::string> target = page ? page : options_page;
    std::optional<std::string> address = target ? extension_page_address(id, *target) : std::nullopt;
    if (!address) {
        plan.step = Step::no_page;
        return plan;
    }
    plan.step = Step::build;
    plan.address = *address;
    return plan;
}

std::string page_window_failure(const PageWindowPlan& plan, std::string_view id) {
    switch (plan.step) {
        case PageWindowPlan::Step::not_loaded: return "The extension " + std::string(id) + " is not loaded";
        case PageWindowPlan::Step::no_page: return "The extension " + std::string(id) + " has no page to show";
        default: return "";
    }
}

}  // namespace vyre::extensions
