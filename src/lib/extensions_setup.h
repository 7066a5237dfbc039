// Where the installed extensions live and what the menu shows of them.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/extensions/extension_manifest.h"
#include "lib/menu_model.h"

namespace vyre {

// The build's choice (the VYRE_EXTENSIONS_DIR option) when it made one,
// else the "extensions" folder in the program's data folder.
std::filesystem::path extensions_directory(const std::filesystem::path& data_dir, std::string_view built_in);
std::filesystem::path extensions_directory(const std::filesystem::path& data_dir);

// The menu's entries, in the records' order.
std::vector<ExtensionEntry> extension_menu_entries(const std::vector<extensions::ExtensionRecord>& records);

}  // namespace vyre
