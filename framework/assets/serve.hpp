#pragma once

// Serving a request of the application's own origin from the embedded
// assets. The window host calls exactly this, on any thread: it keeps no
// state and draws fresh nonces for each load.

#include "framework/assets/embedded_assets.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::assets {

struct AssetResponse {
    int status { 200 };
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// `url` is the full request URL; `own_origin` is the application's origin
// (assets::own_origin), given back in "Access-Control-Allow-Origin"; `csp` is the
// configured policy text, absent when the configuration has none.
AssetResponse serve_asset_request(const AssetProvider& provider, std::optional<std::string_view> csp,
    std::string_view own_origin, std::string_view url);

} // namespace orv::assets
