#pragma once

// The Application manifest: everything the framework is told about the
// application, built once at start-up from the constants that the build
// generates from the configuration, capability, permission and page files.

#include "framework/acl/runtime_authority.hpp"
#include "framework/assets/embedded_assets.hpp"
#include "framework/url/url.hpp"
#include "framework/url/version.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A failure while building the manifest; the message is the failing parser's
// description. Start-up turns it into the panic report and exit code 101.
class ContextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One window of the configuration. Every option the application does not set
// holds the framework's default.
struct WindowConfig {
    std::string label { "main" };
    std::string url { "index.html" }; // application-relative: served from the own origin
    bool create { true };
    std::string title;
    double width { 800 };
    double height { 600 };
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<double> x;
    std::optional<double> y;
    bool center { false };
    bool resizable { true };
    bool maximizable { true };
    bool minimizable { true };
    bool closable { true };
    bool decorations { true };
    bool visible { true };
    bool focus { true };
    bool focusable { true };
    bool fullscreen { false };
    bool maximized { false };
    bool transparent { false };
    bool always_on_top { false };
    bool always_on_bottom { false };
    bool skip_taskbar { false };
    bool content_protected { false };
    bool shadow { true };
    std::optional<std::string> theme;
    std::optional<std::string> parent;
    std::optional<std::string> background_color;
    std::optional<std::string> user_agent;
    std::optional<std::string> additional_browser_args;
    std::optional<std::string> proxy_url;
    std::optional<std::string> data_directory;
    bool incognito { false };
    std::optional<bool> devtools;
    bool drag_drop_enabled { true };
    bool zoom_hotkeys_enabled { false };
    bool use_https_scheme { false };
    bool javascript_disabled { false };
    bool browser_extensions_enabled { false };
    bool general_autofill_enabled { true };
    std::optional<bool> background_throttling;
};

enum class SecurityPattern { Plain, Isolation };

struct AssetProtocolConfig {
    bool enabled { false };
    std::vector<std::string> scope;
};

struct SecurityConfig {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    std::optional<std::map<std::string, std::string>> headers;
    bool freeze_prototype { false };
    bool dangerous_disable_asset_csp_modification { false };
    AssetProtocolConfig asset_protocol;
    SecurityPattern pattern { SecurityPattern::Plain };
    std::vector<std::string> capabilities;
};

struct AppConfig {
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    bool has_tray_icon { false };
    bool with_global_scripting { false };
    bool macos_private_api { false };
    bool enable_gtk_app_id { false };
};

struct BuildConfig {
    std::optional<url::Url> dev_url;
    std::string frontend_dist;
    std::optional<std::string> runner;
    std::optional<std::string> before_dev_command;
    std::optional<std::string> before_build_command;
    std::optional<std::string> before_bundle_command;
    std::optional<std::vector<std::string>> features;
    std::vector<std::string> additional_watch_folders;
    bool remove_unused_commands { false };
};

enum class WebviewInstallMode { DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, Skip };

struct WindowsBundleConfig {
    WebviewInstallMode webview_install_mode { WebviewInstallMode::DownloadBootstrapper };
};

struct BundleConfig {
    bool active { false };
    std::string targets { "all" };
    std::vector<std::string> icon;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    std::optional<std::string> copyright;
    std::optional<std::string> license;
    std::optional<std::string> license_file;
    std::optional<std::string> category;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    bool use_local_tools_dir { false };
    bool create_updater_artifacts { false };
    WindowsBundleConfig windows;
};

struct Config {
    std::optional<std::string> schema;
    std::optional<std::string> product_name;
    std::optional<std::string> main_binary_name;
    std::optional<std::string> version;
    std::string identifier;
    AppConfig app;
    BuildConfig build;
    BundleConfig bundle;
    nlohmann::json plugins = nlohmann::json::object();
};

struct PackageInfo {
    std::string name;
    url::Version version;
    std::string_view authors; // static
    std::string_view description; // static
    std::string_view package_name; // static
};

// RGBA, rows from top to bottom; the pixels are static data.
struct Icon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
};

struct AppManifest {
    Config config;
    PackageInfo package_info;
    std::optional<Icon> app_icon;
    std::optional<Icon> default_window_icon;
    acl::RuntimeAuthority runtime_authority;
    assets::AssetProvider assets;
    // Scripts run at the start of every top-level document; the window host
    // substitutes the run's invoke key into them.
    std::vector<std::string_view> global_scripts;
};

// The embedded asset table generated from dist/: a constant that refers to
// static data, so setting it up allocates nothing.
assets::EmbeddedAssetTable embedded_asset_table();

// Builds the manifest. Throws ContextError when a fixed text does not parse.
AppManifest build_context(assets::EmbeddedAssetTable assets);

} // namespace orv
