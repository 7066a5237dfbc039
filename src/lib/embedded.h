// Texts compiled into the program at build time.
#pragma once

#include <string_view>

namespace vyre::embedded {

std::string_view app_config();    // chosen per program at build time
std::string_view shell_config();
std::string_view capability();

// One per page script, named after its file.
#define VYRE_PAGE_SCRIPT(id, file, ...) std::string_view script_##file();
#include "app/window/scripts/page_scripts.def"
#undef VYRE_PAGE_SCRIPT

}  // namespace vyre::embedded
