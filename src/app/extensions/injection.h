// What an extension asks to run or style in a tab, read from the arguments
// of tabs.executeScript/insertCSS/removeCSS and of scripting's calls of the
// same names. Plain data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace vyre::extensions {

struct Injection {
    bool style = false;   // CSS, else script
    bool remove = false;  // removeCSS
    bool targeted = false;        // scripting's form: a target, results as {frameId, result}
    std::optional<int> tab_id;    // none: the active tab
    bool all_frames = false;
    std::string code;                // script or CSS text
    std::vector<std::string> files;  // in the extension's folder, in order
    std::string func;                // a function's source, called with `args`
    nlohmann::json args = nlohmann::json::array();
    bool main_world = false;  // the page's own world, not the extension's
    bool user_origin = false;  // CSS cascading as the user's
};

// `api` is one of the six calls; `args` what the script side sent: {tabId,
// details} for tabs', {injection} for scripting's. Errors are worded as
// browsers word them.
Result<Injection> read_injection(std::string_view api, const nlohmann::json& args);

}  // namespace vyre::extensions
