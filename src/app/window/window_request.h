// What a caller asks of the window builder.
#pragma once

#include <optional>
#include <string>

namespace vyre::window {

// A page-opened popup's requested size and position.
struct NewWindowFeatures {
    std::optional<double> width, height, x, y;
};

struct WindowRequest {
    std::string start_url = "about:blank";
    std::optional<NewWindowFeatures> features;
    std::string label;
    bool visible = false;
    // A popup: the window whose page opened it, and the address it asked for.
    std::optional<std::string> opener;
    std::string requested_url;
};

}  // namespace vyre::window
