#include "framework/host/linux/navigation_policy.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace orv::host::linux_gtk {
namespace {

constexpr const char* STATE_KEY = "orv-navigation-policy";
// What load_html_as_host loads: a document without a URL of its own.
constexpr const char* HOST_PAGE_URI = "about:blank";

struct NavigationRules {
    std::string own_origin;
    std::function<std::optional<std::string>(std::string_view url)> document_origin;
    std::function<bool(std::string_view url)> top_level_allowed;
};

NavigationRules rules_of(const HostSetup& setup, const std::string& window_label)
{
    NavigationRules rules;
    rules.own_origin = setup.own_origin;
    rules.document_origin = [&setup](std::string_view url) {
        return setup.document_origin ? setup.document_origin(url) : std::nullopt;
    };
    rules.top_level_allowed = [&setup, window_label](std::string_view url) {
        return setup.top_level_allowed && setup.top_level_allowed(window_label, url);
    };
    return rules;
}

// A navigation is decided in two steps. When it starts WebKit tells who may
// have asked (the Referer of the request, the user's activation) but not
// which frame it is for; when its response arrives it tells whether it is
// the top-level document, and of which URL. What the first step learns is
// kept by URL until the second.
struct NavigationState {
    NavigationRules rules;
    std::optional<std::string> committed_origin; // of the top-level document
    std::multiset<std::string> host_loads; // asked for, not started yet
    std::multiset<std::string> host_navigations; // started, response pending
    std::multiset<std::string> unactivated; // asked for by another origin, no activation
};

NavigationState& state_of(WebKitWebView* view)
{
    return *static_cast<NavigationState*>(g_object_get_data(G_OBJECT(view), STATE_KEY));
}

bool take(std::multiset<std::string>& set, const std::string& uri)
{
    auto found = set.find(uri);
    if (found == set.end())
        return false;
    set.erase(found);
    return true;
}

std::optional<std::string> requester_origin(NavigationState& state, WebKitURIRequest* request)
{
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    if (!referer)
        return std::nullopt;
    return state.rules.document_origin(referer);
}

// Whether the navigation may move the top-level document, should it turn
// out to be for it: the user asked for it, it revisits what the window
// showed, or a document of the top-level document's own origin asked for it.
// The start page sends the window on by script and gives no Referer.
bool activated_or_same_origin(NavigationState& state, WebKitNavigationAction* action)
{
    if (webkit_navigation_action_is_user_gesture(action))
        return true;
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return true;
    default:
        break;
    }
    if (!state.committed_origin)
        return false;
    if (*state.committed_origin == state.rules.own_origin)
        return true;
    auto requester = requester_origin(state, webkit_navigation_action_get_request(action));
    return requester && *requester == *state.committed_origin;
}

gboolean decide_navigation(WebKitWebView* view, WebKitNavigationPolicyDecision* decision)
{
    NavigationState& state = state_of(view);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri)
        return FALSE;
    // The shell never loads local files: a file dropped onto the window
    // would otherwise replace the page.
    if (g_ascii_strncasecmp(uri, "file:", 5) == 0) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    std::string key(uri);
    if (!webkit_navigation_action_is_redirect(action) && take(state.host_loads, key)) {
        state.host_navigations.insert(std::move(key));
        return FALSE;
    }
    if (!activated_or_same_origin(state, action))
        state.unactivated.insert(std::move(key));
    return FALSE;
}

gboolean refuse(WebKitPolicyDecision* decision, const char* why, const char* uri)
{
    g_warning("navigation of the window to %s refused: %s", uri, why);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean decide_response(WebKitWebView* view, WebKitResponsePolicyDecision* decision)
{
    NavigationState& state = state_of(view);
    const gchar* requested = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    std::string key(requested ? requested : "");
    bool unactivated = take(state.unactivated, key);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision))
        return FALSE;
    if (take(state.host_navigations, key))
        return FALSE;
    auto* policy = WEBKIT_POLICY_DECISION(decision);
    if (unactivated)
        return refuse(policy, "a document of another origin asked for it without the user's activation", key.c_str());
    // After redirects the response is of another URL than the request.
    const gchar* final_uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(decision));
    std::string target(final_uri ? final_uri : key);
    if (!state.rules.top_level_allowed(target))
        return refuse(policy, "the window may not show a page of that origin", target.c_str());
    return FALSE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    try {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
            return decide_navigation(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return decide_response(view, WEBKIT_RESPONSE_POLICY_DECISION(decision));
        return FALSE;
    } catch (...) {
        // Out of memory while deciding: refuse rather than let it through.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    try {
        NavigationState& state = state_of(view);
        const gchar* uri = webkit_web_view_get_uri(view);
        state.committed_origin = uri ? state.rules.document_origin(uri) : std::nullopt;
    } catch (...) {
    }
}

// A refused navigation is no failure of the page: nothing is shown for it.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer)
{
    return g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
        ? TRUE
        : FALSE;
}

} // namespace

void install_navigation_policy(WebKitWebView* view, const HostSetup& setup, const std::string& window_label)
{
    auto* state = new NavigationState { rules_of(setup, window_label), std::nullopt, {}, {}, {} };
    g_object_set_data_full(G_OBJECT(view), STATE_KEY, state,
        [](gpointer data) { delete static_cast<NavigationState*>(data); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

void load_uri_as_host(WebKitWebView* view, const std::string& uri)
{
    state_of(view).host_loads.insert(uri);
    webkit_web_view_load_uri(view, uri.c_str());
}

void load_html_as_host(WebKitWebView* view, const char* html)
{
    state_of(view).host_loads.insert(HOST_PAGE_URI);
    webkit_web_view_load_html(view, html, nullptr);
}

} // namespace orv::host::linux_gtk
