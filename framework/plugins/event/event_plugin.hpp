#pragma once

#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/event/event_hub.hpp"

#include <memory>

namespace orv::plugins {

// The plugin "event": listen {event, target, handler} → the listener's id;
// unlisten {event, eventId} → null; emit {event, payload?} → null;
// emit_to {target, event, payload?} → null. All of them work on `hub`.
void register_event_plugin(ipc::PluginRouter& router, std::shared_ptr<EventHub> hub);

} // namespace orv::plugins
