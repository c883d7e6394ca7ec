#include "framework/ipc/plugin_router.hpp"

#include "orv_generated/core_plugins.hpp"

namespace orv::ipc {

void PluginRouter::register_plugin(std::string name, std::map<std::string, PluginCommand, std::less<>> commands)
{
    auto& entry = m_plugins[std::move(name)];
    for (auto& [command, run] : commands)
        entry.insert_or_assign(command, std::move(run));
}

void PluginRouter::route(Invocation& invocation) const
{
    std::string_view name = invocation.command;
    name.remove_prefix(std::min(name.size(), PLUGIN_PREFIX.size()));
    auto bar = name.find('|');
    std::string_view plugin = name.substr(0, bar);
    std::string_view command = bar == std::string_view::npos ? std::string_view {} : name.substr(bar + 1);

    auto found = m_plugins.find(plugin);
    if (found == m_plugins.end()) {
        invocation.resolver.reject("plugin " + std::string(plugin) + " not found");
        return;
    }
    auto run = found->second.find(command);
    if (run == found->second.end()) {
        invocation.resolver.reject("Command " + std::string(command) + " not found");
        return;
    }
    run->second(invocation);
}

void PluginRouter::add_document_gone_observer(DocumentGoneObserver observer)
{
    m_document_gone.push_back(std::move(observer));
}

void PluginRouter::document_gone(const DocumentRef& gone) const
{
    for (const auto& observer : m_document_gone)
        observer(gone);
}

PluginRouter core_plugins()
{
    // In the order of framework/plugins/*.json; their commands come with the
    // plugins themselves.
    PluginRouter router;
    for (std::string_view name : generated::CORE_PLUGINS)
        router.register_plugin(std::string(name));
    return router;
}

} // namespace orv::ipc
