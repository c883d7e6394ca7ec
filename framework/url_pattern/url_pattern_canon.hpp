#pragma once

// Canonicalisation of URL pattern components: each runs the URL parser on a
// dummy URL, as the URL Pattern Standard's "canonicalize a ..." steps do.

#include "base/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace orv::url::detail {

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
Result<std::string> canonicalize_port(std::string_view value, std::optional<std::string_view> protocol = std::nullopt);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

} // namespace orv::url::detail
