#pragma once

// The URL parser of the WHATWG URL Standard: the basic URL parser, host
// parsing, serialisation and origin. The names below are what other areas
// call; everything else about a parsed URL stays inside the record.

#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::url {

namespace detail {
class UrlParser;
class Machine;
}

enum class HostKind : std::uint8_t {
    Domain,
    Ipv4,
    Ipv6,
    Opaque,
    Empty,
};

class Url {
public:
    // Serialisations, as the URL Standard's API defines them.
    [[nodiscard]] std::string href() const;
    [[nodiscard]] std::string origin() const; // "null" for opaque origins
    [[nodiscard]] std::string protocol() const; // with the trailing ':'
    [[nodiscard]] const std::string& username() const { return m_username; }
    [[nodiscard]] const std::string& password() const { return m_password; }
    [[nodiscard]] std::string host() const; // hostname and ":port" when there is a port
    [[nodiscard]] std::string hostname() const; // "" when the host is null
    [[nodiscard]] std::string_view host_view() const { return m_host ? std::string_view(*m_host) : std::string_view(); }
    [[nodiscard]] std::string port() const; // "" when null
    [[nodiscard]] std::string pathname() const;
    [[nodiscard]] std::string search() const; // with '?', "" when empty or null
    [[nodiscard]] std::string hash() const; // with '#', "" when empty or null

    // The record itself.
    [[nodiscard]] const std::string& scheme() const { return m_scheme; }
    [[nodiscard]] bool is_special() const;
    [[nodiscard]] bool has_opaque_path() const { return m_opaque_path; }
    [[nodiscard]] bool includes_credentials() const { return !m_username.empty() || !m_password.empty(); }
    [[nodiscard]] bool has_host() const { return m_host.has_value(); }
    [[nodiscard]] HostKind host_kind() const { return m_host_kind; }
    [[nodiscard]] std::optional<std::uint16_t> port_number() const { return m_port; }
    [[nodiscard]] const std::optional<std::string>& query() const { return m_query; }
    [[nodiscard]] const std::optional<std::string>& fragment() const { return m_fragment; }

private:
    friend class detail::UrlParser;
    friend class detail::Machine;

    std::string m_scheme;
    std::string m_username;
    std::string m_password;
    std::optional<std::string> m_host; // serialised host
    HostKind m_host_kind { HostKind::Empty };
    std::optional<std::uint16_t> m_port;
    bool m_opaque_path { false };
    std::vector<std::string> m_path; // one element, the opaque path, when m_opaque_path
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

// The basic URL parser on UTF-8 input; the error text describes what is wrong.
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

// The special schemes and their default ports.
bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

} // namespace orv::url
