#include "framework/plugins/portable_plugins.hpp"

#include "framework/plugins/channel/channel_plugin.hpp"
#include "framework/plugins/event/event_plugin.hpp"
#include "framework/plugins/image/image_plugin.hpp"
#include "framework/plugins/resources/resources_plugin.hpp"

namespace orv::plugins {

void PluginState::forget_document(std::uint64_t document_id) const
{
    events->forget_document(document_id);
    channels->forget_document(document_id);
    resources->forget_document(document_id);
}

void register_portable_plugins(ipc::PluginRouter& router, const PluginState& state, AppInfo app, PathPluginDeps path)
{
    register_path_plugin(router, std::move(path));
    register_event_plugin(router, state.events);
    register_app_plugin(router, std::move(app));
    register_resources_plugin(router, state.resources);
    register_image_plugin(router, state.resources);
    register_channel_plugin(router, state.channels);
}

} // namespace orv::plugins
