// runtime: messages between the extension's scripts, the reports of its
// pages, and its options page.
#include "app/extensions/api_groups.h"
#include "app/extensions/extension_page_windows.h"
#include "app/extensions/extension_reports.h"
#include "base/log.h"
#include "shell/main_thread.h"

namespace vyre::extensions {

using nlohmann::json;

bool runtime_api(ApiCall& call) {
    ExtensionHost& host = call.host;
    const std::string& id = call.sender.id;
    if (call.api == "runtime.sendMessage") {
        json event = {{"type", "message"}, {"message", call.args.value("message", json())}, {"sender", sender_json(call)}};
        // A content script may run before the background's own scripts have.
        host.when_background_ready(id, [&host, id, view = call.view, event = std::move(event), reply = call.reply] {
            std::vector<std::uint64_t> targets;
            for (std::uint64_t v : host.page_views(id))
                if (v != view) targets.push_back(v);
            deliver_message(std::move(targets), "", event, reply);
        });
        return true;
    }
    if (call.api == "runtime.missing") {
        std::string name = call.args.value("name", std::string());
        if (!name.empty() && host.first_report(id, name)) log(missing_line(id, name));
        call.ok();
        return true;
    }
    if (call.api == "console") {
        // Extension pages only; a content script's console is the site's.
        if (!call.sender.content_script)
            log(console_line(id, call.args.value("page", std::string()), call.args.value("level", std::string()),
                             call.args.value("text", std::string())));
        call.ok();
        return true;
    }
    if (call.api == "runtime.openOptionsPage" && !call.sender.content_script) {
        if (!call.extension.manifest.options_page) {
            call.fail("Could not create an options page.");
            return true;
        }
        // On a later turn, once the answer has gone back to the page.
        shell::run_on_main([&app = host.app(), id] { open_extension_page_window(app, id, std::nullopt); });
        call.ok();
        return true;
    }
    return false;
}

}  // namespace vyre::extensions
