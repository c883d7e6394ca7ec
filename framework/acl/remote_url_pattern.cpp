#include "framework/acl/resolved.hpp"

namespace orv::acl {

Result<RemoteUrlPattern> parse_url_pattern(std::string_view text)
{
    auto init = url::parse_constructor_string(text);
    if (!init)
        return make_error(init.error());
    // An origin pattern says nothing about path, query or fragment: widen
    // them so that every page of a matching origin matches.
    if (!init->search || init->search->empty())
        init->search = "*";
    if (!init->hash || init->hash->empty())
        init->hash = "*";
    if (!init->pathname || init->pathname->empty() || *init->pathname == "/")
        init->pathname = "*";
    auto pattern = url::UrlPattern::create(*init, url::UrlPatternOptions {});
    if (!pattern)
        return make_error(pattern.error());
    return RemoteUrlPattern(std::make_shared<const url::UrlPattern>(std::move(*pattern)), std::string(text));
}

} // namespace orv::acl
