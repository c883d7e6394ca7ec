#pragma once

#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/resources/resource_table.hpp"

#include <memory>

namespace orv::plugins {

// The plugin "resources": close {rid} → null, dropping the resource from the
// calling webview's table; an unknown id is an error naming it.
void register_resources_plugin(ipc::PluginRouter& router, std::shared_ptr<WebviewResources> resources);

} // namespace orv::plugins
