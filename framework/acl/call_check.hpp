#pragma once

// Contract of the framework's decision on one call over the command bridge.
// The manifest/ACL area owns this header and may extend it; the bridge calls
// exactly this.

#include "framework/url/url.hpp"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv::acl {

class RuntimeAuthority;
struct ResolvedAccessEntry;

struct LocalOrigin { };
struct RemoteOrigin {
    url::Url origin;
};
using CallOrigin = std::variant<LocalOrigin, RemoteOrigin>;

struct CallDecision {
    bool allowed { false };
    std::vector<ResolvedAccessEntry> granting; // copies, when allowed
    std::string error; // "Command {} not allowed by ACL" when refused
};

CallDecision check_call(const RuntimeAuthority& authority, std::string_view command,
    std::string_view window_label, std::string_view webview_label, const CallOrigin& origin);

} // namespace orv::acl
