#pragma once

// The content security policy as served with a page: the configured policy
// with the page's nonces and hashes added.

#include "framework/assets/embedded_assets.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::assets {

struct CspDirective {
    std::string name;
    std::vector<std::string> sources;
};

// Split at ';' into directives, each trimmed and split at blanks.
std::vector<CspDirective> parse_csp(std::string_view policy);

// "name source source; name source".
std::string write_csp(const std::vector<CspDirective>& directives);

// Takes the directive (or creates it empty), makes sure it holds 'self', then
// adds one 'nonce-N' for each nonce and the hashes, in that order.
void add_page_sources(std::vector<CspDirective>& directives, std::string_view name,
    const std::vector<std::uint64_t>& nonces, const std::vector<std::string_view>& hashes);

// Replaces every occurrence of the placeholder with its own fresh nonce;
// gives the nonces in page order.
std::vector<std::uint64_t> fill_nonces(std::string& page, std::string_view placeholder);

// An unsigned 64-bit number from the system's random source.
std::uint64_t random_nonce();

} // namespace orv::assets
