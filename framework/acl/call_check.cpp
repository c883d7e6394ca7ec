#include "framework/acl/call_check.hpp"

namespace orv::acl {

CallDecision check_call(const RuntimeAuthority& authority, std::string_view command,
    std::string_view window_label, std::string_view webview_label, const CallOrigin& origin)
{
    // The channel plugin streams data the page has already been granted.
    if (command == CHANNEL_FETCH_COMMAND)
        return { true, {}, {} };
    // Bound to a request the page was told about, or an error.
    if (command == CLOSE_ANSWER_COMMAND)
        return { true, {}, {} };
    auto granting = resolve_command_access(authority, command, window_label, webview_label, origin);
    if (granting)
        return { true, std::move(*granting), {} };
    bool subject = command.starts_with("plugin:") || std::holds_alternative<RemoteOrigin>(origin)
        || authority.has_app_manifest();
    if (!subject)
        return { true, {}, {} };
    std::string error = "Command ";
    error += command;
    error += " not allowed by ACL";
    return { false, {}, std::move(error) };
}

} // namespace orv::acl
