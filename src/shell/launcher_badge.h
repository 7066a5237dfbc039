// The badge on the program's launcher icon, published as the launcher-entry
// D-Bus signal that docks and panels watch.
#pragma once

#include <optional>
#include <string>

namespace vyre::shell {

// A count shows as the launcher's number; a text that is no number has no
// place there, so the entry asks for attention instead; none clears both.
// `desktop_id` names the program's desktop file ("com.example.app").
void publish_launcher_badge(const std::string& desktop_id, const std::optional<std::string>& label);

}  // namespace vyre::shell
