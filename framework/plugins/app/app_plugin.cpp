#include "framework/plugins/app/app_plugin.hpp"

#include "framework/plugins/plugin_answer.hpp"

#include <utility>

namespace orv::plugins {

namespace {

ipc::PluginCommand answer_with(nlohmann::json value)
{
    std::string json = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return [json = std::move(json)](ipc::Invocation& invocation) { invocation.resolver.resolve_json(json); };
}

} // namespace

void register_app_plugin(ipc::PluginRouter& router, AppInfo info)
{
    router.register_plugin("app",
        {
            { "version", answer_with(std::move(info.version)) },
            { "name", answer_with(std::move(info.name)) },
            { "identifier", answer_with(std::move(info.identifier)) },
            { "toolkit_version", answer_with(std::move(info.framework_version)) },
            { "bundle_type", answer_with(nullptr) },
            { "supports_multiple_windows", answer_with(true) },
        });
}

} // namespace orv::plugins
