// The page scripts compiled into the program, one per entry of
// scripts/page_scripts.def, named after its file.
#pragma once

#include <string_view>

namespace vyre::embedded {

#define VYRE_PAGE_SCRIPT(id, file, ...) std::string_view script_##file();
#include "app/window/scripts/page_scripts.def"
#undef VYRE_PAGE_SCRIPT

}  // namespace vyre::embedded
