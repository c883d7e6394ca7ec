#pragma once

#include "framework/acl/call_check.hpp"
#include "framework/ipc/bridge.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace orv::ipc {

// The call origin of the access check, from the origin the engine reported:
// Local for the application's own origin, Remote for any other origin that
// parses as a URL. Nothing (the call matches no entry) when the engine
// reported none, reported the opaque origin "null", or something that is not
// a URL.
std::optional<acl::CallOrigin> call_origin_from_reported(const std::optional<std::string>& reported,
    std::string_view own_origin);

// The bridge's access check backed by the runtime authority, which must
// outlive the returned function.
AccessCheck make_access_check(const acl::RuntimeAuthority& authority, std::string own_origin);

} // namespace orv::ipc
