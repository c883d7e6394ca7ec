#pragma once

// Tokens that the embedding step writes into pages and that serving replaces
// with fresh nonces on every load.

#include <string_view>

namespace orv::assets {

inline constexpr std::string_view SCRIPT_NONCE_PLACEHOLDER = "__ORV_JS_NONCE__";
inline constexpr std::string_view STYLE_NONCE_PLACEHOLDER = "__ORV_CSS_NONCE__";

} // namespace orv::assets
