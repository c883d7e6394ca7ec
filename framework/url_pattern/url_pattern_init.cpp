#include "framework/url_pattern/url_pattern_init.hpp"

#include "framework/url/url_parser.hpp"
#include "framework/url_pattern/url_pattern_canon.hpp"
#include "framework/url_pattern/url_pattern_parser.hpp"

namespace orv::url::detail {

namespace {

std::string process_base_url_string(std::string_view input, InitType type)
{
    if (type != InitType::Pattern)
        return std::string(input);
    return escape_pattern_string(input);
}

bool is_absolute_pathname(std::string_view input, InitType type)
{
    if (input.empty())
        return false;
    if (input[0] == '/')
        return true;
    if (type == InitType::Url)
        return false;
    if (input.size() < 2)
        return false;
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

Result<std::string> process_pathname(std::string_view value, std::string_view protocol, InitType type)
{
    if (type == InitType::Pattern)
        return std::string(value);
    if (protocol.empty() || is_special_scheme(protocol))
        return canonicalize_pathname(value);
    return canonicalize_opaque_pathname(value);
}

// Applies one member: for patterns the text stays as it is, for URLs it is
// canonicalised.
template <class Canon>
Result<void> apply(std::optional<std::string>& target, std::string_view value, InitType type, Canon canon)
{
    if (type == InitType::Pattern) {
        target = std::string(value);
        return {};
    }
    auto canonical = canon(value);
    if (!canonical)
        return make_error(canonical.error());
    target = std::move(*canonical);
    return {};
}

} // namespace

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type)
{
    UrlPatternInit result;
    if (type == InitType::Url) {
        result.protocol = result.username = result.password = result.hostname = "";
        result.port = result.pathname = result.search = result.hash = "";
    }
    std::optional<Url> base;
    if (init.base_url) {
        auto parsed = parse_url(*init.base_url);
        if (!parsed)
            return make_error("invalid base URL \"" + *init.base_url + "\": " + parsed.error());
        base = std::move(*parsed);
        const bool p = init.protocol.has_value(), h = init.hostname.has_value(), po = init.port.has_value();
        const bool u = init.username.has_value(), pw = init.password.has_value();
        const bool pa = init.pathname.has_value(), s = init.search.has_value();
        if (!p)
            result.protocol = process_base_url_string(base->scheme(), type);
        if (type != InitType::Pattern && !p && !h && !po && !u)
            result.username = process_base_url_string(base->username(), type);
        if (type != InitType::Pattern && !p && !h && !po && !u && !pw)
            result.password = process_base_url_string(base->password(), type);
        if (!p && !h)
            result.hostname = process_base_url_string(base->hostname(), type);
        if (!p && !h && !po)
            result.port = base->port();
        if (!p && !h && !po && !pa)
            result.pathname = process_base_url_string(base->pathname(), type);
        if (!p && !h && !po && !pa && !s)
            result.search = process_base_url_string(base->query().value_or(""), type);
        if (!p && !h && !po && !pa && !s && !init.hash)
            result.hash = process_base_url_string(base->fragment().value_or(""), type);
    }
    if (init.protocol) {
        std::string_view v = *init.protocol;
        if (!v.empty() && v.back() == ':')
            v.remove_suffix(1);
        if (auto ok = apply(result.protocol, v, type, canonicalize_protocol); !ok)
            return make_error(ok.error());
    }
    if (init.username) {
        if (auto ok = apply(result.username, *init.username, type, canonicalize_username); !ok)
            return make_error(ok.error());
    }
    if (init.password) {
        if (auto ok = apply(result.password, *init.password, type, canonicalize_password); !ok)
            return make_error(ok.error());
    }
    if (init.hostname) {
        if (auto ok = apply(result.hostname, *init.hostname, type, canonicalize_hostname); !ok)
            return make_error(ok.error());
    }
    const std::string protocol = result.protocol.value_or("");
    if (init.port) {
        auto canon = [&protocol](std::string_view v) { return canonicalize_port(v, protocol); };
        if (auto ok = apply(result.port, *init.port, type, canon); !ok)
            return make_error(ok.error());
    }
    if (init.pathname) {
        std::string pathname = *init.pathname;
        if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            const std::string base_path = process_base_url_string(base->pathname(), type);
            const auto slash = base_path.rfind('/');
            if (slash != std::string::npos)
                pathname = base_path.substr(0, slash + 1) + pathname;
        }
        auto processed = process_pathname(pathname, protocol, type);
        if (!processed)
            return make_error(processed.error());
        result.pathname = std::move(*processed);
    }
    if (init.search) {
        std::string_view v = *init.search;
        if (!v.empty() && v.front() == '?')
            v.remove_prefix(1);
        if (auto ok = apply(result.search, v, type, canonicalize_search); !ok)
            return make_error(ok.error());
    }
    if (init.hash) {
        std::string_view v = *init.hash;
        if (!v.empty() && v.front() == '#')
            v.remove_prefix(1);
        if (auto ok = apply(result.hash, v, type, canonicalize_hash); !ok)
            return make_error(ok.error());
    }
    return result;
}

} // namespace orv::url::detail
