#pragma once

// From a request URL of the application's own origin to the asset key.

#include <string>
#include <string_view>

namespace orv::assets {

// The request path: cut at '?' or '#', the origin removed, one trailing '/'
// removed, percent escapes decoded as UTF-8 (invalid sequences become
// U+FFFD), empty meaning "index.html", one leading '/' removed.
std::string request_path(std::string_view url, std::string_view own_origin);

// The key "/" + path.
std::string asset_key(std::string_view path);

} // namespace orv::assets
