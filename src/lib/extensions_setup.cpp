#include "lib/extensions_setup.h"

#ifndef VYRE_EXTENSIONS_DIR
#error "VYRE_EXTENSIONS_DIR is not set"
#endif

namespace vyre {

std::filesystem::path extensions_directory(const std::filesystem::path& data_dir, std::string_view built_in) {
    if (!built_in.empty()) return std::filesystem::path(built_in);
    return data_dir / "extensions";
}

std::filesystem::path extensions_directory(const std::filesystem::path& data_dir) {
    return extensions_directory(data_dir, VYRE_EXTENSIONS_DIR);
}

std::vector<ExtensionEntry> extension_menu_entries(const std::vector<extensions::ExtensionRecord>& records) {
    std::vector<ExtensionEntry> entries;
    for (const auto& r : records) entries.push_back({r.id, r.name, r.page.has_value(), r.options_too, r.action});
    return entries;
}

}  // namespace vyre
