// The program's part in every web process: where its module is, and which
// window each page belongs to.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"

namespace vyre::shell {

// The folder of the web-process extension, beside the program (built and
// installed trees alike), once it is known to load. Without it pages would
// have no channel that says who they are, so its absence is fatal.
Result<std::filesystem::path> find_page_extension();

// The window label and page configuration of every page native code made.
class PageIdentities {
public:
    void name(std::uint64_t page, std::string label, std::string page_config);
    void forget(const std::string& label);
    // What a new web process is told: the configuration of a page not named
    // yet, the frame rules and every named page. Floating.
    GVariant* startup(const std::string& unnamed_page_config, const std::string& frame_rules) const;
    // Names `page` to the web process of `through`, which may be the page's
    // own view or one that shares its process.
    void tell(WebKitWebView* through, std::uint64_t page) const;

private:
    struct Entry {
        std::string label;
        std::string page_config;
    };
    std::map<std::uint64_t, Entry> pages_;
};

}  // namespace vyre::shell
