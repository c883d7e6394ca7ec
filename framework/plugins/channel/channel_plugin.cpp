#include "framework/plugins/channel/channel_plugin.hpp"

#include "framework/acl/call_check.hpp"
#include "framework/ipc/arguments.hpp"

#include <string_view>

namespace orv::plugins {

namespace {

std::string_view fetch_command_name()
{
    std::string_view name = acl::CHANNEL_FETCH_COMMAND;
    return name.substr(name.find('|') + 1);
}

} // namespace

std::string channel_plugin_name()
{
    std::string_view name = acl::CHANNEL_FETCH_COMMAND;
    name.remove_prefix(ipc::PLUGIN_PREFIX.size());
    return std::string(name.substr(0, name.find('|')));
}

void register_channel_plugin(ipc::PluginRouter& router, std::shared_ptr<ChannelHub> hub)
{
    std::string command(fetch_command_name());
    router.register_plugin(channel_plugin_name(),
        { { command, [hub = std::move(hub), command](ipc::Invocation& invocation) {
               auto id = ipc::read_u64_argument(command, "id", invocation);
               if (!id) {
                   invocation.resolver.reject(std::move(id.error()));
                   return;
               }
               // The message is JSON text already: it is the answer as it is.
               auto message = hub->take(invocation.caller, *id);
               if (message)
                   invocation.resolver.resolve_json(std::move(*message));
               else
                   invocation.resolver.reject(std::move(message.error()));
           } } });
}

} // namespace orv::plugins
