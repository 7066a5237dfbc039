#include "base/public_suffix.h"

#include <libpsl.h>

#include "base/text.h"

namespace vyre {
namespace {

const psl_ctx_t* suffix_list() {
    // Loaded once and kept for the life of the process. psl_latest(nullptr)
    // reads Debian's publicsuffix file when it is newer than the built-in list.
    static const psl_ctx_t* const ctx = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return ctx;
}

}  // namespace

std::optional<std::string> registrable_domain(std::string_view name) {
    if (name.ends_with('.')) name.remove_suffix(1);
    if (name.empty()) return std::nullopt;
    const psl_ctx_t* ctx = suffix_list();
    if (!ctx) return std::nullopt;
    const std::string lowered = ascii_lower(name);
    const char* domain = psl_registrable_domain(ctx, lowered.c_str());
    if (!domain) return std::nullopt;
    return std::string(domain);
}

}  // namespace vyre
