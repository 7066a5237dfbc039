/*
 * Drops a response meant for a frame when the engine would save it rather than show it, unless it
 * shares the page's origin or follows recent input. Input handlers write a time into a record kept
 * per view, and the policy handler reads it when a response arrives. Returning FALSE there leaves
 * the decision to other handlers and the engine's default, while TRUE, after ignoring the
 * response, settles it.
 */
#include "shell/frame_downloads.h"

#include <string>

#include "base/log.h"
#include "base/url.h"

namespace vyre::shell {
namespace {

// When the user last clicked or typed in the view. The engine tells the
// policy no frame and no gesture for a frame's response, so a recent input
// stands for the activation a click gives.
struct Asked {
    // Zero means no input yet, which the policy handler tests before doing arithmetic with it.
    gint64 last_input = 0;
};

// In the unit of g_get_monotonic_time. After input at 10 s, a response at 14.9 s still passes and
// one at 15 s does not.
constexpr gint64 kActivationMicroseconds = 5 * G_USEC_PER_SEC;

// Only notes the time; FALSE lets the event travel on to the page.
gboolean on_input(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<Asked*>(data)->last_input = g_get_monotonic_time();
    return FALSE;
}

std::string uri_of(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

// An address that does not parse matches nothing, so it counts as another site's.
bool same_origin(const std::string& a, const std::string& b) {
    auto x = Url::parse(a), y = Url::parse(b);
    return x && y && x->same_origin(*y);
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* asked = static_cast<Asked*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    // Only what the engine would save instead of showing.
    WebKitURIResponse* r = webkit_response_policy_decision_get_response(response);
    bool attachment = false;
    if (SoupMessageHeaders* headers = r ? webkit_uri_response_get_http_headers(r) : nullptr) {
        const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
        attachment = disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
    }
    // An attachment is saved even when its type could be shown, so either sign is enough to go on.
    if (!attachment && webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
    const std::string address = uri_of(webkit_response_policy_decision_get_request(response));
    const char* page = webkit_web_view_get_uri(view);
    if (page && same_origin(address, page)) return FALSE;
    if (asked->last_input && g_get_monotonic_time() - asked->last_input < kActivationMicroseconds) return FALSE;
    auto from = Url::parse(address);
    log("Refused a download that a frame of " + (from ? from->origin() : std::string("another site")) +
        " started without a click");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void refuse_unasked_frame_downloads(WebKitWebView* view) {
    auto* asked = new Asked;
    // The view owns the record, which goes with it. Call this once per view: setting the same key
    // again would free the record that the first handlers still use.
    g_object_set_data_full(G_OBJECT(view), "vyre-frame-downloads", asked,
                           [](gpointer d) { delete static_cast<Asked*>(d); });
    for (const char* signal : {"button-press-event", "key-press-event", "touch-event"})
        g_signal_connect(view, signal, G_CALLBACK(on_input), asked);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), asked);
}

}  // namespace vyre::shell
