#include "framework/ipc/access_gate.hpp"

#include "framework/url/url.hpp"

namespace orv::ipc {

std::optional<acl::CallOrigin> call_origin_from_reported(const std::optional<std::string>& reported,
    std::string_view own_origin)
{
    if (!reported || reported->empty() || *reported == "null")
        return std::nullopt;
    if (*reported == own_origin)
        return acl::CallOrigin { acl::LocalOrigin {} };
    auto parsed = url::parse_url(*reported);
    if (!parsed)
        return std::nullopt;
    // An origin serialises to itself; anything else (a path, credentials, an
    // opaque origin) is not an origin the engine would report.
    if (parsed->origin() != *reported)
        return std::nullopt;
    return acl::CallOrigin { acl::RemoteOrigin { std::move(*parsed) } };
}

AccessCheck make_access_check(const acl::RuntimeAuthority& authority, std::string own_origin)
{
    return [&authority, own_origin = std::move(own_origin)](std::string_view command,
               const std::optional<std::string>& origin, std::string_view window_label,
               std::string_view webview_label) {
        auto call_origin = call_origin_from_reported(origin, own_origin);
        if (!call_origin)
            return false;
        return acl::check_call(authority, command, window_label, webview_label, *call_origin).allowed;
    };
}

} // namespace orv::ipc
