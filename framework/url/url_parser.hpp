#pragma once

// The basic URL parser's state machine, shared with the URL pattern
// canonicalisation, which runs it with a state override on dummy records.

#include "base/result.hpp"
#include "framework/url/url.hpp"

#include <string>
#include <string_view>

namespace orv::url::detail {

enum class UrlState : unsigned char {
    None,
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Hostname,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

class UrlParser {
public:
    // The basic URL parser without a given record.
    static Result<Url> parse(std::u32string_view input, const Url* base);
    // The basic URL parser on an existing record, from state_override.
    static Result<void> parse_into(std::u32string_view input, Url& url, UrlState state_override);

    // Direct edits of a record, as the URL Standard's setters make them.
    static void set_scheme(Url& url, std::string scheme) { url.m_scheme = std::move(scheme); }
    static void set_username(Url& url, std::u32string_view value);
    static void set_password(Url& url, std::u32string_view value);
    static void set_opaque_path(Url& url, std::string path)
    {
        url.m_opaque_path = true;
        url.m_path.assign(1, std::move(path));
    }
    static void clear_path(Url& url) { url.m_path.clear(); }
    static void set_query(Url& url, std::string query) { url.m_query = std::move(query); }
    static void set_fragment(Url& url, std::string fragment) { url.m_fragment = std::move(fragment); }
    static std::string serialise_path(const Url& url);
};

} // namespace orv::url::detail
