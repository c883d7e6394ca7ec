#pragma once

// The framework's decision on one call over the command bridge. The command
// bridge calls exactly this, after the invoke key has been checked.

#include "framework/acl/runtime_authority.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv::acl {

// The framework's channel-data fetch command: never refused by the check.
inline constexpr std::string_view CHANNEL_FETCH_COMMAND = "plugin:__shell_channel__|fetch";
// The page's answer to one close request of its window: never refused by the
// check either. It is no permission to close: it only settles the pending
// request whose unguessable id the page was told, and nothing else.
inline constexpr std::string_view CLOSE_ANSWER_COMMAND = "plugin:__shell_close__|answer";

struct CallDecision {
    bool allowed { false };
    std::vector<ResolvedAccessEntry> granting; // copies, when allowed (empty for the channel fetch and the close answer)
    std::string error; // "Command {} not allowed by ACL" when refused
};

CallDecision check_call(const RuntimeAuthority& authority, std::string_view command,
    std::string_view window_label, std::string_view webview_label, const CallOrigin& origin);

} // namespace orv::acl
