/*
 * Reads the shell's JSON configuration into a ShellConfig and reports trouble as a failed Result.
 * The text is parsed once, then one lambda fetches each key, and the first key that fails ends the
 * work with its own message.
 */
#include "shell/context.h"

#include <nlohmann/json.hpp>

namespace vyre::shell {

Result<ShellConfig> parse_shell_config(std::string_view text) {
    // The `false` turns exceptions off: malformed text comes back as a discarded value, tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("the shell configuration is not a JSON object");
    ShellConfig config;
    auto text_of = [&](const char* key, std::string& out, bool required) -> Result<void> {
        auto it = doc.find(key);
        // A null counts as absent, so an optional key set to null leaves its field empty.
        if (it == doc.end() || it->is_null()) {
            if (required) return fail(std::string("the shell configuration lacks \"") + key + "\"");
            return {};
        }
        if (!it->is_string()) return fail(std::string("the shell configuration's \"") + key + "\" is not a text");
        out = it->get<std::string>();
        return {};
    };
    if (auto r = text_of("identifier", config.identifier, true); !r) return fail(r.error());
    if (auto r = text_of("productName", config.product_name, false); !r) return fail(r.error());
    if (auto r = text_of("version", config.version, false); !r) return fail(r.error());
    if (auto r = text_of("mainBinaryName", config.executable, false); !r) return fail(r.error());
    return config;
}

}  // namespace vyre::shell
