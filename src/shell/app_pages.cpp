#include "shell/app_pages.h"

namespace vyre::shell {

std::string app_page_address(std::string_view page_path) {
    return std::string(kLocalScheme) + "://" + std::string(kLocalHost) + "/" + std::string(page_path);
}

std::optional<std::string_view> app_request_path(std::string_view address) {
    const std::string origin = std::string(kLocalScheme) + "://" + std::string(kLocalHost);
    if (!address.starts_with(origin)) return std::nullopt;
    std::string_view rest = address.substr(origin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;
    return rest.substr(0, rest.find_first_of("?#"));
}

}  // namespace vyre::shell
