#pragma once

// The configuration as the build fixes it: constants that refer to static
// data, written by tools/codegen from the configuration file. At start-up
// config_from_tables makes the configuration the framework runs with.

#include "base/result.hpp"
#include "framework/app/config.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace orv::app {

// The options of a window that the configuration file sets; every other
// option keeps WindowConfig's default.
struct WindowTableRow {
    std::string_view label;
    std::string_view url;
    std::string_view title;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> min_width;
    std::optional<double> min_height;
};

struct ConfigTables {
    std::string_view product_name;
    std::string_view version;
    std::string_view identifier;
    bool with_global_scripting { false };
    std::span<const WindowTableRow> windows;
    std::optional<std::string_view> csp;
    std::string_view dev_url;
    std::string_view frontend_dist;
    bool bundle_active { false };
    std::string_view bundle_targets;
    std::span<const std::string_view> bundle_icons;
    std::string_view data_folder;
    std::string_view scheme;
    std::string_view bridge;
};

// The configuration with owned texts. Fails with the URL parser's
// description when the development URL does not parse.
[[nodiscard]] Result<Config> config_from_tables(const ConfigTables& tables);

} // namespace orv::app
