#pragma once

#include "framework/ipc/bridge.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace orv::host::linux_gtk {

struct BridgeEndpoint {
    const ipc::Bridge* bridge { nullptr };
    std::string window_label;
    std::string webview_label;
};

// Installs the relay and the message handler on the webview's content
// manager; `endpoint` must outlive it.
void install_script_bridge(WebKitUserContentManager* manager, const BridgeEndpoint& endpoint);

} // namespace orv::host::linux_gtk
