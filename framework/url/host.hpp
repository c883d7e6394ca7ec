#pragma once

// Host parsing and serialisation of the URL Standard.

#include "base/result.hpp"
#include "framework/url/url.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::url::detail {

struct ParsedHost {
    HostKind kind { HostKind::Domain };
    std::string serialised;
};

// The host parser; opaque is the standard's isOpaque (not special schemes).
Result<ParsedHost> parse_host(std::u32string_view input, bool opaque);

// Domain to ASCII with beStrict false: UTS #46 ToASCII, then the URL
// Standard's own checks.
Result<std::string> domain_to_ascii(std::string_view domain);

bool ends_in_number(std::string_view domain);
Result<std::uint32_t> parse_ipv4(std::string_view input);
Result<std::array<std::uint16_t, 8>> parse_ipv6(std::u32string_view input);
std::string serialise_ipv4(std::uint32_t address);
std::string serialise_ipv6(const std::array<std::uint16_t, 8>& address);

} // namespace orv::url::detail
