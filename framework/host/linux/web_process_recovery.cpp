#include "framework/host/linux/web_process_recovery.hpp"

#include "framework/host/linux/navigation_policy.hpp"

#include <deque>
#include <utility>

namespace orv::host::linux_gtk {
namespace {

constexpr const char* STATE_KEY = "orv-web-process-recovery";
constexpr gint64 WINDOW_US = 60 * G_USEC_PER_SEC;
constexpr std::size_t ENDS_BEFORE_GIVING_UP = 3;

// Its Reload link goes to the application's start page, as the window did
// when it opened.
constexpr const char* STOPPED_PAGE_HEAD = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="UTF-8"><title>The view stopped</title>
<style>body{font-family:system-ui,sans-serif;margin:3rem;color:#0c1222}h1{color:#0d9488;font-size:1.6rem}</style>
</head><body>
<h1>The view stopped</h1>
<p>Its web content ended unexpectedly three times within a minute, so it is not started again by itself.</p>
<p>To reload it, click <a id="reload" href=")";
constexpr const char* STOPPED_PAGE_TAIL = R"(">Reload</a>, or close Orvinel and open it again.</p>
</body></html>
)";

struct RecoveryState {
    std::string start_uri;
    std::deque<gint64> recent_ends; // monotonic times within the last minute
};

std::string stopped_page(const std::string& start_uri)
{
    std::string page(STOPPED_PAGE_HEAD);
    for (char c : start_uri) {
        if (c == '"')
            page += "&quot;";
        else if (c == '&')
            page += "&amp;";
        else if (c == '<')
            page += "&lt;";
        else
            page += c;
    }
    return page + STOPPED_PAGE_TAIL;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data)
{
    // Ended on the host's own request: nothing to mend.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    auto& state = *static_cast<RecoveryState*>(data);
    try {
        gint64 now = g_get_monotonic_time();
        while (!state.recent_ends.empty() && now - state.recent_ends.front() > WINDOW_US)
            state.recent_ends.pop_front();
        state.recent_ends.push_back(now);
        if (state.recent_ends.size() >= ENDS_BEFORE_GIVING_UP) {
            g_warning("the web process ended unexpectedly %zu times within a minute; the view stopped",
                state.recent_ends.size());
            load_html_as_host(view, stopped_page(state.start_uri).c_str());
            return;
        }
        g_warning("the web process ended unexpectedly; loading the start page again");
        load_uri_as_host(view, state.start_uri);
    } catch (...) {
    }
}

} // namespace

void install_web_process_recovery(WebKitWebView* view, std::string start_uri)
{
    auto* state = new RecoveryState { std::move(start_uri), {} };
    g_object_set_data_full(G_OBJECT(view), STATE_KEY, state,
        [](gpointer data) { delete static_cast<RecoveryState*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), state);
}

} // namespace orv::host::linux_gtk
