#pragma once

// The framework's application: a builder with this run's invoke key and the
// command handler, built with the Application manifest into an application
// that runs the event loop until the last window is closed.

#include "base/result.hpp"
#include "framework/app/manifest.hpp"
#include "framework/ipc/invocation.hpp"
#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/portable_plugins.hpp"

#include <memory>
#include <string>
#include <vector>

namespace orv::app {

class App;

class AppBuilder {
public:
    // The defaults: a random invoke key for this run, the framework's
    // initialisation scripts, no command handler of the application's own
    // (every application command is "not found").
    static AppBuilder default_builder();

    // Replaces the builder's command handler; the old one is released.
    AppBuilder& invoke_handler(ipc::CommandHandler handler);

    // Adds an observer that hears when a document that made calls has gone,
    // beside the plugins' own.
    AppBuilder& on_document_gone(ipc::DocumentGoneObserver observer);

    // The application's event hub and channel hub, shared with the built
    // application, for the embedding program's own native code: to emit
    // events to the pages' listeners and to stream to a channel a page
    // passed to one of its commands. On the main thread only.
    [[nodiscard]] std::shared_ptr<plugins::EventHub> events() const { return m_plugin_state.events; }
    [[nodiscard]] std::shared_ptr<plugins::ChannelHub> channels() const { return m_plugin_state.channels; }

    // Opens the display and prepares the windows of the manifest.
    Result<App> build(AppManifest manifest) &&;

private:
    AppBuilder() = default;

    std::string m_invoke_key;
    ipc::CommandHandler m_handler;
    std::vector<ipc::DocumentGoneObserver> m_document_gone;
    plugins::PluginState m_plugin_state;
};

class App {
public:
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    // Runs the event loop on the calling (main) thread and ends the process
    // with its exit code.
    [[noreturn]] void run() &&;

    struct State;

private:
    friend class AppBuilder;
    explicit App(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace orv::app
