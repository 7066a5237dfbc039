// The cookies a window's web view holds, read from and written to its own
// store (so an incognito window's stay its own).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vyre::shell {

class Window;

struct Cookie {
    std::string name, value;
    std::optional<std::string> domain, path;
    bool secure = false;
    bool http_only = false;
    // "no_restriction" (also what a cookie that names none gets), "lax" or "strict".
    std::string same_site = "no_restriction";
    std::optional<std::int64_t> expires;  // seconds since the epoch; none for a session cookie
};

// None when the store cannot be read. Main thread; `done` runs there too.
using CookiesFn = std::function<void(std::optional<std::vector<Cookie>>)>;

// The cookies the web view would send to `url`, in the store's order.
void cookies_for_url(Window& window, const std::string& url, CookiesFn done);
// Every cookie of the web view's store.
void all_cookies(Window& window, CookiesFn done);

// False when the store refused it. Main thread; `done` runs there too.
using CookieDoneFn = std::function<void(bool ok)>;
// Adds `cookie` (a domain starting with "." is a domain cookie), in place of
// one of its name, domain and path.
void set_cookie(Window& window, const Cookie& cookie, CookieDoneFn done);
// Deletes `cookie`, as read from the store.
void delete_cookie(Window& window, const Cookie& cookie, CookieDoneFn done);

}  // namespace vyre::shell
