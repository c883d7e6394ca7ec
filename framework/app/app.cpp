#include "framework/app/app.hpp"

#include "framework/assets/origin.hpp"
#include "framework/assets/serve.hpp"
#include "framework/host/host.hpp"
#include "framework/host/menus.hpp"
#include "framework/ipc/access_gate.hpp"
#include "framework/ipc/bridge.hpp"
#include "framework/ipc/invoke_key.hpp"
#include "framework/plugins/menu/menu_plugin.hpp"
#include "framework/plugins/portable_plugins.hpp"
#include "framework/ipc/navigation_gate.hpp"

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

} // namespace

struct App::State {
    AppManifest manifest;
    std::unique_ptr<ipc::Bridge> bridge;
    host::HostSetup setup;
};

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
    auto state = std::make_unique<App::State>(App::State { std::move(manifest), nullptr, {} });
    const AppManifest& m = state->manifest;

    const NamesConfig& names = m.config.names;
    std::string own_origin = assets::own_origin(names.scheme);

    auto plugins = ipc::core_plugins();
    plugins::PluginState plugin_state;
    std::string app_name = m.config.product_name.value_or(m.config.identifier);
    std::string app_version = m.config.version.value_or("");
    auto menus = host::new_menu_display({ app_name, app_version });
    plugins::register_portable_plugins(plugins, plugin_state,
        plugins::AppInfo { app_version, app_name, m.config.identifier, ORV_FRAMEWORK_VERSION },
        plugins::system_path_deps(m.config.identifier));
    plugins::register_menu_plugin(plugins, { plugin_state.resources, plugin_state.channels, menus, app_name });
    // What the plugins keep for a document goes with it.
    plugins.add_document_gone_observer([kept = plugin_state](const ipc::DocumentRef& gone) { kept.forget_document(gone.document_id); });
    for (auto& observer : m_document_gone)
        plugins.add_document_gone_observer(std::move(observer));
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
