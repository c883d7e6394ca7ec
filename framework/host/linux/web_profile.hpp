#pragma once

#include <webkit2/webkit2.h>

namespace orv::host::linux_gtk {

// A web context whose cookies and storage persist across runs in a folder of
// the shell's own under the user's data home ($XDG_DATA_HOME or
// ~/.local/share, then orvinel-desktop/webview), apart from the store.
WebKitWebContext* new_persistent_web_context();

} // namespace orv::host::linux_gtk
