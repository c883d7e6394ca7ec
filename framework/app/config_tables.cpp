#include "framework/app/config_tables.hpp"

namespace orv::app {
namespace {

WindowConfig window_from(const WindowTableRow& row)
{
    WindowConfig window;
    window.label = row.label;
    window.url = row.url;
    window.title = row.title;
    if (row.width)
        window.width = *row.width;
    if (row.height)
        window.height = *row.height;
    window.min_width = row.min_width;
    window.min_height = row.min_height;
    return window;
}

} // namespace

Result<Config> config_from_tables(const ConfigTables& tables)
{
    Config config;
    config.product_name = std::string(tables.product_name);
    config.version = std::string(tables.version);
    config.identifier = tables.identifier;

    for (const auto& row : tables.windows)
        config.app.windows.push_back(window_from(row));
    if (tables.csp)
        config.app.security.csp = std::string(*tables.csp);
    config.app.with_global_scripting = tables.with_global_scripting;

    auto dev_url = url::parse_url(tables.dev_url);
    if (!dev_url)
        return make_error(std::move(dev_url.error()));
    config.build.dev_url = std::move(*dev_url);
    config.build.frontend_dist = tables.frontend_dist;

    config.bundle.active = tables.bundle_active;
    config.bundle.targets = tables.bundle_targets;
    for (auto icon : tables.bundle_icons)
        config.bundle.icon.emplace_back(icon);

    config.names = NamesConfig { std::string(tables.data_folder), std::string(tables.scheme), std::string(tables.bridge) };
    return config;
}

} // namespace orv::app
