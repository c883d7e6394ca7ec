#pragma once

// The application's own origin: the custom scheme under which the window host
// serves the embedded assets. The access check tells it apart from every
// remote origin, and the asset server answers with it in
// "Access-Control-Allow-Origin". Must match what the window host registers.

#include <string_view>

namespace orv::assets {

inline constexpr std::string_view APP_SCHEME = "orvinel";
inline constexpr std::string_view APP_HOST = "localhost";
inline constexpr std::string_view APP_ORIGIN = "orvinel://localhost";

} // namespace orv::assets
