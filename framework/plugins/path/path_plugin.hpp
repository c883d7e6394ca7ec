#pragma once

#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/path/base_directory.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orv::plugins {

struct PathPluginDeps {
    DirectoryLookup directories;
    // The process's working directory as an absolute path text, or nothing
    // when it cannot be told.
    std::function<std::optional<std::string>()> working_dir;
};

// What the shell gives the path plugin: the system's folders, the
// application's identifier, the process's working directory.
[[nodiscard]] PathPluginDeps system_path_deps(std::string identifier);

// The plugin "path": resolve_directory {directory, path?} → an absolute path
// (path relative only, joined to it); resolve {paths} → an absolute path;
// normalize {path}, join {paths}, dirname {path}, extname {path},
// basename {path, ext?} → text; is_absolute {path} → boolean. Text
// operations by the rules of path_text.hpp; only resolve_directory and
// resolve ask the system anything, and nothing is created.
void register_path_plugin(ipc::PluginRouter& router, PathPluginDeps deps);

} // namespace orv::plugins
