#include <gio/gio.h>

#include "shell/plugins.h"
#include "shell/url.h"

namespace vyre::shell {

bool OpenerPlugin::may_open(std::string_view text) {
    auto url = Url::parse(text);
    if (!url) return false;
    const std::string& s = url->scheme();
    return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

Result<void> OpenerPlugin::open_url(std::string_view url) {
    if (!may_open(url)) return fail("Not allowed to open this address");
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error)) {
        std::string message = error->message;
        g_error_free(error);
        return fail(message);
    }
    return {};
}

}  // namespace vyre::shell
