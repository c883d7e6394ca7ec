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

template <class T>
T value_or_throw(Result<T> result)
{
    if (!result)
        throw ContextError(result.error());
    return std::move(*result);
}

} // namespace

const app::ConfigTables& generated_config()
{
    return generated::CONFIG;
}

assets::EmbeddedAssetTable embedded_asset_table()
{
    return generated::EMBEDDED_ASSETS;
}

app::AppManifest build_context(assets::EmbeddedAssetTable asset_table)
{
    return build_context(generated_config(), asset_table);
}

app::AppManifest build_context(const app::ConfigTables& tables, assets::EmbeddedAssetTable asset_table)
{
    app::Config config = value_or_throw(app::config_from_tables(tables));

    assets::AssetProvider provider(asset_table);

    app::PackageInfo package { *config.product_name, value_or_throw(version::parse_version(std::string(tables.version))),
        PACKAGE_AUTHORS, PACKAGE_DESCRIPTION, PACKAGE_NAME };

    auto manifests = acl::source::build_manifest_table(generated::MANIFESTS);
    auto resolved = value_or_throw(acl::source::build_resolved_table(generated::ACL_TABLES));
    auto authority = acl::new_runtime_authority(std::move(manifests), std::move(resolved));

    std::vector<std::string_view> scripts(generated::GLOBAL_SCRIPTS.begin(), generated::GLOBAL_SCRIPTS.end());

    return app::AppManifest {
        std::move(config),
        std::move(package),
        std::nullopt,
        app::Icon { generated::WINDOW_ICON_RGBA, generated::WINDOW_ICON_WIDTH, generated::WINDOW_ICON_HEIGHT },
        std::move(authority),
        provider,
        std::move(scripts),
    };
}

} // namespace orv
