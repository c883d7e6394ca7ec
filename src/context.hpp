#pragma once

// The Application manifest of this application, built once at start-up from
// the constants that the build generates from the configuration, capability,
// permission and page files.

#include "framework/app/config_tables.hpp"
#include "framework/app/manifest.hpp"
#include "framework/assets/embedded_assets.hpp"

#include <stdexcept>

namespace orv {

// A failure while building the manifest; the message is the failing parser's
// description. Start-up turns it into the panic report and exit code 101.
class ContextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The configuration as the build generated it from the configuration file.
const app::ConfigTables& generated_config();

// The embedded asset table generated from dist/: a constant that refers to
// static data, so setting it up allocates nothing.
assets::EmbeddedAssetTable embedded_asset_table();

// Builds the manifest from the generated tables. Throws ContextError when a
// fixed text does not parse.
app::AppManifest build_context(assets::EmbeddedAssetTable assets);

// The same over the given configuration (with the generated access-control
// tables, icon and scripts).
app::AppManifest build_context(const app::ConfigTables& config, assets::EmbeddedAssetTable assets);

} // namespace orv
