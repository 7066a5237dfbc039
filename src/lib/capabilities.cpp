#include "lib/capabilities.h"

#include "app/config/origins.h"
#include "lib/embedded.h"

namespace vyre {

Result<std::optional<shell::Capability>> configured_origins_capability(const config::VyreConfig& config) {
    auto patterns = config::configured_origin_patterns(config);
    if (!patterns) return fail(patterns.error());
    if (patterns->empty()) return std::optional<shell::Capability>{};
    auto capability = shell::parse_capability(embedded::capability());
    if (!capability) return fail(capability.error());
    capability->identifier = kConfiguredOriginsCapability;
    capability->local = false;
    capability->remote.urls = std::move(*patterns);
    return std::optional<shell::Capability>{std::move(*capability)};
}

Result<void> grant_configured_origins(shell::App& app, const config::VyreConfig& config) {
    auto capability = configured_origins_capability(config);
    if (!capability) return fail(capability.error());
    if (!*capability) return {};
    return app.add_capability(std::move(**capability));
}

}  // namespace vyre
