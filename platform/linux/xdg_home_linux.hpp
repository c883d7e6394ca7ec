#pragma once

#include "platform/path.hpp"

#include <optional>

namespace orv::platform::linux_detail {

// A base folder of the XDG rules: $VARIABLE when it is an absolute path,
// else $HOME/UNDER_HOME when $HOME is one; an empty or relative value is
// ignored, as the rules ask. Creates nothing.
[[nodiscard]] std::optional<NativePath> xdg_home(const char* variable, const char* under_home);

} // namespace orv::platform::linux_detail
