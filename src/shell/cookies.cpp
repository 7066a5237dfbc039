/*
 * Translates between libsoup's cookies and the plain Cookie, and runs the engine's asynchronous
 * cookie calls. Each public function starts one operation with a heap copy of its callback as user
 * data; a completion handler, made from a template for the matching finish function, takes that
 * copy back, reports the result and frees it. Reads go through convert, writes through
 * soup_cookie_of.
 */
#include "shell/cookies.h"

#include <libsoup/soup.h>

#include <memory>

#include "shell/native.h"

namespace vyre::shell {
namespace {

// Asks the view's own data manager, not the shared context's, as an ephemeral view has a separate
// one. The result is borrowed and must not be released.
WebKitCookieManager* manager_of(Window& window) {
    WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(native_view(window));
    return webkit_website_data_manager_get_cookie_manager(data);
}

// Copies what it needs and leaves the list and its cookies to the caller to free.
std::vector<Cookie> convert(GList* list) {
    std::vector<Cookie> out;
    for (GList* l = list; l; l = l->next) {
        auto* c = static_cast<SoupCookie*>(l->data);
        Cookie cookie;
        cookie.name = soup_cookie_get_name(c);
        cookie.value = soup_cookie_get_value(c);
        if (const char* d = soup_cookie_get_domain(c)) cookie.domain = d;
        if (const char* p = soup_cookie_get_path(c)) cookie.path = p;
        cookie.secure = soup_cookie_get_secure(c);
        cookie.http_only = soup_cookie_get_http_only(c);
        switch (soup_cookie_get_same_site_policy(c)) {
            case SOUP_SAME_SITE_POLICY_NONE: cookie.same_site = "no_restriction"; break;
            case SOUP_SAME_SITE_POLICY_LAX: cookie.same_site = "lax"; break;
            case SOUP_SAME_SITE_POLICY_STRICT: cookie.same_site = "strict"; break;
        }
        // A session cookie has no expiry date here, so `expires` stays unset.
        if (GDateTime* expires = soup_cookie_get_expires(c)) cookie.expires = g_date_time_to_unix(expires);
        out.push_back(std::move(cookie));
    }
    return out;
}

using Finish = GList* (*)(WebKitCookieManager*, GAsyncResult*, GError**);

// The finish function is a template argument, so the one body serves both read calls and user data
// has only the callback to carry.
template <Finish finish>
void on_cookies(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership at once, so the callback is freed on the error path too.
    std::unique_ptr<CookiesFn> done(static_cast<CookiesFn*>(data));
    GError* error = nullptr;
    GList* list = finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
    // A failed read gives nullopt, while an empty store gives a null list and so an empty vector;
    // callers can tell them apart.
    if (error) {
        g_error_free(error);
        return (*done)(std::nullopt);
    }
    auto cookies = convert(list);
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    (*done)(std::move(cookies));
}

SoupCookie* soup_cookie_of(const Cookie& cookie) {
    // The max age of -1 makes a session cookie; a date is set further down only if the cookie has
    // one. A missing path becomes "/".
    SoupCookie* c = soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.value_or("").c_str(),
                                    cookie.path.value_or("/").c_str(), -1);
    soup_cookie_set_secure(c, cookie.secure);
    soup_cookie_set_http_only(c, cookie.http_only);
    // Any text other than "lax" or "strict" ends as the policy NONE.
    if (cookie.same_site == "lax") soup_cookie_set_same_site_policy(c, SOUP_SAME_SITE_POLICY_LAX);
    else if (cookie.same_site == "strict") soup_cookie_set_same_site_policy(c, SOUP_SAME_SITE_POLICY_STRICT);
    else soup_cookie_set_same_site_policy(c, SOUP_SAME_SITE_POLICY_NONE);
    if (cookie.expires) {
        // Seconds since the epoch in UTC: 86400 gives midnight at the start of 2 January 1970. The
        // cookie keeps its own hold on the date, so the local reference is released.
        GDateTime* expires = g_date_time_new_from_unix_utc(*cookie.expires);
        soup_cookie_set_expires(c, expires);
        g_date_time_unref(expires);
    }
    return c;
}

using Change = gboolean (*)(WebKitCookieManager*, GAsyncResult*, GError**);

// The write counterpart of on_cookies: only success or failure reaches the callback, and the
// error's text is dropped.
template <Change finish>
void on_changed(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CookieDoneFn> done(static_cast<CookieDoneFn*>(data));
    GError* error = nullptr;
    bool ok = finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
    g_clear_error(&error);
    (*done)(ok);
}

}  // namespace

void set_cookie(Window& window, const Cookie& cookie, CookieDoneFn done) {
    SoupCookie* c = soup_cookie_of(cookie);
    webkit_cookie_manager_add_cookie(manager_of(window), c, nullptr, on_changed<webkit_cookie_manager_add_cookie_finish>,
                                     new CookieDoneFn(std::move(done)));
    // The engine has taken over the cookie's contents by the time the call returns, so it can be
    // freed before the operation completes.
    soup_cookie_free(c);
}

// Rebuilds the libsoup cookie from the plain one, so its name, domain and path must still be as
// the store gave them for the stored cookie to be found.
void delete_cookie(Window& window, const Cookie& cookie, CookieDoneFn done) {
    SoupCookie* c = soup_cookie_of(cookie);
    webkit_cookie_manager_delete_cookie(manager_of(window), c, nullptr,
                                        on_changed<webkit_cookie_manager_delete_cookie_finish>,
                                        new CookieDoneFn(std::move(done)));
    soup_cookie_free(c);
}

void cookies_for_url(Window& window, const std::string& url, CookiesFn done) {
    webkit_cookie_manager_get_cookies(manager_of(window), url.c_str(), nullptr,
                                      on_cookies<webkit_cookie_manager_get_cookies_finish>,
                                      new CookiesFn(std::move(done)));
}

void all_cookies(Window& window, CookiesFn done) {
    webkit_cookie_manager_get_all_cookies(manager_of(window), nullptr,
                                          on_cookies<webkit_cookie_manager_get_all_cookies_finish>,
                                          new CookiesFn(std::move(done)));
}

}  // namespace vyre::shell
