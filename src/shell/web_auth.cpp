#include "shell/web_auth.h"

#include <utility>
#include <vector>

#include "base/url.h"
#include "shell/native.h"

namespace vyre::shell {

struct AuthReply::State {
    WebKitAuthenticationRequest* request = nullptr;  // none once answered
    std::function<void()> gone;

    void take(const std::function<void(WebKitAuthenticationRequest*)>& answer) {
        if (!request) return;
        WebKitAuthenticationRequest* r = std::exchange(request, nullptr);
        gone = nullptr;
        answer(r);
        g_object_unref(r);
    }
    ~State() { take(webkit_authentication_request_cancel); }
};

void AuthReply::sign_in(const std::string& user, const std::string& password) const {
    state_->take([&](WebKitAuthenticationRequest* r) {
        WebKitCredential* credential =
            webkit_credential_new(user.c_str(), password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(r, credential);
        webkit_credential_free(credential);
    });
}

void AuthReply::cancel() const { state_->take(webkit_authentication_request_cancel); }

void AuthReply::when_dropped(std::function<void()> gone) const {
    if (state_->request) state_->gone = std::move(gone);
}

namespace {

using ReplyState = AuthReply::State;

struct Hooks {
    WebAuthHooks hooks;
    // Certificates accepted already, each for its host: one failing again is
    // not accepted twice, so a page cannot reload without end.
    std::vector<std::pair<std::string, GTlsCertificate*>> accepted;
    ~Hooks() {
        for (auto& [host, certificate] : accepted) g_object_unref(certificate);
    }
};

AuthChallenge challenge_of(WebKitAuthenticationRequest* r) {
    AuthChallenge c;
    if (const char* host = webkit_authentication_request_get_host(r)) c.host = host;
    if (const char* realm = webkit_authentication_request_get_realm(r)) c.realm = realm;
    c.retry = webkit_authentication_request_is_retry(r);
    c.for_proxy = webkit_authentication_request_is_for_proxy(r);
    if (webkit_authentication_request_get_scheme(r) == WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC)
        c.scheme = AuthScheme::Basic;
    return c;
}

gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* r, gpointer data) {
    auto* h = static_cast<Hooks*>(data);
    if (!h->hooks.on_challenge) return FALSE;
    auto state = std::make_shared<ReplyState>();
    state->request = WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(r));
    g_signal_connect_data(
        r, "cancelled", G_CALLBACK(+[](WebKitAuthenticationRequest*, gpointer d) {
            auto s = static_cast<std::weak_ptr<ReplyState>*>(d)->lock();
            if (!s || !s->request) return;
            // The engine answered it: nothing more goes to it.
            g_object_unref(std::exchange(s->request, nullptr));
            if (auto gone = std::exchange(s->gone, nullptr)) gone();
        }),
        new std::weak_ptr<ReplyState>(state),
        +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<ReplyState>*>(d); }, GConnectFlags(0));
    if (h->hooks.on_challenge(challenge_of(r), AuthReply(state))) return TRUE;
    // Not taken: the engine's own handling, with the request untouched.
    g_object_unref(std::exchange(state->request, nullptr));
    return FALSE;
}

gboolean on_tls_errors(WebKitWebView* view, const char* failing_uri, GTlsCertificate* certificate,
                       GTlsCertificateFlags, gpointer data) {
    auto* h = static_cast<Hooks*>(data);
    auto url = failing_uri ? Url::parse(failing_uri) : std::nullopt;
    if (!url || url->host().empty() || !certificate || !h->hooks.trust_certificate) return FALSE;
    for (auto& [host, accepted] : h->accepted)
        if (host == url->host() && g_tls_certificate_is_same(accepted, certificate)) return FALSE;
    if (!h->hooks.trust_certificate(url->host())) return FALSE;
    h->accepted.emplace_back(url->host(), G_TLS_CERTIFICATE(g_object_ref(certificate)));
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate,
                                                      url->host().c_str());
    webkit_web_view_load_uri(view, failing_uri);
    return TRUE;
}

}  // namespace

void set_web_auth(Window& window, WebAuthHooks hooks) {
    WebKitWebView* view = native_view(window);
    if (auto* old = static_cast<Hooks*>(g_object_get_data(G_OBJECT(view), "vyre-web-auth"))) {
        old->hooks = std::move(hooks);
        return;
    }
    auto* h = new Hooks{std::move(hooks), {}};
    // The hooks live as long as the web view.
    g_object_set_data_full(G_OBJECT(view), "vyre-web-auth", h, +[](gpointer d) { delete static_cast<Hooks*>(d); });
    g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), h);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), h);
}

}  // namespace vyre::shell
