/*
 * Keeps each extension's menu items in one flat list, in creation order, where a child names its
 * parent by id. create, update and remove change that list and then settle the radio groups they
 * may have disturbed, so that each group has exactly one checked item. For a right click, menu
 * asks shown for each owner's items; shown builds the tree from the flat list, leaving out what
 * the click does not take. choose is the step after: it changes the checked state of the chosen
 * item and builds the click's info. Ids are unique within an extension and parents never form a
 * loop, which the walks up and down the tree rely on.
 */
#include "app/extensions/context_menu_items.h"

#include <algorithm>

#include "app/extensions/web_accessible.h"
#include "base/text.h"
#include "base/url.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// A string is given without the quotes dump would add; an integer 5 gives "5".
std::string id_text(const json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::string not_found(const json& id) { return "Cannot find menu item with id " + id_text(id); }

// None when the value is no array. Members that are not strings are skipped, so [1, 2] gives an
// empty list, which is not the same as none.
std::optional<std::vector<std::string>> strings(const json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const json& v : value)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// An unknown name gives `otherwise`; apply passes the item's present type, so a misspelt type
// changes nothing.
MenuItemType type_named(const std::string& name, MenuItemType otherwise) {
    if (name == "normal") return MenuItemType::normal;
    if (name == "separator") return MenuItemType::separator;
    if (name == "checkbox") return MenuItemType::checkbox;
    if (name == "radio") return MenuItemType::radio;
    return otherwise;
}

// The members of `p` set on `item`; the id and parent are the caller's.
void apply(MenuItem& item, const json& p) {
    // The pointer leads into `p` and is null when the member is missing or no string, so update
    // leaves such a field as it was.
    auto text = [&](const char* key) -> const json* {
        auto at = p.find(key);
        return at != p.end() && at->is_string() ? &*at : nullptr;
    };
    auto flag = [&](const char* key, bool& out) {
        auto at = p.find(key);
        if (at != p.end() && at->is_boolean()) out = at->get<bool>();
    };
    if (const json* t = text("title")) item.title = t->get<std::string>();
    if (const json* t = text("type")) item.type = type_named(t->get<std::string>(), item.type);
    // Takes a list or a single string. An empty list or another type keeps the contexts the item
    // has, so an item is not left without one.
    if (p.contains("contexts")) {
        if (auto c = strings(p["contexts"]); c && !c->empty()) item.contexts = *c;
        else if (const json* one = text("contexts")) item.contexts = {one->get<std::string>()};
    }
    // A member that is present but no array, such as null, clears the restriction, as strings then
    // gives none. An empty array is kept and matches no address.
    for (auto [key, field] : {std::pair{"documentUrlPatterns", &item.document_patterns},
                              std::pair{"targetUrlPatterns", &item.target_patterns}})
        if (p.contains(key)) *field = strings(p[key]);
    flag("checked", item.checked);
    flag("enabled", item.enabled);
    flag("visible", item.visible);
}

bool any_matches(const std::optional<std::vector<std::string>>& patterns, const std::string& url) {
    if (!patterns) return true;
    return std::ranges::any_of(*patterns, [&](const std::string& p) { return url_matches_pattern(p, url); });
}

bool has(const std::vector<std::string>& contexts, const char* name) {
    return std::ranges::find(contexts, name) != contexts.end();
}

// Whether the item's contexts and patterns take the click, as browsers
// decide it: "page" only where nothing more specific was clicked.
bool takes(const MenuItem& item, const shell::ContextMenuHit& hit) {
    if (!item.visible) return false;
    // A click inside a frame is judged by the frame's address, not the page's.
    const std::string& document = hit.frame_url.empty() ? hit.page_url : hit.frame_url;
    if (!any_matches(item.document_patterns, document)) return false;
    const auto& c = item.contexts;
    // These contexts do not consult the target patterns, so an item with both "selection" and
    // "link" shows over selected text whatever the link is.
    if (has(c, "all") || (!hit.selection.empty() && has(c, "selection")) || (hit.editable && has(c, "editable")) ||
        (!hit.frame_url.empty() && has(c, "frame")))
        return true;
    // Target patterns are compared with the link's address here and with the media's source below;
    // a link that fails them may still be taken as media.
    if (!hit.link_url.empty() && has(c, "link") && any_matches(item.target_patterns, hit.link_url)) return true;
    if (!hit.media_type.empty() && has(c, hit.media_type.c_str()) && any_matches(item.target_patterns, hit.src_url))
        return true;
    return hit.link_url.empty() && hit.selection.empty() && !hit.editable && hit.media_type.empty() && has(c, "page");
}

// With the selection "cat", "Find %s" becomes "Find cat". The selection is appended without being
// scanned, so a "%s" inside it stays as text. A lone "%" at the end is copied, since compare stops
// at the end of the title.
std::string label_for(const std::string& title, const std::string& selection) {
    std::string out;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title.compare(i, 2, "%s") == 0) {
            out += selection;
            ++i;
        } else {
            out += title[i];
        }
    }
    return out;
}

// Separators only between items: none first, last, or twice in a row.
void tidy_separators(std::vector<ShownMenuItem>& items) {
    // Worked through: separator, A, separator, separator, B, separator. The first is dropped as
    // nothing precedes it, the fourth as it follows another, and the last is popped after the
    // loop, leaving A, separator, B.
    std::vector<ShownMenuItem> out;
    for (auto& item : items) {
        bool separator = item.type == MenuItemType::separator;
        if (separator && (out.empty() || out.back().type == MenuItemType::separator)) continue;
        out.push_back(std::move(item));
    }
    if (!out.empty() && out.back().type == MenuItemType::separator) out.pop_back();
    items = std::move(out);
}

// Collects the shown children of `parent` and recurses for each one's own. An item the click does
// not take is never descended into, so its children stay hidden even if they would match.
void shown_under(const std::vector<MenuItem>& items, const std::string& extension, const json& parent,
                 const shell::ContextMenuHit& hit, std::vector<ShownMenuItem>& out) {
    for (const MenuItem& item : items) {
        if (item.parent != parent || !takes(item, hit)) continue;
        ShownMenuItem shown{extension, item.id, label_for(item.title, hit.selection), item.type, item.checked,
                            item.enabled, {}};
        shown_under(items, extension, item.id, hit, shown.children);
        out.push_back(std::move(shown));
    }
    // Runs after filtering, as hidden items can leave separators side by side or at an end.
    tidy_separators(out);
}

// Radio items next to each other under one parent are a group, one of
// which is checked: `chosen` (an index), else the one checked first, else
// the first.
void settle_radios(std::vector<MenuItem>& items, const json& parent, std::optional<std::size_t> chosen) {
    std::vector<std::size_t> group;
    // Closes the group gathered so far. `chosen` counts only if it lies in this group, so other
    // groups under the same parent keep their own checked item.
    auto settle = [&] {
        if (group.empty()) return;
        std::optional<std::size_t> on;
        if (chosen && std::ranges::find(group, *chosen) != group.end()) on = *chosen;
        for (std::size_t i : group)
            if (!on && items[i].checked) on = i;
        for (std::size_t i : group) items[i].checked = i == on.value_or(group.front());
        group.clear();
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items of other parents are passed over without ending the group, because they do not
        // stand between these in the menu. With radios at 0, 1 and 3 and a child of another item
        // at 2, the group is 0, 1, 3; choosing 3 clears 0 and 1.
        if (items[i].parent != parent) continue;
        if (items[i].type == MenuItemType::radio) group.push_back(i);
        else settle();
    }
    // The last group has no item after it to close it.
    settle();
}

// Whether `id` is `ancestor` or lies under it.
bool under(const std::vector<MenuItem>& items, json id, const json& ancestor) {
    // Climbs from `id` through the parents. The step count bounds the climb by the size of the
    // list, so it would end even if parents formed a loop.
    for (std::size_t steps = 0; !id.is_null() && steps <= items.size(); ++steps) {
        if (id == ancestor) return true;
        auto at = std::ranges::find_if(items, [&](const MenuItem& i) { return i.id == id; });
        if (at == items.end()) return false;
        id = at->parent;
    }
    return false;
}

}  // namespace

bool url_matches_pattern(const std::string& pattern, const std::string& url) {
    auto parsed = Url::parse(url);
    if (!parsed) return false;
    if (pattern == "<all_urls>") return true;
    if (!origin_matches(pattern, parsed->origin())) return false;
    auto scheme_end = pattern.find("://");
    auto path_start = pattern.find('/', scheme_end + 3);
    std::string path = parsed->path() + (parsed->query() ? "?" + *parsed->query() : "");
    return glob_matches(std::string_view(pattern).substr(path_start), path);
}

// Null for an extension with no entry; unlike operator[], the lookup adds none.
std::vector<MenuItem>* ContextMenuItems::items_of(const std::string& extension) {
    auto found = items_.find(extension);
    return found == items_.end() ? nullptr : &found->second;
}

std::optional<std::string> ContextMenuItems::create(const std::string& extension, const json& properties) {
    MenuItem item;
    item.id = properties.value("id", json());
    if (!item.id.is_string() && !item.id.is_number_integer()) return "A menu item needs an id";
    std::vector<MenuItem>& items = items_[extension];
    // Ids are compared as JSON values, so 1 and "1" are two different items.
    if (std::ranges::any_of(items, [&](const MenuItem& i) { return i.id == item.id; }))
        return "Cannot create item with duplicate id " + id_text(item.id);
    item.parent = properties.value("parentId", json());
    // The parent must already be in the list, so parents have to be created before their children,
    // and a new item cannot close a loop.
    if (!item.parent.is_null() && std::ranges::none_of(items, [&](const MenuItem& i) { return i.id == item.parent; }))
        return not_found(item.parent);
    apply(item, properties);
    // Read now because the item is moved away on the next line.
    bool checked = item.checked;
    items.push_back(std::move(item));
    // A new radio created as checked takes over its group. One created unchecked changes nothing,
    // unless it is alone in its group: then it becomes the checked one.
    settle_radios(items, items.back().parent, checked ? std::optional(items.size() - 1) : std::nullopt);
    return std::nullopt;
}

std::optional<std::string> ContextMenuItems::update(const std::string& extension, const json& id,
                                                    const json& properties) {
    std::vector<MenuItem>* items = items_of(extension);
    // With no items the iterator is a placeholder, which is why the null test must come first in
    // the condition below.
    auto at = items ? std::ranges::find_if(*items, [&](const MenuItem& i) { return i.id == id; })
                    : std::vector<MenuItem>::iterator();
    if (!items || at == items->end()) return not_found(id);
    // A copy, since the parent may be replaced before the old group is settled.
    json old_parent = at->parent;
    if (properties.contains("parentId")) {
        json parent = properties["parentId"];
        if (!parent.is_null()) {
            if (std::ranges::none_of(*items, [&](const MenuItem& i) { return i.id == parent; })) return not_found(parent);
            // Covers the item itself too. If B is under A, moving A under B climbs from B to A and
            // is refused. These checks precede every change, so a refused update leaves the item
            // untouched.
            if (under(*items, parent, id)) return "Cannot make a menu item a child of itself or its descendants";
        }
        at->parent = parent;
    }
    apply(*at, properties);
    std::size_t index = static_cast<std::size_t>(at - items->begin());
    bool set_checked = properties.contains("checked") && at->checked;
    // The old group may have lost its checked item. If the parent is unchanged, this call can undo
    // the update: with R1 checked and R2 just set, R1 comes first and wins. The next call names
    // R2's index and puts it right, so the order matters.
    settle_radios(*items, old_parent, std::nullopt);
    settle_radios(*items, at->parent, set_checked ? std::optional(index) : std::nullopt);
    return std::nullopt;
}

std::optional<std::string> ContextMenuItems::remove(const std::string& extension, const json& id) {
    std::vector<MenuItem>* items = items_of(extension);
    if (!items || std::ranges::none_of(*items, [&](const MenuItem& i) { return i.id == id; })) return not_found(id);
    // Copied before the erase, as the radio groups among the remaining siblings are settled by it
    // afterwards.
    json parent = std::ranges::find_if(*items, [&](const MenuItem& i) { return i.id == id; })->parent;
    // Gathered in full before anything is erased: under needs the chain of parents intact to find
    // deeper descendants.
    std::vector<json> gone;
    for (const MenuItem& i : *items)
        if (under(*items, i.id, id)) gone.push_back(i.id);
    std::erase_if(*items, [&](const MenuItem& i) { return std::ranges::find(gone, i.id) != gone.end(); });
    // Removing a separator can join two radio groups, each with a checked item; the first of them
    // stays checked.
    settle_radios(*items, parent, std::nullopt);
    return std::nullopt;
}

void ContextMenuItems::remove_all(const std::string& extension) { items_.erase(extension); }

std::vector<ShownMenuItem> ContextMenuItems::shown(const std::string& extension,
                                                   const shell::ContextMenuHit& hit) const {
    std::vector<ShownMenuItem> out;
    auto found = items_.find(extension);
    // A null parent selects the top level.
    if (found != items_.end()) shown_under(found->second, extension, json(), hit, out);
    return out;
}

std::vector<ShownMenuItem> ContextMenuItems::menu(const std::vector<MenuOwner>& owners,
                                                  const shell::ContextMenuHit& hit) const {
    std::vector<ShownMenuItem> out;
    for (const MenuOwner& owner : owners) {
        auto items = shown(owner.id, hit);
        // The count is of top-level items left for this click, not of all the extension has. None
        // adds no entry. The submenu made for several has a null id, as it stands for no created
        // item.
        if (items.size() == 1) out.push_back(std::move(items.front()));
        else if (!items.empty())
            out.push_back(ShownMenuItem{owner.id, json(), owner.name, MenuItemType::normal, false, true, std::move(items)});
    }
    return out;
}

std::optional<json> ContextMenuItems::choose(const std::string& extension, const json& id,
                                             const shell::ContextMenuHit& hit) {
    std::vector<MenuItem>* items = items_of(extension);
    auto at = items ? std::ranges::find_if(*items, [&](const MenuItem& i) { return i.id == id; })
                    : std::vector<MenuItem>::iterator();
    if (!items || at == items->end()) return std::nullopt;
    // The fields below are added only when the click has them, so the extension can tell a missing
    // link from an empty one.
    json info = {{"menuItemId", at->id}, {"editable", hit.editable}, {"pageUrl", hit.page_url}};
    if (!at->parent.is_null()) info["parentMenuItemId"] = at->parent;
    if (!hit.frame_url.empty()) info["frameUrl"] = hit.frame_url;
    if (!hit.link_url.empty()) info["linkUrl"] = hit.link_url;
    if (!hit.src_url.empty()) info["srcUrl"] = hit.src_url;
    if (!hit.media_type.empty()) info["mediaType"] = hit.media_type;
    if (!hit.selection.empty()) info["selectionText"] = hit.selection;
    if (at->type == MenuItemType::checkbox || at->type == MenuItemType::radio) {
        // Kept before the change for wasChecked. A checked checkbox gives wasChecked true and
        // checked false; a radio already checked gives true for both.
        bool was = at->checked;
        std::size_t index = static_cast<std::size_t>(at - items->begin());
        if (at->type == MenuItemType::checkbox) at->checked = !was;
        else settle_radios(*items, at->parent, index);
        info["wasChecked"] = was;
        info["checked"] = (*items)[index].checked;
    }
    return info;
}

}  // namespace vyre::extensions
