#pragma once

// The window host: the platform's windows, webviews and event loop. Portable
// code describes what to open; one implementation per platform (linux/: GTK 3
// and WebKitGTK) opens it and feeds the webview's requests back.

#include "base/result.hpp"
#include "framework/app/window_config.hpp"
#include "framework/host/window_control.hpp"
#include "framework/host/window_events.hpp"
#include "framework/ipc/bridge.hpp"
#include "framework/plugins/menu/menu_display.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::host {

// A window to open: its settings as configured, with what the framework
// made of them for this run.
struct WindowOptions {
    app::WindowConfig settings;
    std::string start_url; // absolute
    std::optional<app::Icon> icon;
};

// A response of the application's own origin.
struct OwnOriginResponse {
    int status { 200 };
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HostSetup {
    std::string own_scheme; // served by `serve_own_origin`
    // The webview's data and cache folders under the user's data and cache
    // homes.
    std::string data_folder;
    // The bridge's web-process extension, NAME.so, and its script world.
    std::string bridge_name;
    std::string own_origin; // of the pages under `own_scheme`, as `document_origin` names it
    std::function<OwnOriginResponse(std::string_view url)> serve_own_origin;
    // Scripts run at the start of every top-level document, never in frames,
    // in list order.
    std::vector<std::string> init_scripts;
    std::vector<WindowOptions> windows;
    // Asked when the user closes a window: true when a page script takes the
    // close over, so the window stays. Unset: the window closes.
    std::function<bool(std::string_view window_label)> close_requested;
    // Where the host lists its live windows; must outlive the event loop.
    WindowDirectory* windows_out { nullptr };
    // The windows' own events (window_events.hpp) go out through this.
    WindowEventSink window_event;
    // Told when a window has been destroyed, after its last event.
    std::function<void(std::string_view window_label)> window_destroyed;
    // Draws the page's menus (made by new_menu_display); told of every window.
    std::shared_ptr<plugins::MenuDisplay> menus;
    // Calls over the command bridge; must outlive the event loop.
    const ipc::Bridge* bridge { nullptr };
    // The origin of a document at a URL as calls from it are checked
    // (nothing when opaque), and whether a window's top-level document may
    // come from a URL. Unset: the window shows only what the host loads.
    std::function<std::optional<std::string>(std::string_view url)> document_origin;
    std::function<bool(std::string_view window_label, std::string_view url)> top_level_allowed;
};

// Opens the display. Fails with a description when it cannot be opened.
Result<void> init_toolkit();

// Creates the windows when the loop starts and runs it on the calling (main)
// thread until the last window is gone; gives the loop's exit code. A window
// that cannot be created is reported as Failed to setup app and ends the
// process with 101 from inside the loop.
int run_event_loop(HostSetup setup);

} // namespace orv::host
