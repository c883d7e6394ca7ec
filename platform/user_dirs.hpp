#pragma once

#include "platform/path.hpp"

#include <optional>

namespace orv::platform {

// The current user's folders, as the system names them.
enum class UserDir {
    Audio,
    Cache,
    Config,
    Data,
    LocalData,
    Desktop,
    Document,
    Download,
    Executable, // the folder that holds the running program
    Font,
    Home,
    Picture,
    Public,
    Resource, // the folder the program's resources are found in
    Runtime,
    Temp,
    Template,
    Video,
};

// The folder on this machine, or nothing when it has none (a user directory
// that is not set, no runtime directory). Looks only: nothing is created.
// Linux: the XDG base directories and user directories as GLib reads them
// (its values are read once per process); Runtime is $XDG_RUNTIME_DIR when
// it is absolute; Executable and Resource the folder of /proc/self/exe; Font
// the user's data directory's "fonts".
[[nodiscard]] std::optional<NativePath> user_dir(UserDir which);

} // namespace orv::platform
