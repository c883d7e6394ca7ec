#pragma once

// The application's configuration as the framework is given it: identity,
// windows, security, build and bundle settings, and the names the framework
// uses for the application. Every option the application does not set holds
// the framework's default.

#include "framework/app/window_config.hpp"
#include "framework/url/url.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv::app {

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

// What the framework names after the application, on the user's system and
// in the webview; it spells none of these itself.
struct NamesConfig {
    // The folder of the webview's data (cookies, storage) under the user's
    // data home, and of its cache under the cache home.
    std::string data_folder;
    // The scheme of the application's own origin, SCHEME://localhost.
    std::string scheme;
    // The bridge's web-process extension (NAME.so) and its script world.
    std::string bridge;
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
    NamesConfig names;
};

} // namespace orv::app
