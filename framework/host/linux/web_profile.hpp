#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orv::host::linux_gtk {

// A web context whose cookies and storage persist across runs in
// FOLDER/webview under the user's data home, the same data home the store
// uses, with its cache in FOLDER/webview under the cache home. When the
// system gives no data home, nothing persists: the context is ephemeral.
WebKitWebContext* new_persistent_web_context(const std::string& folder);

} // namespace orv::host::linux_gtk
