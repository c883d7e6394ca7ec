#pragma once

// The framework's own command through which a page answers a close request
// of its window: `{ requestId: string, goOn: boolean }` → null. It settles
// that one request of the caller's window (closing the window when `goOn`)
// and is an error for any id that is not pending there.

#include "framework/host/close_guard.hpp"
#include "framework/plugins/window/window_commands.hpp"

namespace orv::plugins {

// The plugin's name and its table; `guard` must outlive the table.
std::string close_answer_plugin_name();
CommandTable close_answer_commands(host::CloseGuard& guard);

} // namespace orv::plugins
