#include "lib/capabilities.h"

#include "app/config/origins.h"

namespace vyre {

Result<std::optional<shell::Capability>> configured_origins_capability(const shell::Capability& base,
                                                                       const config::VyreConfig& config) {
    auto patterns = config::configured_origin_patterns(config);
    if (!patterns) return fail(patterns.error());
    if (patterns->empty()) return std::optional<shell::Capability>{};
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
