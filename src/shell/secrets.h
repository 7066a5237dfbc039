// The program's one door to the Secret Service: the wrap key that seals
// passkey keys. Blocking; call from worker threads only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vyre::shell {

// Whether a Secret Service answers with a default collection to keep the
// wrap key in; asks nothing of the user and stores nothing.
Result<void> secret_service_ready();

// Unlocks what `wrap_key` reads for `app_id`: the collection of its item,
// or the default collection while there is none. A locked one raises the
// keyring's own prompt; a refused prompt is an error.
Result<void> open_keyring(std::string_view app_id);

// The 32-byte wrap key of the application `app_id` ("com.example.app"),
// made and stored in the default collection on first use. An item that holds
// anything but 32 bytes is an error, never replaced: the passkeys sealed
// under it would be lost. Error texts name the kind of failure only.
Result<std::vector<std::uint8_t>> wrap_key(std::string_view app_id);

}  // namespace vyre::shell
