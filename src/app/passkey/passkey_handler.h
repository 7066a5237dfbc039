// The native end of the passkey bridge: each eligible window's handler for
// its pages' "vyrePasskey" texts, and the ceremonies behind them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace vyre::shell {
class App;
class Window;
}  // namespace vyre::shell

namespace vyre::passkey {

inline constexpr const char* kHandlerName = "vyrePasskey";

struct PasskeySetup {
    std::filesystem::path store;  // passkeys.json
    std::string app_id;           // names the program's key in the Secret Service
    std::string product;          // how the consent dialog names the program
};

// Gives `window` the handler, replacing one it had; only pages of the site at
// `site_url` (the window's configured address) may use it. The first call
// makes the program's passkey state from `setup`; later calls share it.
void install_passkey_handler(shell::Window& window, const PasskeySetup& setup, const std::string& site_url);

}  // namespace vyre::passkey
