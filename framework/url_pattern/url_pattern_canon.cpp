#include "framework/url_pattern/url_pattern_canon.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "framework/url/url_parser.hpp"

namespace orv::url::detail {

namespace {

Url dummy_url()
{
    // "https://dummy.invalid/" always parses; it is parsed once and copied.
    static const Url dummy = *parse_url("https://dummy.invalid/");
    return dummy;
}

Result<std::string> fail_component(const char* component, std::string_view value, const std::string& why)
{
    return make_error(std::string("invalid ") + component + " \"" + std::string(value) + "\": " + why);
}

} // namespace

Result<std::string> canonicalize_protocol(std::string_view value)
{
    if (value.empty())
        return std::string();
    auto parsed = parse_url(std::string(value) + "://dummy.invalid/");
    if (!parsed)
        return fail_component("protocol", value, parsed.error());
    return parsed->scheme();
}

Result<std::string> canonicalize_username(std::string_view value)
{
    if (value.empty())
        return std::string();
    Url url = dummy_url();
    UrlParser::set_username(url, utf8_decode(value));
    return url.username();
}

Result<std::string> canonicalize_password(std::string_view value)
{
    if (value.empty())
        return std::string();
    Url url = dummy_url();
    UrlParser::set_password(url, utf8_decode(value));
    return url.password();
}

Result<std::string> canonicalize_hostname(std::string_view value)
{
    if (value.empty())
        return std::string();
    Url url = dummy_url();
    auto ok = UrlParser::parse_into(utf8_decode(value), url, UrlState::Hostname);
    if (!ok)
        return fail_component("hostname", value, ok.error());
    return url.hostname();
}

Result<std::string> canonicalize_ipv6_hostname(std::string_view value)
{
    std::string result;
    for (char c : value) {
        if (!is_ascii_hex_digit(static_cast<unsigned char>(c)) && c != '[' && c != ']' && c != ':')
            return fail_component("IPv6 hostname", value, "only hex digits, '[', ']' and ':' are allowed");
        result.push_back(static_cast<char>(ascii_lower(static_cast<unsigned char>(c))));
    }
    return result;
}

Result<std::string> canonicalize_port(std::string_view value, std::optional<std::string_view> protocol)
{
    if (value.empty())
        return std::string();
    // Without a protocol no port is a default port to drop.
    Url url;
    if (protocol)
        UrlParser::set_scheme(url, std::string(*protocol));
    auto ok = UrlParser::parse_into(utf8_decode(value), url, UrlState::Port);
    if (!ok)
        return fail_component("port", value, ok.error());
    return url.port();
}

Result<std::string> canonicalize_pathname(std::string_view value)
{
    if (value.empty())
        return std::string();
    const bool leading_slash = value.front() == '/';
    const std::string modified = leading_slash ? std::string(value) : "/-" + std::string(value);
    Url url = dummy_url();
    UrlParser::clear_path(url);
    auto ok = UrlParser::parse_into(utf8_decode(modified), url, UrlState::PathStart);
    if (!ok)
        return fail_component("pathname", value, ok.error());
    std::string result = url.pathname();
    if (!leading_slash)
        result.erase(0, 2);
    return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value)
{
    if (value.empty())
        return std::string();
    Url url = dummy_url();
    UrlParser::set_opaque_path(url, std::string());
    auto ok = UrlParser::parse_into(utf8_decode(value), url, UrlState::OpaquePath);
    if (!ok)
        return fail_component("pathname", value, ok.error());
    return url.pathname();
}

Result<std::string> canonicalize_search(std::string_view value)
{
    if (value.empty())
        return std::string();
    Url url = dummy_url();
    UrlParser::set_query(url, std::string());
    auto ok = UrlParser::parse_into(utf8_decode(value), url, UrlState::Query);
    if (!ok)
        return fail_component("search", value, ok.error());
    return url.query().value_or("");
}

Result<std::string> canonicalize_hash(std::string_view value)
{
    if (value.empty())
        return std::string();
    Url url = dummy_url();
    UrlParser::set_fragment(url, std::string());
    auto ok = UrlParser::parse_into(utf8_decode(value), url, UrlState::Fragment);
    if (!ok)
        return fail_component("hash", value, ok.error());
    return url.fragment().value_or("");
}

} // namespace orv::url::detail
