// The passkeys the program made: one JSON file, read afresh for every
// request and replaced whole when a passkey is saved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vyre::passkey {

inline constexpr const char* kStoreFile = "passkeys.json";

struct Passkey {
    std::string id;           // credential id, base64url without padding
    std::string rp_id;        // relying-party id, lower case
    std::string user_handle;  // the page's user.id, base64url without padding
    std::string user_name;
    std::string display_name;
    std::string key;            // opaque key reference, base64
    std::uint64_t created = 0;  // seconds since 1970
    bool operator==(const Passkey&) const = default;
};

struct Store {
    std::vector<Passkey> passkeys;  // oldest first
};

// The store's text, strictly: a missing key or a value of the wrong type
// makes the whole text unreadable; unknown keys are ignored.
Result<Store> parse_store(std::string_view text);
// The written form: two-space indentation, keys in their fixed order.
std::string store_text(const Store& store);

// The store at `path`: empty when there is no file; none, with one log line
// saying which, when it cannot be read or parsed.
std::optional<Store> read_store(const std::filesystem::path& path);

// Adds `passkey`, replacing the one of the same relying party and user
// handle. Reads the store again first and writes nothing when it cannot be
// read; the file is replaced whole (mode 0600), under a lock that keeps
// other copies of the program from saving at the same time.
Result<void> save_passkey(const std::filesystem::path& path, const Passkey& passkey);

// Lookups, by exact text.
std::vector<Passkey> passkeys_of(const Store& store, std::string_view rp_id);
// Of the relying party and, when `ids` is not empty, one of them.
std::vector<Passkey> allowed_passkeys(const Store& store, std::string_view rp_id, const std::vector<std::string>& ids);
// Of the relying party and one of `ids`.
std::vector<Passkey> excluded_passkeys(const Store& store, std::string_view rp_id,
                                       const std::vector<std::string>& ids);

}  // namespace vyre::passkey
