#pragma once

#include "framework/ipc/invocation.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ipc {

inline constexpr std::string_view PLUGIN_PREFIX = "plugin:";

// One command of a core plugin. It answers through the invocation's resolver.
using PluginCommand = std::function<void(Invocation&)>;

// Told once when a document that made calls has gone (navigation, reload,
// the web process gone): whatever a plugin keeps for it (listeners,
// resources, channels) can go too. Pushes to it are dropped already.
using DocumentGoneObserver = std::function<void(const DocumentRef& gone)>;

// The framework's core plugins, by name, each with its commands by name.
// A call "plugin:NAME|COMMAND" goes to the plugin NAME; a plugin that is not
// registered answers "plugin NAME not found", a registered plugin without
// that command "Command COMMAND not found".
class PluginRouter {
public:
    // Registers a plugin (with no commands yet when `commands` is empty);
    // registering a name again adds to its commands.
    void register_plugin(std::string name, std::map<std::string, PluginCommand, std::less<>> commands = {});

    // Answers the invocation exactly once; its command starts with "plugin:".
    void route(Invocation& invocation) const;

    [[nodiscard]] bool has_plugin(std::string_view name) const { return m_plugins.contains(name); }

    // Observers are called in the order they were added, on the main thread.
    void add_document_gone_observer(DocumentGoneObserver observer);
    void document_gone(const DocumentRef& gone) const;

private:
    std::map<std::string, std::map<std::string, PluginCommand, std::less<>>, std::less<>> m_plugins;
    std::vector<DocumentGoneObserver> m_document_gone;
};

// The framework's default plugins, in registration order; there is no tray.
PluginRouter core_plugins();

} // namespace orv::ipc
