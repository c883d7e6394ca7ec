#include "src/context.hpp"

#include "framework/acl/table_source.hpp"

#include "orv_generated/acl_tables.hpp"
#include "orv_generated/app_config.hpp"
#include "orv_generated/client_scripts.hpp"
#include "orv_generated/embedded_assets.hpp"
#include "orv_generated/window_icon.hpp"

namespace orv {
namespace {

constexpr std::string_view PACKAGE_AUTHORS = "Orvinel";
constexpr std::string_view PACKAGE_DESCRIPTION = "Orvinel shop desktop shell";
constexpr std::string_view PACKAGE_NAME = "orvinel-desktop";

static_assert(sizeof generated::WINDOW_ICON_RGBA == 4ULL * generated::WINDOW_ICON_WIDTH * generated::WINDOW_ICON_HEIGHT);

WindowConfig make_window(const generated::WindowSettings& settings)
{
    WindowConfig window;
    window.label = settings.label;
    window.url = settings.url;
    window.title = settings.title;
    if (settings.width)
        window.width = *settings.width;
    if (settings.height)
        window.height = *settings.height;
    window.min_width = settings.min_width;
    window.min_height = settings.min_height;
    return window;
}

template <class T>
T value_or_throw(Result<T> result)
{
    if (!result)
        throw ContextError(result.error());
    return std::move(*result);
}

} // namespace

assets::EmbeddedAssetTable embedded_asset_table()
{
    return generated::EMBEDDED_ASSETS;
}

AppManifest build_context(assets::EmbeddedAssetTable asset_table)
{
    std::string product_name(generated::PRODUCT_NAME);
    std::string version(generated::VERSION);
    std::string identifier(generated::IDENTIFIER);

    std::vector<WindowConfig> windows;
    for (const auto& settings : generated::WINDOWS)
        windows.push_back(make_window(settings));

    SecurityConfig security;
    if (generated::CSP)
        security.csp = std::string(*generated::CSP);

    BuildConfig build;
    build.dev_url = value_or_throw(url::parse_url(generated::DEV_URL));
    build.frontend_dist = generated::FRONTEND_DIST;

    BundleConfig bundle;
    bundle.active = generated::BUNDLE_ACTIVE;
    bundle.targets = generated::BUNDLE_TARGETS;
    for (auto icon : generated::BUNDLE_ICONS)
        bundle.icon.emplace_back(icon);

    Config config;
    config.app.windows = std::move(windows);
    config.app.security = std::move(security);
    config.app.with_global_scripting = generated::WITH_GLOBAL_SCRIPTING;
    config.bundle = std::move(bundle);
    config.identifier = std::move(identifier);
    config.build = std::move(build);
    config.product_name = product_name;
    config.version = version;

    assets::AssetProvider provider(asset_table);

    PackageInfo package { std::move(product_name), value_or_throw(url::parse_version(std::string(version))),
        PACKAGE_AUTHORS, PACKAGE_DESCRIPTION, PACKAGE_NAME };

    auto manifests = acl::source::build_manifest_table(generated::MANIFESTS);
    auto resolved = value_or_throw(acl::source::build_resolved_table(generated::ACL_TABLES));
    auto authority = acl::new_runtime_authority(std::move(manifests), std::move(resolved));

    std::vector<std::string_view> scripts(generated::GLOBAL_SCRIPTS.begin(), generated::GLOBAL_SCRIPTS.end());

    return AppManifest {
        std::move(config),
        std::move(package),
        std::nullopt,
        Icon { generated::WINDOW_ICON_RGBA, generated::WINDOW_ICON_WIDTH, generated::WINDOW_ICON_HEIGHT },
        std::move(authority),
        provider,
        std::move(scripts),
    };
}

} // namespace orv
