#pragma once

#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/channel/channel_hub.hpp"
#include "framework/plugins/menu/menu_display.hpp"
#include "framework/plugins/resources/resource_table.hpp"

#include <memory>
#include <string>

namespace orv::plugins {

struct MenuPluginDeps {
    std::shared_ptr<WebviewResources> resources;
    std::shared_ptr<ChannelHub> channels;
    std::shared_ptr<MenuDisplay> display;
    std::string app_name; // the title of the default menu's application submenu
};

// The plugin "menu": menus and their items as resources of the calling
// webview, drawn by `display`; an item's handler channel receives the item's
// id each time it is activated. docs/plugins.md holds the commands' contract.
void register_menu_plugin(ipc::PluginRouter& router, MenuPluginDeps deps);

} // namespace orv::plugins
