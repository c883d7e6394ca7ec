#pragma once

#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/channel/channel_hub.hpp"

#include <memory>
#include <string>

namespace orv::plugins {

// The plugin of the channel-data fetch command (acl::CHANNEL_FETCH_COMMAND,
// which the access check never refuses): fetch {id} → the parked message,
// taken from `hub`; only ids parked for the calling document.
void register_channel_plugin(ipc::PluginRouter& router, std::shared_ptr<ChannelHub> hub);

// The plugin's name, the part of the fetch command between "plugin:" and "|".
[[nodiscard]] std::string channel_plugin_name();

} // namespace orv::plugins
