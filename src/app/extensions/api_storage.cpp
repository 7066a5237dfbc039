// storage: the extension's local and sync areas, and their onChanged.
#include "app/extensions/api_groups.h"

namespace vyre::extensions {

using nlohmann::json;

bool storage_api(ApiCall& call) {
    if (!call.api.starts_with("storage.")) return false;
    ExtensionStorage& storage = call.host.storage();
    const std::string& id = call.sender.id;
    std::string area = call.args.value("area", std::string());
    Result<json> result = fail("no storage call " + call.api);
    if (call.api == "storage.get") result = storage.get(id, area, call.args.value("keys", json()));
    if (call.api == "storage.set") result = storage.set(id, area, call.args.value("items", json()));
    if (call.api == "storage.remove") result = storage.remove(id, area, call.args.value("keys", json()));
    if (call.api == "storage.clear") result = storage.clear(id, area);
    if (!result) {
        call.fail(result.error());
        return true;
    }
    if (call.api == "storage.get") {
        call.ok(*result);
        return true;
    }
    call.ok();
    // What changed, for every page and content script of the extension.
    if (!result->empty())
        broadcast_event(call.host, id, {{"type", "storage"}, {"area", area}, {"changes", *result}}, true);
    return true;
}

}  // namespace vyre::extensions
