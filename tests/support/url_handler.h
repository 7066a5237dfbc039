// A stand-in for the desktop's handlers of addresses (the browser, the mail
// program, the dialler): registered the way the desktop does it, it notes
// every address it is given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/session.h"

namespace vyre::test {

class UrlHandler {
public:
    UrlHandler(const Session& session, const std::vector<std::string>& schemes);
    // What the handler got, in order.
    std::vector<std::string> got() const;

private:
    std::filesystem::path log_;
};

}  // namespace vyre::test
