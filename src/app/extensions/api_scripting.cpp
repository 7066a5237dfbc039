// tabs.executeScript/insertCSS/removeCSS and scripting: an extension's code
// and styles in a tab its host permissions reach. The engine runs code in a
// view's main frame only, so that is the one frame code reaches; styles
// reach every frame when asked.
#include <algorithm>

#include "app/extensions/api_groups.h"
#include "app/extensions/content_scripts.h"
#include "app/extensions/host_permissions.h"
#include "app/extensions/injection.h"
#include "shell/extension_view.h"
#include "shell/json_reader.h"

namespace vyre::extensions {

using nlohmann::json;

namespace {

// Runs in the tab with `data` as {prelude, sources} or {args} (after the
// function's source); answers {value} or {error} as JSON. The extension's
// world gets its API first where no content script of it has run.
constexpr const char* kRunHead = R"JS(
const request = JSON.parse(data);
if (request.prelude && !globalThis.__vyreExtensionDeliver) (0, eval)(request.prelude);
try {
  let value;
)JS";
constexpr const char* kRunTail = R"JS(
  value = await value;
  return JSON.stringify({value: value === undefined ? null : value});
} catch (error) {
  return JSON.stringify({error: String(error !== null && typeof error === 'object' && 'message' in error ? error.message : error)});
}
)JS";

bool is_injection(const std::string& api) {
    for (const char* group : {"tabs.", "scripting."})
        for (const char* name : {"executeScript", "insertCSS", "removeCSS"})
            if (api == std::string(group) + name) return true;
    return false;
}

// Host permissions, or activeTab for the active tab.
bool may_reach(const ExtensionManifest& manifest, const TabInfo& tab) {
    auto url = Url::parse(tab.url);
    if (url && host_permitted(manifest, *url)) return true;
    return tab.active && std::ranges::find(manifest.permissions, "activeTab") != manifest.permissions.end();
}

void run_script(const ApiCall& call, const Injection& in, const TabInfo& tab, std::vector<std::string> sources) {
    const bool isolated = !in.main_world;
    json request = json::object();
    if (isolated) request["prelude"] = call.extension.content_prelude;
    std::string body = kRunHead;
    if (in.func.empty()) {
        request["sources"] = std::move(sources);
        body += "  for (const source of request.sources) value = (0, eval)(source);\n";
    } else {
        request["args"] = in.args;
        body += "  value = (" + in.func + "\n)(...request.args);\n";
    }
    body += kRunTail;
    auto reply = call.reply;
    auto answer = [reply, targeted = in.targeted](std::optional<std::string> text) {
        json out;
        if (text)
            if (auto doc = vyre::json::parse(*text)) out = std::move(doc->value);
        if (!out.is_object()) {
            reply(dump({{"ok", false}, {"error", "The tab's page could not run the script"}}));
            return;
        }
        if (out.contains("error")) {
            reply(dump({{"ok", false}, {"error", out["error"]}}));
            return;
        }
        json value = out.value("value", json());
        reply(dump({{"ok", true},
                    {"value", json::array({targeted ? json{{"frameId", 0}, {"result", value}} : value})}}));
    };
    shell::call_in_view(tab.view, isolated ? extension_world(call.extension.host) : "", body,
                        dump(request), std::move(answer));
}

}  // namespace

bool scripting_api(ApiCall& call) {
    if (!is_injection(call.api)) return false;
    auto in = read_injection(call.api, call.args);
    if (!in) {
        call.fail(in.error());
        return true;
    }
    ExtensionHost& host = call.host;
    ViewLookup facts = host.view_facts();
    auto tab = in->tab_id ? host.tabs().tab(*in->tab_id, facts) : host.tabs().active_tab(facts);
    if (!tab) {
        call.fail(in->tab_id ? "No tab with id: " + std::to_string(*in->tab_id) : "No tab is open");
        return true;
    }
    if (!may_reach(call.extension.manifest, *tab)) {
        call.fail("Missing host permission for the tab");
        return true;
    }
    std::vector<std::string> sources;
    if (in->files.empty() && in->func.empty()) sources.push_back(in->code);
    for (const std::string& name : in->files) {
        auto text = read_extension_file(call.extension.folder, name);
        if (!text) {
            call.fail("The file " + text.error());
            return true;
        }
        sources.push_back(std::move(*text));
    }
    if (!in->style) {
        run_script(call, *in, *tab, std::move(sources));
        return true;
    }
    shell::UserStyle style;
    for (const std::string& s : sources) style.source += s + "\n";
    style.frames = in->all_frames ? shell::Frames::All : shell::Frames::MainOnly;
    style.world = extension_world(call.extension.host);
    style.author = !in->user_origin;
    // Removing what is not there is no error, as in browsers.
    if (in->remove || shell::add_view_style(tab->view, style)) {
        if (in->remove) shell::remove_view_style(tab->view, style);
        call.ok();
    } else {
        call.fail("No tab with id: " + std::to_string(tab->id));
    }
    return true;
}

}  // namespace vyre::extensions
