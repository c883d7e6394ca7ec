#include "framework/app/app.hpp"

#include "framework/assets/origin.hpp"
#include "framework/assets/serve.hpp"
#include "framework/host/close_guard.hpp"
#include "framework/host/host.hpp"
#include "framework/host/menus.hpp"
#include "framework/ipc/access_gate.hpp"
#include "framework/ipc/bridge.hpp"
#include "framework/ipc/invoke_key.hpp"
#include "framework/ipc/navigation_gate.hpp"
#include "framework/plugins/menu/menu_plugin.hpp"
#include "framework/plugins/portable_plugins.hpp"
#include "framework/plugins/window/close_answer.hpp"
#include "framework/plugins/window/window_commands.hpp"

#include <cstdio>
#include <cstdlib>

namespace orv::app {

namespace {

// Must match the placeholder in framework/client/shell.js.
constexpr std::string_view INVOKE_KEY_PLACEHOLDER = "__SHELL_INVOKE_KEY__";

std::string with_invoke_key(std::string_view script, std::string_view key)
{
    std::string out(script);
    for (auto at = out.find(INVOKE_KEY_PLACEHOLDER); at != std::string::npos;
         at = out.find(INVOKE_KEY_PLACEHOLDER, at + key.size()))
        out.replace(at, INVOKE_KEY_PLACEHOLDER.size(), key);
    return out;
}

// A window URL is application-relative unless it names a scheme of its own.
std::string window_start_url(std::string_view url, std::string_view own_origin)
{
    if (url.find("://") != std::string_view::npos)
        return std::string(url);
    while (url.starts_with('/'))
        url.remove_prefix(1);
    return std::string(own_origin) + "/" + std::string(url);
}

// What the plugin "app" tells a page: the configuration's texts. The name is
// the product's, else the binary's; a text the configuration leaves out is
// the empty text, never one made up here.
std::string app_name(const Config& config)
{
    return config.product_name.value_or(config.main_binary_name.value_or(""));
}

plugins::AppInfo app_info(const Config& config)
{
    return { config.version.value_or(""), app_name(config), config.identifier, ORV_FRAMEWORK_VERSION };
}

} // namespace

struct App::State {
    AppManifest manifest;
    std::unique_ptr<ipc::Bridge> bridge;
    host::HostSetup setup;
    plugins::PluginState plugin_state;
    host::WindowDirectory windows;
    std::unique_ptr<host::CloseGuard> close_guard;
};

namespace {

// The windows' events go to their listeners through the event hub; a close
// is held while a page of the window listens for it.
void wire_window_events(App::State& state)
{
    host::HostSetup& setup = state.setup;
    setup.windows_out = &state.windows;
    plugins::EventHub* events = state.plugin_state.events.get();
    setup.window_event = [events](std::string_view label, std::string_view event, std::string payload) {
        events->emit_from_native(plugins::EventTarget::window(std::string(label)), event, payload);
    };
    host::CloseGuard::Hooks hooks;
    hooks.page_listens = [events](std::string_view label) {
        return events->has_listener(label, host::window_event::CLOSE_REQUESTED);
    };
    hooks.emit = setup.window_event;
    hooks.new_request_id = [] { return ipc::new_invoke_key(); };
    state.close_guard = std::make_unique<host::CloseGuard>(state.windows, std::move(hooks));
    host::CloseGuard* guard = state.close_guard.get();
    setup.close_requested = [guard](std::string_view label) { return guard->close_requested(label); };
    setup.window_destroyed = [guard](std::string_view label) { guard->forget(label); };
}

} // namespace

AppBuilder AppBuilder::default_builder()
{
    AppBuilder builder;
    builder.m_invoke_key = ipc::new_invoke_key();
    return builder;
}

AppBuilder& AppBuilder::invoke_handler(ipc::CommandHandler handler)
{
    m_handler = std::move(handler);
    return *this;
}

AppBuilder& AppBuilder::on_document_gone(ipc::DocumentGoneObserver observer)
{
    m_document_gone.push_back(std::move(observer));
    return *this;
}

Result<App> AppBuilder::build(AppManifest manifest) &&
{
    auto state = std::make_unique<App::State>(
        App::State { std::move(manifest), nullptr, {}, std::move(m_plugin_state), {}, nullptr });
    const AppManifest& m = state->manifest;
    wire_window_events(*state);

    const NamesConfig& names = m.config.names;
    std::string own_origin = assets::own_origin(names.scheme);

    auto plugins = ipc::core_plugins();
    auto menus = host::new_menu_display({ app_name(m.config), m.config.version.value_or("") });
    plugins::register_portable_plugins(plugins, state->plugin_state, app_info(m.config),
        plugins::system_path_deps(m.config.identifier));
    plugins::register_menu_plugin(plugins, { state->plugin_state.resources, state->plugin_state.channels, menus,
        app_name(m.config) });
    plugins.register_plugin("window", plugins::window_commands(state->windows));
    plugins.register_plugin("webview", plugins::webview_commands(state->windows));
    plugins.register_plugin(plugins::close_answer_plugin_name(), plugins::close_answer_commands(*state->close_guard));
    for (auto& observer : m_document_gone)
        plugins.add_document_gone_observer(std::move(observer));
    // A page's listeners, parked channel messages and resources go with it.
    plugins.add_document_gone_observer(
        [shared = state->plugin_state](const ipc::DocumentRef& gone) { shared.forget_document(gone.document_id); });
    state->bridge = std::make_unique<ipc::Bridge>(m_invoke_key, ipc::make_access_check(m.runtime_authority, own_origin),
        std::move(m_handler), std::move(plugins));

    host::HostSetup& setup = state->setup;
    setup.own_scheme = names.scheme;
    setup.data_folder = names.data_folder;
    setup.bridge_name = names.bridge;
    setup.own_origin = own_origin;
    std::optional<std::string> csp = m.config.app.security.csp;
    const assets::AssetProvider* provider = &m.assets;
    setup.serve_own_origin = [provider, csp, own_origin](std::string_view url) {
        auto response = assets::serve_asset_request(*provider,
            csp ? std::optional<std::string_view>(*csp) : std::nullopt, own_origin, url);
        return host::OwnOriginResponse { response.status, std::move(response.headers), std::move(response.body) };
    };
    for (std::string_view script : m.global_scripts)
        setup.init_scripts.push_back(with_invoke_key(script, m_invoke_key));
    for (const auto& window : m.config.app.windows) {
        if (window.create)
            setup.windows.push_back({ window, window_start_url(window.url, own_origin), m.default_window_icon });
    }
    setup.bridge = state->bridge.get();
    setup.menus = std::move(menus);
    setup.document_origin = [own_origin](std::string_view url) { return ipc::document_origin(url, own_origin); };
    const acl::RuntimeAuthority* authority = &m.runtime_authority;
    setup.top_level_allowed = [authority, own_origin](std::string_view label, std::string_view url) {
        return ipc::may_be_top_level(*authority, own_origin, label, url);
    };

    if (auto opened = host::init_toolkit(); !opened)
        return make_error(std::move(opened.error()));
    return App(std::move(state));
}

App::App(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

void App::run() &&
{
    // The state stays alive until the process ends: the loop's callbacks and
    // the webview refer to it.
    auto* state = m_state.release();
    int code = host::run_event_loop(std::move(state->setup));
    std::fflush(stdout);
    std::exit(code);
}

} // namespace orv::app
