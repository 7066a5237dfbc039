// What an extension's action (action, browserAction, pageAction) shows:
// values for every tab and for single tabs, a tab's own winning there, and
// the menu item that shows the active tab's. Plain data.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vyre::extensions {

enum class ActionKind { none, action, browser_action, page_action };

enum class ActionField { title, popup, badge_text, badge_background, badge_text_color, enabled, shown };

// The field the script names ("title", "badgeText", ...); none for others.
std::optional<ActionField> action_field(std::string_view name);

class ActionState {
public:
    // The manifest's title and popup (empty: none). A page action starts
    // hidden in every tab, the others shown.
    ActionState(ActionKind kind, std::string title, std::string popup);

    ActionKind kind() const { return kind_; }
    // A value for `tab`, else for every tab; null takes the tab's own value
    // away, or brings back the manifest's for every tab.
    void set(ActionField field, std::optional<int> tab, nlohmann::json value);
    nlohmann::json get(ActionField field, std::optional<int> tab) const;
    // The extension itself has set it, for `tab` or for every tab.
    bool set_by_extension(ActionField field, std::optional<int> tab) const;

private:
    ActionKind kind_;
    std::map<ActionField, nlohmann::json> defaults_, global_;
    std::map<int, std::map<ActionField, nlohmann::json>> tabs_;
};

struct ActionMenuItem {
    std::string label;
    bool enabled = true;
    bool visible = true;

    bool operator==(const ActionMenuItem&) const = default;
};

// The item for the tab `tab` (none: no tab): the title the extension set,
// else `name`, then a badge text in brackets: "Name (3)".
ActionMenuItem action_menu_item(const ActionState& state, std::optional<int> tab, const std::string& name);

// A badge colour as the API gives it back, [r, g, b, a]: from such an array
// (alpha optional) or a CSS text ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a
// basic colour name). None for anything else.
std::optional<nlohmann::json> badge_color(const nlohmann::json& value);

}  // namespace vyre::extensions
