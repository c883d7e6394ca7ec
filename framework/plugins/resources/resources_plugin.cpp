#include "framework/plugins/resources/resources_plugin.hpp"

#include "framework/ipc/arguments.hpp"
#include "framework/plugins/plugin_answer.hpp"

namespace orv::plugins {

namespace {

Result<nlohmann::json> close(WebviewResources& resources, ipc::Invocation& invocation)
{
    auto rid = ipc::read_u32_argument("close", "rid", invocation);
    if (!rid)
        return make_error(std::move(rid.error()));
    if (auto closed = resources.table_for(invocation.caller).close(*rid); !closed)
        return make_error(std::move(closed.error()));
    return nlohmann::json();
}

} // namespace

void register_resources_plugin(ipc::PluginRouter& router, std::shared_ptr<WebviewResources> resources)
{
    router.register_plugin("resources", { { "close", answering(resources, close) } });
}

} // namespace orv::plugins
