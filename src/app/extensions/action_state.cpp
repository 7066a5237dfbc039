/*
 * Keeps an action's values in three layers, a tab's own, those for every tab and the defaults, and
 * answers each read from the narrowest layer that holds the field. The constructor fills the
 * default layer, so a lookup has somewhere to end. The menu item is not stored: it is worked out
 * from the state each time it is asked for. Script names become fields through one table, and
 * badge_color brings colours to one four-number form; set itself stores what it is given, so
 * callers check values first.
 */
#include "app/extensions/action_state.h"

#include <array>
#include <cctype>
#include <utility>

namespace vyre::extensions {

using nlohmann::json;

namespace {

constexpr std::pair<std::string_view, ActionField> kFields[] = {
    {"title", ActionField::title},
    {"popup", ActionField::popup},
    {"badgeText", ActionField::badge_text},
    {"badgeBackgroundColor", ActionField::badge_background},
    {"badgeTextColor", ActionField::badge_text_color},
    {"enabled", ActionField::enabled},
    {"shown", ActionField::shown},
};

constexpr std::pair<std::string_view, std::array<int, 3>> kNamedColors[] = {
    {"black", {0, 0, 0}},        {"silver", {192, 192, 192}}, {"gray", {128, 128, 128}},
    {"grey", {128, 128, 128}},   {"white", {255, 255, 255}},  {"maroon", {128, 0, 0}},
    {"red", {255, 0, 0}},        {"purple", {128, 0, 128}},   {"fuchsia", {255, 0, 255}},
    {"green", {0, 128, 0}},      {"lime", {0, 255, 0}},       {"olive", {128, 128, 0}},
    {"yellow", {255, 255, 0}},   {"navy", {0, 0, 128}},       {"blue", {0, 0, 255}},
    {"teal", {0, 128, 128}},     {"aqua", {0, 255, 255}},     {"orange", {255, 165, 0}},
};

// The value of a hex digit in either case, or -1 for another character. The cast to unsigned char
// matters because tolower is undefined for negative char values.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Takes the digits after the "#". Three or four digits are one per channel, six or eight are two
// per channel, and another length or a bad digit gives none. So "f80" becomes [255, 136, 0, 255].
std::optional<json> hex_color(std::string_view digits) {
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const std::size_t width = n <= 4 ? 1 : 2;
    json out = json::array();
    for (std::size_t at = 0; at < n; at += width) {
        int value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            int d = hex_digit(digits[at + i]);
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
        }
        // A short digit stands for itself written twice: 8 means 0x88, which is 8 * 17 = 136.
        out.push_back(width == 1 ? value * 17 : value);
    }
    // Without an alpha channel the colour is opaque.
    if (out.size() == 3) out.push_back(255);
    return out;
}

}  // namespace

std::optional<ActionField> action_field(std::string_view name) {
    for (const auto& [text, field] : kFields)
        if (text == name) return field;
    return std::nullopt;
}

// Each field needs a default here, because get ends in defaults_.at, which throws for a missing
// key. A new ActionField must be added too.
ActionState::ActionState(ActionKind kind, std::string title, std::string popup) : kind_(kind) {
    defaults_[ActionField::title] = std::move(title);
    defaults_[ActionField::popup] = std::move(popup);
    defaults_[ActionField::badge_text] = "";
    defaults_[ActionField::badge_background] = json::array({217, 0, 0, 255});
    defaults_[ActionField::badge_text_color] = json::array({255, 255, 255, 255});
    defaults_[ActionField::enabled] = true;
    defaults_[ActionField::shown] = kind != ActionKind::page_action;
}

void ActionState::set(ActionField field, std::optional<int> tab, json value) {
    if (tab) {
        // This may leave an empty map for the tab after an erase. Readers look for the field
        // itself, so that reads the same as no entry.
        auto& own = tabs_[*tab];
        if (value.is_null()) own.erase(field);
        else own[field] = std::move(value);
        return;
    }
    if (value.is_null()) global_.erase(field);
    else global_[field] = std::move(value);
}

json ActionState::get(ActionField field, std::optional<int> tab) const {
    if (tab)
        if (auto own = tabs_.find(*tab); own != tabs_.end())
            if (auto value = own->second.find(field); value != own->second.end()) return value->second;
    if (auto value = global_.find(field); value != global_.end()) return value->second;
    return defaults_.at(field);
}

// Defaults do not count, which lets action_menu_item tell a title the extension set from the
// manifest's.
bool ActionState::set_by_extension(ActionField field, std::optional<int> tab) const {
    if (tab)
        if (auto own = tabs_.find(*tab); own != tabs_.end() && own->second.contains(field)) return true;
    return global_.contains(field);
}

ActionMenuItem action_menu_item(const ActionState& state, std::optional<int> tab, const std::string& name) {
    ActionMenuItem item;
    // The manifest's title describes the action, as a tooltip would; the
    // name stays the item's until the extension says otherwise.
    json title = state.get(ActionField::title, tab);
    // A title set to an empty text also falls back to the name.
    item.label = state.set_by_extension(ActionField::title, tab) && title.is_string() && !title.get<std::string>().empty()
                     ? title.get<std::string>()
                     : name;
    json badge = state.get(ActionField::badge_text, tab);
    if (badge.is_string() && !badge.get<std::string>().empty()) item.label += " (" + badge.get<std::string>() + ")";
    // Comparing with json(true) makes a value that is not a boolean count as false, where a typed
    // get would throw.
    item.enabled = state.get(ActionField::enabled, tab) == json(true);
    item.visible = state.get(ActionField::shown, tab) == json(true);
    return item;
}

std::optional<json> badge_color(const json& value) {
    if (value.is_array()) {
        if (value.size() != 3 && value.size() != 4) return std::nullopt;
        json out = json::array();
        for (const json& part : value) {
            // The type is tested first because get throws on a text. A floating-point part such as
            // 12.0 is refused as well.
            if (!part.is_number_integer() || part.get<long long>() < 0 || part.get<long long>() > 255)
                return std::nullopt;
            out.push_back(part.get<int>());
        }
        if (out.size() == 3) out.push_back(255);
        return out;
    }
    if (!value.is_string()) return std::nullopt;
    std::string text = value.get<std::string>();
    // Hex texts leave before the lower-casing below, as hex_digit accepts both cases itself.
    if (text.starts_with("#")) return hex_color(std::string_view(text).substr(1));
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Handled apart from kNamedColors, whose entries hold no alpha and come out opaque.
    if (text == "transparent") return json::array({0, 0, 0, 0});
    for (const auto& [colour, rgb] : kNamedColors)
        if (colour == text) return json::array({rgb[0], rgb[1], rgb[2], 255});
    return std::nullopt;
}

}  // namespace vyre::extensions
