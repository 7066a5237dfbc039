#include "shell/outside_navigations.h"

namespace vyre::shell {

void OutsideAddresses::note(std::string_view url, Clock::time_point now) {
    std::size_t key = std::hash<std::string_view>{}(url);
    if (noted_.size() >= kLimit && !noted_.contains(key)) {
        overflowed_ = now;
        return;
    }
    noted_[key] = now;
}

OutsideAddresses::Noted OutsideAddresses::take(std::string_view url) {
    if (noted_.erase(std::hash<std::string_view>{}(url))) return Noted::Yes;
    return overflowed_ ? Noted::Unknown : Noted::No;
}

void OutsideAddresses::forget_older(Clock::time_point now) {
    std::erase_if(noted_, [now](const auto& entry) { return now - entry.second >= kAge; });
    if (overflowed_ && now - *overflowed_ >= kAge) overflowed_.reset();
}

namespace {

struct Guard {
    Window* window;
    std::function<bool(const NavigationFacts&)> opens_outside;
    std::function<void(Window&, const std::string&)> open_outside;
    OutsideAddresses held;
    std::string shown;  // the main frame's last committed address
};

NavigationKind kind_of(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationKind::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationKind::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationKind::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationKind::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationKind::FormResubmitted;
        default: return NavigationKind::Other;
    }
}

std::string uri_of(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

std::string referrer_of(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
    const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    return referrer ? referrer : "";
}

// Whether the main frame's load of `url` is one to keep off the window.
bool held_back(Guard& g, const std::string& url, WebKitURIRequest* request) {
    switch (g.held.take(url)) {
        case OutsideAddresses::Noted::Yes: return true;
        case OutsideAddresses::Noted::No: return false;
        case OutsideAddresses::Noted::Unknown: break;
    }
    // What asked is lost: judged as the page's own asking, which keeps the
    // window on its page rather than let a foreign one in.
    return g.opens_outside(NavigationFacts{url, NavigationKind::Other, true, referrer_of(request), g.shown});
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* g = static_cast<Guard*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        NavigationFacts facts{uri_of(request), kind_of(webkit_navigation_action_get_navigation_type(action)),
                              webkit_navigation_action_is_user_gesture(action) != FALSE, referrer_of(request),
                              g->shown};
        if (!g->opens_outside(facts)) return FALSE;
        auto now = OutsideAddresses::Clock::now();
        if (!webkit_web_view_is_loading(view)) g->held.forget_older(now);
        g->held.note(facts.url, now);
        return FALSE;  // it may be a frame's own: judged at the response
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const std::string url = uri_of(request);
    if (!held_back(*g, url, request)) return FALSE;
    // Dropped before it commits: the page the window shows stays as it is.
    webkit_policy_decision_ignore(decision);
    g->open_outside(*g->window, url);
    return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* g = static_cast<Guard*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    g->shown = uri ? uri : "";
    // The main frame's one load under way is the one that has just shown
    // its page. (Not when a load starts: the page's beforeunload dialog may
    // have held it back for as long as the user took.)
    g->held.forget_older(OutsideAddresses::Clock::now());
}

// A held address whose server does not answer: the address still opens
// outside, as a click on a link to it would, and the window keeps its page
// rather than show the engine's error page in its place.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
    auto* g = static_cast<Guard*>(data);
    if (event == WEBKIT_LOAD_COMMITTED || !uri) return FALSE;
    // Dropped at its response, or stopped for another load: nothing to show.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR)
        return FALSE;
    if (!held_back(*g, uri, nullptr)) return FALSE;
    g->open_outside(*g->window, uri);
    return TRUE;
}

}  // namespace

void keep_main_frame_off_outside(Window& window, WebKitWebView* view,
                                 std::function<bool(const NavigationFacts&)> opens_outside,
                                 std::function<void(Window&, const std::string&)> open_outside) {
    auto* guard = new Guard{&window, std::move(opens_outside), std::move(open_outside), {}, {}};
    g_object_set_data_full(G_OBJECT(view), "vyre-outside-navigations", guard,
                           [](gpointer d) { delete static_cast<Guard*>(d); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), guard);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), guard);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), guard);
}

}  // namespace vyre::shell
