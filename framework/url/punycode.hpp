#pragma once

// Punycode (RFC 3492), for the labels that libidn2 will not encode under the
// URL Standard's looser UTS #46 options.

#include <optional>
#include <string>
#include <string_view>

namespace orv::url::detail {

std::optional<std::string> punycode_encode(std::u32string_view input);
std::optional<std::u32string> punycode_decode(std::string_view input);

} // namespace orv::url::detail
