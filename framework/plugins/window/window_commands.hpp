#pragma once

// The commands of the core plugins `window` and `webview`, answered from the
// host's live windows. Every command takes an optional `label` (a window's,
// or for `webview` a webview's); without it the command is about the window
// or webview that made the call.

#include "framework/host/window_control.hpp"
#include "framework/ipc/plugin_router.hpp"

#include <map>
#include <string>

namespace orv::plugins {

using CommandTable = std::map<std::string, ipc::PluginCommand, std::less<>>;

// `windows` must outlive the tables.
CommandTable window_commands(const host::WindowDirectory& windows);
CommandTable webview_commands(const host::WindowDirectory& windows);

} // namespace orv::plugins
