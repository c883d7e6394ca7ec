#pragma once

#include "platform/path.hpp"

#include <optional>

namespace orv::platform {

// The current user's roaming application data folder, or nothing when the
// system gives none. Linux: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share when $HOME is an absolute path. Windows: the known
// folder FOLDERID_RoamingAppData. The lookup never creates the folder.
[[nodiscard]] std::optional<NativePath> roaming_app_data_dir();

} // namespace orv::platform
