#pragma once

// The window host's end of the command bridge: the relay script for the
// webview's content manager, the calls that the web process's bridge
// extension sends, the pushes back to the page, and where the extension is.
// The wire is described in bridge_wire.hpp.

#include "framework/ipc/bridge.hpp"
#include "framework/ipc/document_registry.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

namespace orv::host::linux_gtk {

struct BridgeEndpoint {
    const ipc::Bridge* bridge { nullptr };
    std::string window_label;
    std::string webview_label;
    std::unique_ptr<ipc::DocumentRegistry> documents; // made by install_extension_bridge
};

// Adds the relay, in the bridge's script world `world` of the top frame.
void install_relay(WebKitUserContentManager* manager, const std::string& world);

// Answers the calls of this webview's pages and follows its documents;
// `endpoint` must outlive the webview.
void install_extension_bridge(WebKitWebView* view, BridgeEndpoint& endpoint);

// The folder that holds the bridge extension: beside the executable (a
// build tree), else the installed library folder relative to it.
struct ExtensionSearch {
    std::optional<std::string> folder;
    std::string looked_in; // the places tried, for the report when none holds it
};
ExtensionSearch find_bridge_extension(const std::string& file_name);

// Empty when the extension `file_name` in `folder` can be loaded, else why not.
std::string bridge_extension_load_error(const std::string& folder, const std::string& file_name);

} // namespace orv::host::linux_gtk
