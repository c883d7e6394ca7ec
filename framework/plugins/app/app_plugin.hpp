#pragma once

#include "framework/ipc/plugin_router.hpp"

#include <string>

namespace orv::plugins {

// What the plugin "app" tells a page, filled in by the application from its
// configuration.
struct AppInfo {
    std::string version;
    std::string name;
    std::string identifier;
    std::string framework_version; // this framework's own version text
};

// The plugin "app": version, name, identifier and toolkit_version → their
// texts from `info`; bundle_type → null (the shell is not installed from a
// bundle); supports_multiple_windows → true. register_listener and
// remove_listener are not commands of this plugin. Arguments are ignored.
void register_app_plugin(ipc::PluginRouter& router, AppInfo info);

} // namespace orv::plugins
