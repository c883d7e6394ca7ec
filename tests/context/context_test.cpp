// The Application manifest as build_context makes it.

#include "src/context.hpp"

#include "framework/url/url.hpp"
#include "framework/version/version.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace orv;
using namespace orv::app;

const AppManifest& manifest()
{
    static const AppManifest built = build_context(embedded_asset_table());
    return built;
}

TEST(Context, IdentityAndVersion)
{
    const auto& config = manifest().config;
    EXPECT_EQ(config.product_name, "Orvinel");
    EXPECT_EQ(config.version, "0.1.0");
    EXPECT_EQ(config.identifier, "com.orvinel.shop");
    EXPECT_FALSE(config.schema);
    EXPECT_FALSE(config.main_binary_name);
    EXPECT_TRUE(config.plugins.is_object());
    EXPECT_TRUE(config.plugins.empty());

    const auto& package = manifest().package_info;
    EXPECT_EQ(package.name, "Orvinel");
    EXPECT_EQ(package.version.major, 0U);
    EXPECT_EQ(package.version.minor, 1U);
    EXPECT_EQ(package.version.patch, 0U);
    EXPECT_TRUE(package.version.pre_release.empty());
    EXPECT_TRUE(package.version.build.empty());
    EXPECT_EQ(package.authors, "Orvinel");
    EXPECT_EQ(package.description, "Orvinel shop desktop shell");
    EXPECT_EQ(package.package_name, "orvinel-desktop");

    EXPECT_EQ(config.names.data_folder, "orvinel-desktop");
    EXPECT_EQ(config.names.scheme, "orvinel");
    EXPECT_EQ(config.names.bridge, "orvinel-bridge");
}

TEST(Context, TheOneWindow)
{
    const auto& app = manifest().config.app;
    ASSERT_EQ(app.windows.size(), 1U);
    const auto& main = app.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "Orvinel");
    EXPECT_EQ(main.width, 1280.0);
    EXPECT_EQ(main.height, 800.0);
    EXPECT_EQ(main.min_width, 1024.0);
    EXPECT_EQ(main.min_height, 680.0);
    EXPECT_FALSE(main.max_width);
    EXPECT_FALSE(main.max_height);
    EXPECT_TRUE(main.create && main.resizable && main.maximizable && main.minimizable && main.closable);
    EXPECT_TRUE(main.decorations && main.visible && main.focus && main.drag_drop_enabled && main.shadow);
    EXPECT_FALSE(main.incognito || main.zoom_hotkeys_enabled || main.fullscreen || main.maximized || main.center);
    EXPECT_FALSE(main.use_https_scheme || main.javascript_disabled || main.transparent);
    EXPECT_TRUE(app.with_global_scripting);
    EXPECT_FALSE(app.has_tray_icon || app.macos_private_api || app.enable_gtk_app_id);
}

TEST(Context, SecurityBuildAndBundle)
{
    const auto& security = manifest().config.app.security;
    ASSERT_TRUE(security.csp);
    EXPECT_EQ(security.csp->size(), 407U);
    EXPECT_TRUE(security.csp->starts_with("default-src 'self'; script-src 'self' 'unsafe-inline'"));
    EXPECT_TRUE(security.csp->ends_with("base-uri 'self'; form-action 'self'"));
    EXPECT_FALSE(security.dev_csp);
    EXPECT_FALSE(security.headers);
    EXPECT_FALSE(security.freeze_prototype);
    EXPECT_FALSE(security.dangerous_disable_asset_csp_modification);
    EXPECT_FALSE(security.asset_protocol.enabled);
    EXPECT_TRUE(security.asset_protocol.scope.empty());
    EXPECT_EQ(security.pattern, SecurityPattern::Plain);
    EXPECT_TRUE(security.capabilities.empty());

    const auto& build = manifest().config.build;
    ASSERT_TRUE(build.dev_url);
    EXPECT_EQ(build.dev_url->href(), "http://127.0.0.1:3000/");
    EXPECT_EQ(build.frontend_dist, "../dist");
    EXPECT_TRUE(build.additional_watch_folders.empty());
    EXPECT_FALSE(build.remove_unused_commands);
    EXPECT_FALSE(build.runner || build.features);

    const auto& bundle = manifest().config.bundle;
    EXPECT_TRUE(bundle.active);
    EXPECT_EQ(bundle.targets, "all");
    EXPECT_EQ(bundle.icon, std::vector<std::string> { "icons/icon.ico" });
    EXPECT_NE(bundle.windows.webview_install_mode, WebviewInstallMode::FixedRuntime);
}

TEST(Context, IconsScriptsAndAssets)
{
    EXPECT_FALSE(manifest().app_icon);
    ASSERT_TRUE(manifest().default_window_icon);
    const auto& icon = *manifest().default_window_icon;
    EXPECT_EQ(icon.width, 16U);
    EXPECT_EQ(icon.height, 16U);
    ASSERT_EQ(icon.rgba.size(), 1024U);
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        std::vector<int> pixel(icon.rgba.begin() + static_cast<std::ptrdiff_t>(i), icon.rgba.begin() + static_cast<std::ptrdiff_t>(i) + 4);
        ASSERT_EQ(pixel, (std::vector<int> { 13, 148, 136, 255 })) << "pixel " << i / 4;
    }
    ASSERT_EQ(manifest().global_scripts.size(), 1U);
    EXPECT_NE(manifest().global_scripts[0].find("__SHELL__"), std::string_view::npos);
    EXPECT_TRUE(manifest().assets.contains("/index.html"));
    EXPECT_EQ(manifest().runtime_authority.allowed_commands().size(), 97U);
}

struct BrokenText {
    const char* name;
    ConfigTables config;
    Result<void> (*parse)(const ConfigTables&);
};

// A fixed text that does not parse stops the construction with the parser's
// own description.
TEST(Context, AFixedTextThatDoesNotParseFailsWithTheParsersDescription)
{
    ConfigTables bad_url = generated_config();
    bad_url.dev_url = "http://127.0.0.1:99999/";
    ConfigTables bad_version = generated_config();
    bad_version.version = "0.1";
    const BrokenText cases[] = {
        { "development_url", bad_url,
            [](const ConfigTables& c) -> Result<void> {
                auto parsed = url::parse_url(c.dev_url);
                return parsed ? Result<void> {} : make_error(parsed.error());
            } },
        { "version", bad_version,
            [](const ConfigTables& c) -> Result<void> {
                auto parsed = version::parse_version(std::string(c.version));
                return parsed ? Result<void> {} : make_error(parsed.error());
            } },
    };
    for (const auto& c : cases) {
        auto expected = c.parse(c.config);
        ASSERT_FALSE(expected) << c.name;
        try {
            build_context(c.config, embedded_asset_table());
            ADD_FAILURE() << c.name << ": the manifest was built";
        } catch (const ContextError& error) {
            EXPECT_EQ(std::string(error.what()), expected.error()) << c.name;
        }
    }
}

} // namespace
