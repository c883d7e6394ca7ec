#pragma once

// Contract of the URL parser (WHATWG URL Standard). The URL area owns this
// header and may extend it; the names below are what other areas call.

#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::url {

class Url {
public:
    // Serialisations, as the URL Standard defines them.
    [[nodiscard]] std::string href() const;
    [[nodiscard]] std::string origin() const; // "null" for opaque origins
    [[nodiscard]] std::string protocol() const; // with the trailing ':'
    [[nodiscard]] std::string username() const;
    [[nodiscard]] std::string password() const;
    [[nodiscard]] std::string hostname() const;
    [[nodiscard]] std::string port() const; // "" when null
    [[nodiscard]] std::string pathname() const;
    [[nodiscard]] std::string search() const; // with '?', "" when empty or null
    [[nodiscard]] std::string hash() const; // with '#', "" when empty or null

    // Implementation-defined members follow in the real header.
};

// The basic URL parser; the error text describes what is wrong.
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

} // namespace orv::url
