#include "framework/ipc/navigation_gate.hpp"

#include "framework/ipc/access_gate.hpp"
#include "framework/url/url.hpp"

namespace orv::ipc {

std::optional<std::string> document_origin(std::string_view url, std::string_view own_origin)
{
    auto parsed = url::parse_url(url);
    if (!parsed)
        return std::nullopt;
    // The URL Standard gives the own scheme, not being special, an opaque
    // origin; the engine names it by scheme and host, and so does the check.
    if (!parsed->is_special() && !parsed->includes_credentials() && !parsed->has_opaque_path()) {
        std::string tuple = parsed->scheme() + "://" + parsed->host();
        if (tuple == own_origin)
            return tuple;
    }
    std::string origin = parsed->origin();
    if (origin == "null")
        return std::nullopt;
    return origin;
}

bool may_be_top_level(const acl::RuntimeAuthority& authority, std::string_view own_origin,
    std::string_view window_label, std::string_view url)
{
    auto origin = call_origin_from_reported(document_origin(url, own_origin), own_origin);
    if (!origin)
        return false;
    if (std::holds_alternative<acl::LocalOrigin>(*origin))
        return true;
    return acl::grants_origin(authority, window_label, window_label, *origin);
}

} // namespace orv::ipc
