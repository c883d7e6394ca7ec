#pragma once

// The shipping start-up with commands of a test's or benchmark's own granted
// beside the shop's, for the shells that the end-to-end tests and the bridge
// benchmarks run. The shipping program grants none of them.

#include "framework/app/app.hpp"

#include <span>

namespace orv::support {

// Builds the shipping manifest, grants `commands` as local_data_dir is
// granted, and runs the application that `builder` makes of it.
void run_with_commands(app::AppBuilder&& builder, std::span<const char* const> commands);

} // namespace orv::support
