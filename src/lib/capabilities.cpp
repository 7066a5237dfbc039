/*
 * Puts together the permissions that pages are granted. The compiled-in capability is completed
 * with the grants of the registered commands, and a second one for the configured origins is
 * derived from it. That second step needs the compiled-in capability to be in the application's
 * context already.
 */
#include "lib/capabilities.h"

#include <nlohmann/json.hpp>

#include "app/config/origins.h"
#include "app/invoke/dispatch.h"
#include "app/window/window_labels.h"
#include "lib/embedded.h"
#include "shell/builtin_commands.h"

namespace vyre {

// Built on the first call and kept in a static, so the returned view stays valid afterwards.
std::string_view embedded::capability() {
    static const std::string text = [] {
        auto capability = nlohmann::ordered_json::parse(capability_fields(), nullptr, false);
        // Left as it is, the capability reader says what is wrong with it.
        if (!capability.is_object() || !capability.contains("permissions") || !capability["permissions"].is_array())
            return std::string(capability_fields());
        // The order is the program's commands, the built-in ones, then the entries written in the
        // fields; duplicates are kept.
        nlohmann::ordered_json permissions = invoke::commands().grants();
        for (auto& grant : shell::builtin_commands().grants()) permissions.push_back(grant);
        for (auto& grant : capability["permissions"]) permissions.push_back(grant);
        capability["webviews"] = window::window_label_globs();
        capability["permissions"] = std::move(permissions);
        return capability.dump(2);
    }();
    return text;
}

// No configured patterns is a success with an empty optional, distinct from patterns that fail to
// read.
Result<std::optional<shell::Capability>> configured_origins_capability(const shell::Capability& base,
                                                                       const config::VyreConfig& config) {
    auto patterns = config::configured_origin_patterns(config);
    if (!patterns) return fail(patterns.error());
    if (patterns->empty()) return std::optional<shell::Capability>{};
    // The copy keeps the base's permissions; what changes is its name and whom it covers, remote
    // addresses instead of local pages.
    shell::Capability capability = base;
    capability.identifier = kConfiguredOriginsCapability;
    capability.local = false;
    capability.remote.urls = std::move(*patterns);
    return std::optional<shell::Capability>{std::move(capability)};
}

Result<void> grant_configured_origins(shell::App& app, const config::VyreConfig& config) {
    // The compiled-in capability, as start-up has already read it.
    const auto& compiled = app.context().capabilities;
    if (compiled.empty()) return fail("no compiled-in capability to grant the configured origins");
    auto capability = configured_origins_capability(compiled.front(), config);
    if (!capability) return fail(capability.error());
    if (!*capability) return {};
    return app.add_capability(std::move(**capability));
}

}  // namespace vyre
