#pragma once

// The Application manifest: everything the framework is told about the
// application, handed to AppBuilder::build once at start-up.

#include "framework/acl/runtime_authority.hpp"
#include "framework/app/config.hpp"
#include "framework/assets/embedded_assets.hpp"
#include "framework/version/version.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::app {

struct PackageInfo {
    std::string name;
    version::Version version;
    std::string_view authors; // static
    std::string_view description; // static
    std::string_view package_name; // static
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

} // namespace orv::app
