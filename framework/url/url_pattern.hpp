#pragma once

// Contract of the URL Pattern implementation (WHATWG URL Pattern Standard).
// The URL area owns this header and may extend it.

#include "base/result.hpp"
#include "framework/url/url.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace orv::url {

// A URLPatternInit dictionary: every component may be absent.
struct UrlPatternInit {
    std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash, base_url;
};

struct UrlPatternOptions {
    bool ignore_case { false };
};

// "parse a constructor string" of the standard.
Result<UrlPatternInit> parse_constructor_string(std::string_view input);

class UrlPattern {
public:
    // "create" from an init dictionary, with the given options.
    static Result<UrlPattern> create(const UrlPatternInit& init, UrlPatternOptions options = {});

    // "match" against an already parsed URL; true when every component matches.
    [[nodiscard]] bool test(const Url& url) const;
    // Parses the input first; an input that is not a URL matches nothing.
    [[nodiscard]] bool test(std::string_view input) const;
};

} // namespace orv::url
