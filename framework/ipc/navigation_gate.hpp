#pragma once

// Where a window's top-level document may be: the application's own origin
// or an origin that the access-control tables grant commands to in that
// window. The same tables decide the calls, so a page the window may show is
// exactly a page the bridge may answer.

#include "framework/acl/runtime_authority.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace orv::ipc {

// The origin of a document loaded from `url`, serialised as the engine
// reports it with a call: `own_origin` for the application's own URLs, the
// URL's origin for the others; nothing when that origin is opaque or `url`
// is not a URL.
std::optional<std::string> document_origin(std::string_view url, std::string_view own_origin);

// Whether the top-level document of the labelled window may be loaded from
// `url`.
bool may_be_top_level(const acl::RuntimeAuthority& authority, std::string_view own_origin,
    std::string_view window_label, std::string_view url);

} // namespace orv::ipc
