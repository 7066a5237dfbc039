// Which page scripts a window gets, in which order and in which frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/config.h"
#include "shell/window.h"

namespace vyre::window {

// The page object first, then the scripts the program carries, then what the
// plan writes itself.
enum class PageScript {
    PageConfig,
#define VYRE_PAGE_SCRIPT(id, file, ...) id,
#include "app/window/scripts/page_scripts.def"
#undef VYRE_PAGE_SCRIPT
    LegacyApiAliasPlain,
    LegacyApiAliasLocal,
    UserScript,
};

struct PlannedScript {
    PageScript script;
    shell::Frames frames;
    bool operator==(const PlannedScript&) const = default;
};

// The name of the shell's own global API object; pages never get it, but a
// user script that names it gets the native handle under that name.
inline constexpr std::string_view kShellGlobalApiName = "__VYRE_SHELL__";

std::vector<PlannedScript> plan_page_scripts(const config::WindowConfig& window,
                                             const std::optional<std::string>& user_script);

std::string_view script_name(PageScript script);

// The source text of a planned script (the user's script is the builder's;
// it comes in as an argument). The page object is no script of its own: the
// web process sets it with the page's identity.
std::string script_source(PageScript script, std::string_view user_script);

}  // namespace vyre::window
