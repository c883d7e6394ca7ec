#pragma once

// The URL Pattern Standard: the constructor-string parser, the pattern
// parser, canonicalisation of each component, compiling each component to a
// regular expression, and matching.

#include "base/result.hpp"
#include "framework/url/url.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::url {

// A URLPatternInit dictionary: every member may be absent.
struct UrlPatternInit {
    std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash, base_url;
};

struct UrlPatternOptions {
    bool ignore_case { false };
};

// "parse a constructor string" of the standard (no base URL).
Result<UrlPatternInit> parse_constructor_string(std::string_view input);

enum class UrlComponent : std::uint8_t {
    Protocol,
    Username,
    Password,
    Hostname,
    Port,
    Pathname,
    Search,
    Hash,
};
inline constexpr std::size_t URL_COMPONENT_COUNT = 8;

// One component of a match result: the canonicalised input and its groups.
// A group that took part in no match is std::nullopt (undefined in script).
struct ComponentResult {
    std::string input;
    std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct UrlPatternResult {
    std::array<ComponentResult, URL_COMPONENT_COUNT> components;
    [[nodiscard]] const ComponentResult& operator[](UrlComponent c) const
    {
        return components[static_cast<std::size_t>(c)];
    }
};

// What a pattern is matched against: a URL string with an optional base URL
// string, or an init dictionary.
struct UrlPatternInput {
    std::optional<UrlPatternInit> init;
    std::string url;
    std::optional<std::string> base_url;
};

namespace detail {
struct CompiledComponent;
}

class UrlPattern {
public:
    // "create" from an init dictionary, with the given options.
    static Result<UrlPattern> create(const UrlPatternInit& init, UrlPatternOptions options = {});
    // "create" from a constructor string and an optional base URL string.
    static Result<UrlPattern> create(std::string_view input, const std::optional<std::string>& base_url,
        UrlPatternOptions options = {});

    // "match" against an already parsed URL; true when every component matches.
    [[nodiscard]] bool test(const Url& url) const;
    // Parses the input first; an input that is not a URL matches nothing.
    [[nodiscard]] bool test(std::string_view input) const;

    // "match" of the standard: nullopt when the input does not match (or is
    // not a URL); an error when the input itself is malformed in a way the
    // standard reports as an exception (an init dictionary with a base URL
    // string given beside it).
    [[nodiscard]] Result<std::optional<UrlPatternResult>> exec(const UrlPatternInput& input) const;

    // The normalised pattern string of a component.
    [[nodiscard]] const std::string& pattern(UrlComponent c) const;
    [[nodiscard]] bool has_regexp_groups() const;

private:
    UrlPattern() = default;
    [[nodiscard]] std::optional<UrlPatternResult> match_components(
        const std::array<std::string, URL_COMPONENT_COUNT>& inputs, bool with_groups) const;

    std::array<std::shared_ptr<const detail::CompiledComponent>, URL_COMPONENT_COUNT> m_components;
};

} // namespace orv::url
