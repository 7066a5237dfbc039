/*
 * Builds addresses of the app origin, takes the request path out of them, and decides which
 * requests get a page.
 */
#include "shell/app_pages.h"

namespace vyre::shell {

std::string app_origin() { return std::string(kLocalScheme) + "://" + std::string(kLocalHost); }

std::string app_page_address(std::string_view page_path) { return app_origin() + "/" + std::string(page_path); }

bool may_serve_app_page(bool in_program_window, bool view_document, const SchemeAsk& ask) {
    if (!in_program_window) return false;
    if (view_document) return true;
    return asking_origin(ask) == app_origin();
}

std::optional<std::string_view> app_request_path(std::string_view address) {
    const std::string origin = app_origin();
    if (!address.starts_with(origin)) return std::nullopt;
    std::string_view rest = address.substr(origin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;
    return rest.substr(0, rest.find_first_of("?#"));
}

}  // namespace vyre::shell
