#pragma once

#include "framework/ipc/bridge.hpp"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace orv::host::linux_gtk {

struct BridgeEndpoint {
    const ipc::Bridge* bridge { nullptr };
    std::string window_label;
    std::string webview_label;
};

// Installs the relay and the message handler on the webview's content
// manager; `endpoint` must outlive it.
void install_script_bridge(WebKitUserContentManager* manager, const BridgeEndpoint& endpoint, const std::string& world);

// Answers the calls that the web process's bridge extension sends for this
// webview; `endpoint` must outlive it.
void install_extension_bridge(WebKitWebView* view, const BridgeEndpoint& endpoint);

// The folder with the bridge extension: beside the executable, else where
// the build put it; nothing when neither holds it (the relay then falls back
// to the script message handler).
std::optional<std::string> bridge_extension_folder(const std::string& file_name);

} // namespace orv::host::linux_gtk
