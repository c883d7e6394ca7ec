#pragma once

// The application's own origin: the custom scheme under which the window host
// serves the embedded assets, on a host of the framework's own. The access
// check tells it apart from every remote origin, and the asset server answers
// with it in "Access-Control-Allow-Origin".

#include <string>
#include <string_view>

namespace orv::assets {

inline constexpr std::string_view APP_HOST = "localhost";

// SCHEME://localhost, for the scheme the application is configured with.
[[nodiscard]] inline std::string own_origin(std::string_view scheme)
{
    return std::string(scheme) + "://" + std::string(APP_HOST);
}

} // namespace orv::assets
