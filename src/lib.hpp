#pragma once

#include "framework/app/config_tables.hpp"

namespace orv {

// The program's main routine: runs the shell.
void shell_main();

// Start-up: the builder with the store's command handler, the manifest built
// on a thread of its own, then the event loop. Never returns: the process
// ends with the loop's exit code, or with 101 when start-up fails.
[[noreturn]] void run();

// The same start-up with the manifest built over `config` instead of the
// generated configuration.
[[noreturn]] void run_with(const app::ConfigTables& config);

} // namespace orv
