// action, browserAction and pageAction: what the extension's item in the
// Extensions menu shows, and its popup.
#include <algorithm>

#include "app/extensions/api_groups.h"
#include "app/extensions/extension_page_windows.h"
#include "app/extensions/extension_pages.h"
#include "base/result.h"
#include "shell/main_thread.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// The popup as kept: a path inside the extension, no leading "/"; "" for
// none. Its own full address is taken too, as browsers do.
std::optional<std::string> popup_path(const ExtensionHost::Extension& x, std::string text) {
    // Turns a full address into a path, so both forms are stored alike.
    if (text.starts_with(x.base_url)) text.erase(0, x.base_url.size());
    // With nothing but slashes, or no text, the search gives npos; min turns that into the whole
    // length and the result is empty. "//a.html" becomes "a.html".
    text.erase(0, std::min(text.find_first_not_of('/'), text.size()));
    // An empty path skips the address check because it means no popup.
    if (!text.empty() && !extension_page_address(x.id, text)) return std::nullopt;
    return text;
}

// The value to keep for `field`, null as it came; an error when it is no
// value the field takes.
Result<json> checked_value(const ExtensionHost::Extension& x, ActionField field, const json& value) {
    // Null passes for each field, as ActionState::set reads it as taking the value away.
    if (value.is_null()) return value;
    switch (field) {
        case ActionField::title:
        case ActionField::badge_text:
            if (!value.is_string()) return fail("The value must be a text");
            return value;
        case ActionField::popup: {
            // A value that is not a text and a path that is no extension page end in the same
            // error. An empty text is accepted and switches the popup off.
            auto path = value.is_string() ? popup_path(x, value.get<std::string>()) : std::nullopt;
            if (!path) return fail("The popup must be a page of the extension");
            return json(*path);
        }
        case ActionField::badge_background:
        case ActionField::badge_text_color: {
            auto colour = badge_color(value);
            if (!colour) return fail("Invalid color: " + value.dump());
            return *colour;
        }
        case ActionField::enabled:
        case ActionField::shown:
            if (!value.is_boolean()) return fail("The value must be true or false");
            return value;
    }
    // Reached only by a value outside the enum, since each case above returns.
    return fail("Unknown field");
}

}  // namespace

// Returning false leaves the call unanswered for the caller to deal with; each path that returns
// true has replied exactly once. Arguments are checked before the state is touched, so a failed
// call changes nothing.
bool action_api(ApiCall& call) {
    if (!call.api.starts_with("action.")) return false;
    ExtensionHost& host = call.host;
    ActionState* state = host.action(call.sender.id);
    if (!state) {
        call.fail("The extension has no action");
        return true;
    }
    if (call.api == "action.openPopup") {
        // The popup is the active tab's own if it has one. With no active tab, the value for every
        // tab or the manifest's is used.
        ViewLookup facts = host.view_facts();
        auto tab = host.tabs().active_tab(facts);
        json popup = state->get(ActionField::popup, tab ? std::optional<int>(tab->id) : std::nullopt);
        if (!popup.is_string() || popup.get<std::string>().empty()) {
            call.fail("The action has no popup");
            return true;
        }
        // The id and path are copied into the task, which must not depend on this call still
        // existing. The reply does not report whether the window opened.
        shell::run_on_main([&app = host.app(), id = call.sender.id, page = popup.get<std::string>()] {
            open_extension_page_window(app, id, page, PageFit::content);
        });
        call.ok();
        return true;
    }
    auto field = action_field(call.args.value("field", std::string()));
    if (!field || (call.api != "action.set" && call.api != "action.get")) return false;
    std::optional<int> tab = call.int_arg("tabId");
    // int_arg gives none both for a missing argument and for one of the wrong type, so the two are
    // told apart here. A tabId of "7" is an error, while null or no tabId means every tab.
    if (call.args.contains("tabId") && !call.args["tabId"].is_null() && !tab) {
        call.fail("The tab id must be a whole number");
        return true;
    }
    // Keeps values from being stored for, or read from, a tab that does not exist.
    if (tab && !host.tabs().tab(*tab, host.view_facts())) {
        call.fail("No tab with id: " + std::to_string(*tab));
        return true;
    }
    if (call.api == "action.get") {
        json value = state->get(*field, tab);
        // Pages see the popup's full address, as browsers give it.
        if (*field == ActionField::popup && value.is_string() && !value.get<std::string>().empty())
            value = call.extension.base_url + value.get<std::string>();
        call.ok(std::move(value));
        return true;
    }
    // A missing value counts as null, so action.set without one resets the field.
    auto value = checked_value(call.extension, *field, call.args.value("value", json()));
    if (!value) {
        call.fail(value.error());
        return true;
    }
    state->set(*field, tab, std::move(*value));
    // Called after the new value is stored, so that a reader prompted by it finds the new state.
    host.action_changed();
    call.ok();
    return true;
}

}  // namespace vyre::extensions
