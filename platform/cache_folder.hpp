#pragma once

#include "platform/path.hpp"

#include <optional>

namespace orv::platform {

// The current user's folder for caches, or nothing when the system gives
// none: $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache when
// $HOME is one. Never creates it. Only the window host, which runs on Linux
// alone, asks for it: there is no Windows implementation.
[[nodiscard]] std::optional<NativePath> user_cache_dir();

} // namespace orv::platform
