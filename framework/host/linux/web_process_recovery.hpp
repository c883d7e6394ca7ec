#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orv::host::linux_gtk {

// When the webview's web process ends unexpectedly the view loads
// `start_uri` again in a new one; after three such ends within a minute it
// shows a page of the host's own that says the view stopped and how to
// reload it, rather than loading again and again.
void install_web_process_recovery(WebKitWebView* view, std::string start_uri);

} // namespace orv::host::linux_gtk
