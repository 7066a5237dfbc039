// contextMenus (and its other name, menus): the extensions' items in the
// app windows' context menu.
#include "app/extensions/api_groups.h"
#include "shell/window.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// Turns an item and, by calling itself, its children into the shell's entries. `view` and `hit`
// are passed down unchanged so that a click at any depth knows where the menu was opened.
shell::ContextMenuEntry entry_for(shell::App& app, const ShownMenuItem& item, std::uint64_t view,
                                  const shell::ContextMenuHit& hit) {
    using Kind = shell::ContextMenuEntry::Kind;
    shell::ContextMenuEntry e;
    e.label = item.label;
    e.enabled = item.enabled;
    e.checked = item.checked;
    switch (item.type) {
        case MenuItemType::separator: e.kind = Kind::Separator; break;
        case MenuItemType::checkbox: e.kind = Kind::Check; break;
        case MenuItemType::radio: e.kind = Kind::Radio; break;
        // A normal item with children opens them and is not itself clickable.
        case MenuItemType::normal: e.kind = item.children.empty() ? Kind::Item : Kind::Submenu; break;
    }
    for (const ShownMenuItem& child : item.children) e.entries.push_back(entry_for(app, child, view, hit));
    // Submenus, separators and items without an id get no `chosen`, so picking them sends no
    // event.
    if (e.kind == Kind::Submenu || e.kind == Kind::Separator || item.id.is_null()) return e;
    // Runs at the click, when `item` is already gone with the list it came from, hence the copies
    // of its extension and id. The host is looked up again for the same reason: it may have gone
    // since the menu was built.
    e.chosen = [&app, extension = item.extension, id = item.id, view, hit] {
        ExtensionHost* host = ExtensionHost::of(app);
        auto info = host ? host->menus().choose(extension, id, hit) : std::nullopt;
        if (!info) return;
        json event = {{"type", "menuClicked"}, {"info", *info}};
        // A view that is no tab leaves "tab" out of the event; the click is still told.
        if (auto tab = host->tabs().tab_of_view(view, host->view_facts())) event["tab"] = tab_json(*tab);
        broadcast_event(*host, extension, event, false);
    };
    return e;
}

}  // namespace

bool menus_api(ApiCall& call) {
    static constexpr std::string_view kPrefix = "contextMenus.";
    if (!call.api.starts_with(kPrefix)) return false;
    // "contextMenus.create" leaves "create".
    std::string what = call.api.substr(kPrefix.size());
    ContextMenuItems& menus = call.host.menus();
    const std::string& id = call.sender.id;
    // Stays empty unless one of the calls below reports a failure; removeAll has none to report.
    std::optional<std::string> error;
    if (what == "create") error = menus.create(id, call.args.value("createProperties", json::object()));
    else if (what == "update") error = menus.update(id, call.args.value("id", json()), call.args.value("updateProperties", json::object()));
    else if (what == "remove") error = menus.remove(id, call.args.value("id", json()));
    else if (what == "removeAll") menus.remove_all(id);
    else return false;
    if (error) call.fail(*error);
    else call.ok();
    return true;
}

void offer_context_menu_items(ExtensionHost& host) {
    shell::App& app = host.app();
    // The callback builds the list afresh each time it is asked, so changes to the items show in
    // the next menu. It captures the app, not `host`, and finds the current host itself.
    app.set_context_menu([&app](shell::Window& window, const shell::ContextMenuHit& hit) {
        std::vector<shell::ContextMenuEntry> out;
        ExtensionHost* host = ExtensionHost::of(app);
        if (!host) return out;
        std::vector<MenuOwner> owners;
        // A record alone is not enough: an extension that `find` does not return offers no items.
        for (const ExtensionRecord& record : host->records())
            if (host->find(record.id)) owners.push_back({record.id, record.name});
        std::uint64_t view = shell::extension_view_id(window);
        for (const ShownMenuItem& item : host->menus().menu(owners, hit)) out.push_back(entry_for(app, item, view, hit));
        return out;
    });
}

}  // namespace vyre::extensions
