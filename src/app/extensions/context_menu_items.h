// The context-menu items extensions create, kept for the run, and which of
// them a right click shows. Plain data.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/context_menu.h"

namespace vyre::extensions {

enum class MenuItemType { normal, separator, checkbox, radio };

struct MenuItem {
    nlohmann::json id;      // a string or an integer
    nlohmann::json parent;  // null at the top
    std::string title;      // "%s" stands for the selection
    std::vector<std::string> contexts{"page"};
    // Absent: any address.
    std::optional<std::vector<std::string>> document_patterns, target_patterns;
    MenuItemType type = MenuItemType::normal;
    bool checked = false, enabled = true, visible = true;
};

// An item as the menu shows it; a submenu of an extension's items has no id.
struct ShownMenuItem {
    std::string extension;
    nlohmann::json id;
    std::string label;
    MenuItemType type = MenuItemType::normal;
    bool checked = false, enabled = true;
    std::vector<ShownMenuItem> children;
};

// What an extension asks its right click to be known as: its id and name.
struct MenuOwner {
    std::string id, name;
};

class ContextMenuItems {
public:
    // Each returns an error message for the extension, none on success.
    // `properties` are createProperties with the id already given.
    std::optional<std::string> create(const std::string& extension, const nlohmann::json& properties);
    std::optional<std::string> update(const std::string& extension, const nlohmann::json& id,
                                      const nlohmann::json& properties);
    // The item and its descendants.
    std::optional<std::string> remove(const std::string& extension, const nlohmann::json& id);
    void remove_all(const std::string& extension);

    // The extension's items that a click at `hit` shows, in creation order.
    std::vector<ShownMenuItem> shown(const std::string& extension, const shell::ContextMenuHit& hit) const;
    // What the menu shows of every extension in `owners`, in that order: an
    // extension's one item as it is, several in a submenu of its name.
    std::vector<ShownMenuItem> menu(const std::vector<MenuOwner>& owners, const shell::ContextMenuHit& hit) const;

    // The user chose the item: a checkbox turns over, a radio item is its
    // group's checked one. The onClicked info; none when the item is gone.
    std::optional<nlohmann::json> choose(const std::string& extension, const nlohmann::json& id,
                                         const shell::ContextMenuHit& hit);

private:
    std::vector<MenuItem>* items_of(const std::string& extension);
    std::map<std::string, std::vector<MenuItem>> items_;  // by extension, in creation order
};

// Whether `url` is on the match pattern `pattern` ("<all_urls>", "*://*.x/*").
bool url_matches_pattern(const std::string& pattern, const std::string& url);

}  // namespace vyre::extensions
