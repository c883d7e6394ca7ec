#pragma once

// The portable core plugins together, with the state they share: one event
// hub, one channel hub and the webviews' resource tables for the run.

#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/app/app_plugin.hpp"
#include "framework/plugins/channel/channel_hub.hpp"
#include "framework/plugins/event/event_hub.hpp"
#include "framework/plugins/path/path_plugin.hpp"
#include "framework/plugins/resources/resource_table.hpp"

#include <cstdint>
#include <memory>

namespace orv::plugins {

struct PluginState {
    std::shared_ptr<EventHub> events = std::make_shared<EventHub>();
    std::shared_ptr<ChannelHub> channels = std::make_shared<ChannelHub>();
    std::shared_ptr<WebviewResources> resources = std::make_shared<WebviewResources>();

    // The document went away: its listeners, parked channel messages and
    // resources go with it.
    void forget_document(std::uint64_t document_id) const;
};

// Registers app, event, image, path, resources and the channel-data fetch
// plugin on `router`, over `state`.
void register_portable_plugins(ipc::PluginRouter& router, const PluginState& state, AppInfo app, PathPluginDeps path);

} // namespace orv::plugins
