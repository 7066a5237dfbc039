// The program's own pages: its app scheme with the host "localhost",
// answered from an asset source, or "not found".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/asking_origin.h"
#include "shell/capability.h"

namespace vyre::shell {

inline constexpr std::string_view kLocalHost = "localhost";

struct Asset {
    std::string bytes;
    std::string mime_type;
};

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // What a request path (as the address has it, still percent-encoded)
    // names; none for "not found". Called on worker threads, so it holds
    // nothing that changes.
    virtual std::optional<Asset> get(std::string_view request_path) const = 0;
};

// The address of a page path on the app origin: "vyre://localhost/" + path.
std::string app_page_address(std::string_view page_path);

// The request path an address of the app origin asks for; none for an
// address of another scheme, host or port.
std::optional<std::string_view> app_request_path(std::string_view address);

// The app origin's own address text, "vyre://localhost".
std::string app_origin();

// Whether a request of the app origin may be answered. Only the program's
// own windows get its pages: their main document (`view_document`), and
// whatever a document of the app origin asks for; a web page's frames and
// subresources, and every other view, get "not found".
bool may_serve_app_page(bool in_program_window, bool view_document, const SchemeAsk& ask);

}  // namespace vyre::shell
