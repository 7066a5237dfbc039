// The window-state file read back at start-up: any text gives some records
// or none; each number taken is the file's own number, and what is written
// back reads as the same records.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "shell/plugins.h"

using namespace vyre::shell;
using nlohmann::json;

namespace {

// The file's number as itself, none when it is no whole number.
std::optional<std::int64_t> exact(const json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        auto u = it->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    WindowStates states = parse_window_states(text);
    if (!states.empty()) {
        json doc = json::parse(text);
        for (const auto& [label, r] : states) {
            const json& entry = doc.at(label);
            if (r.has_size) {
                FUZZ_CHECK(exact(entry, "width") == r.width && exact(entry, "height") == r.height);
                FUZZ_CHECK(r.width > 0 && r.height > 0);
            }
            if (r.has_position) FUZZ_CHECK(exact(entry, "x") == r.x && exact(entry, "y") == r.y);
        }
    }
    std::string saved = serialize_window_states(states);
    FUZZ_CHECK(serialize_window_states(parse_window_states(saved)) == saved);
    return 0;
}
