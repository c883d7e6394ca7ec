#include "framework/url/url.hpp"

#include "framework/url/host.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "framework/url/url_parser.hpp"

#include <array>

namespace orv::url {

namespace {

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> port;
};

constexpr std::array<SpecialScheme, 6> SPECIAL_SCHEMES = { {
    { "ftp", 21 },
    { "file", std::nullopt },
    { "http", 80 },
    { "https", 443 },
    { "ws", 80 },
    { "wss", 443 },
} };

} // namespace

bool is_special_scheme(std::string_view scheme)
{
    for (const auto& s : SPECIAL_SCHEMES) {
        if (s.name == scheme)
            return true;
    }
    return false;
}

std::optional<std::uint16_t> default_port(std::string_view scheme)
{
    for (const auto& s : SPECIAL_SCHEMES) {
        if (s.name == scheme)
            return s.port;
    }
    return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(m_scheme); }

std::string Url::href() const
{
    std::string out = m_scheme;
    out.push_back(':');
    if (m_host) {
        out += "//";
        if (includes_credentials()) {
            out += m_username;
            if (!m_password.empty()) {
                out.push_back(':');
                out += m_password;
            }
            out.push_back('@');
        }
        out += *m_host;
        if (m_port) {
            out.push_back(':');
            out += std::to_string(*m_port);
        }
    }
    // A path beginning with an empty segment would read as an authority.
    if (!m_host && !m_opaque_path && m_path.size() > 1 && m_path[0].empty())
        out += "/.";
    out += pathname();
    if (m_query) {
        out.push_back('?');
        out += *m_query;
    }
    if (m_fragment) {
        out.push_back('#');
        out += *m_fragment;
    }
    return out;
}

std::string Url::origin() const
{
    if (m_scheme == "blob") {
        auto inner = parse_url(pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https"))
            return inner->origin();
        return "null";
    }
    if (m_scheme == "ftp" || m_scheme == "http" || m_scheme == "https" || m_scheme == "ws" || m_scheme == "wss") {
        std::string out = m_scheme + "://" + m_host.value_or("");
        if (m_port) {
            out.push_back(':');
            out += std::to_string(*m_port);
        }
        return out;
    }
    return "null";
}

std::string Url::protocol() const { return m_scheme + ":"; }

std::string Url::host() const
{
    if (!m_host)
        return {};
    if (!m_port)
        return *m_host;
    std::string out = *m_host;
    out.push_back(':');
    out += std::to_string(*m_port);
    return out;
}

std::string Url::hostname() const { return m_host.value_or(""); }

std::string Url::port() const { return m_port ? std::to_string(*m_port) : std::string(); }

std::string Url::pathname() const { return detail::UrlParser::serialise_path(*this); }

std::string Url::search() const
{
    if (!m_query || m_query->empty())
        return {};
    return "?" + *m_query;
}

std::string Url::hash() const
{
    if (!m_fragment || m_fragment->empty())
        return {};
    return "#" + *m_fragment;
}

Result<Url> parse_url(std::string_view input, const Url* base)
{
    return detail::UrlParser::parse(utf8_decode(input), base);
}

} // namespace orv::url
