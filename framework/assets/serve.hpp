#pragma once

// Contract of serving a request of the application's own origin. The
// manifest/assets area owns this header and may extend it; the window host
// calls exactly this.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::assets {

class AssetProvider;

struct AssetResponse {
    int status { 200 };
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// `url` is the full request URL; `own_origin` is the application's origin
// ("Access-Control-Allow-Origin"); `csp` is the configured policy text.
AssetResponse serve_asset_request(const AssetProvider& provider, std::string_view csp,
    std::string_view own_origin, std::string_view url);

} // namespace orv::assets
