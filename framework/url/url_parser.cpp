#include "framework/url/url_parser.hpp"

#include "framework/url/host.hpp"
#include "framework/url/percent_encoding.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace orv::url::detail {

namespace {

constexpr char32_t EOF_CP = 0xFFFFFFFF;

bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
bool is_tab_or_newline(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D; }

bool is_windows_drive_letter(std::u32string_view s)
{
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalised_windows_drive_letter(std::string_view s)
{
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// "starts with a Windows drive letter": two code points that form one,
// followed by the end or by '/', '\', '?' or '#'.
bool starts_with_windows_drive_letter(std::u32string_view s)
{
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2)))
        return false;
    if (s.size() == 2)
        return true;
    const char32_t c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool ascii_iequals(std::u32string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != static_cast<unsigned char>(b[i]))
            return false;
    }
    return true;
}

bool is_single_dot(std::u32string_view s) { return s == U"." || ascii_iequals(s, "%2e"); }

bool is_double_dot(std::u32string_view s)
{
    return s == U".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}

std::string to_ascii_string(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        out.push_back(static_cast<char>(c));
    return out;
}

} // namespace

// One run of the basic URL parser. Its steps follow the URL Standard's state
// machine; the comments name only what is not plain from the standard.
class Machine {
public:
    Machine(std::u32string_view input, const Url* base, Url& url, UrlState state_override)
        : m_input(input)
        , m_base(base)
        , m_url(url)
        , m_override(state_override)
        , m_state(state_override == UrlState::None ? UrlState::SchemeStart : state_override)
    {
        m_buffer.reserve(input.size());
        m_special = is_special_scheme(url.m_scheme);
    }

    Result<void> run();

private:
    enum class Step { Continue, Return, Failure };

    [[nodiscard]] char32_t c() const
    {
        return m_pointer >= 0 && static_cast<std::size_t>(m_pointer) < m_input.size() ? m_input[m_pointer] : EOF_CP;
    }
    [[nodiscard]] std::u32string_view remaining() const
    {
        const auto next = static_cast<std::size_t>(m_pointer + 1);
        return next < m_input.size() ? m_input.substr(next) : std::u32string_view {};
    }
    [[nodiscard]] std::u32string_view from_pointer() const
    {
        const auto at = static_cast<std::size_t>(m_pointer);
        return at < m_input.size() ? m_input.substr(at) : std::u32string_view {};
    }
    [[nodiscard]] bool has_override() const { return m_override != UrlState::None; }
    // Every assignment of the scheme goes through set_scheme, so that the
    // per-code-point checks need no string comparison.
    [[nodiscard]] bool special() const { return m_special; }
    void set_scheme(const std::string& scheme)
    {
        m_url.m_scheme = scheme;
        m_special = is_special_scheme(scheme);
    }
    Step fail(std::string why)
    {
        m_error = std::move(why);
        return Step::Failure;
    }

    void shorten_path();
    Step scheme_start();
    Step scheme();
    Step no_scheme();
    Step relative();
    Step relative_slash();
    Step authority();
    Step host();
    Step port();
    Step file();
    Step file_slash();
    Step file_host();
    Step path_start();
    Step path();
    Step opaque_path();
    Step query();

    std::u32string_view m_input;
    const Url* m_base;
    Url& m_url;
    UrlState m_override;
    UrlState m_state;
    std::ptrdiff_t m_pointer { 0 };
    std::u32string m_buffer;
    bool m_at_sign_seen { false };
    bool m_inside_brackets { false };
    bool m_password_token_seen { false };
    std::string m_error;
    bool m_special { false };
};

void Machine::shorten_path()
{
    auto& path = m_url.m_path;
    if (m_url.m_scheme == "file" && path.size() == 1 && is_normalised_windows_drive_letter(path[0]))
        return;
    if (!path.empty())
        path.pop_back();
}

Machine::Step Machine::scheme_start()
{
    if (is_ascii_alpha(c())) {
        m_buffer.push_back(ascii_lower(c()));
        m_state = UrlState::Scheme;
    } else if (!has_override()) {
        m_state = UrlState::NoScheme;
        --m_pointer;
    } else {
        return fail("scheme must start with an ASCII letter");
    }
    return Step::Continue;
}

Machine::Step Machine::scheme()
{
    const char32_t ch = c();
    if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
        m_buffer.push_back(ascii_lower(ch));
        return Step::Continue;
    }
    if (ch == ':') {
        const std::string buffer = to_ascii_string(m_buffer);
        if (has_override()) {
            if (is_special_scheme(m_url.m_scheme) != is_special_scheme(buffer))
                return Step::Return;
            if ((m_url.includes_credentials() || m_url.m_port) && buffer == "file")
                return Step::Return;
            if (m_url.m_scheme == "file" && m_url.m_host && m_url.m_host->empty())
                return Step::Return;
        }
        set_scheme(buffer);
        if (has_override()) {
            if (m_url.m_port && m_url.m_port == default_port(m_url.m_scheme))
                m_url.m_port.reset();
            return Step::Return;
        }
        m_buffer.clear();
        if (m_url.m_scheme == "file") {
            m_state = UrlState::File;
        } else if (special() && m_base && m_base->m_scheme == m_url.m_scheme) {
            m_state = UrlState::SpecialRelativeOrAuthority;
        } else if (special()) {
            m_state = UrlState::SpecialAuthoritySlashes;
        } else if (!remaining().empty() && remaining()[0] == '/') {
            m_state = UrlState::PathOrAuthority;
            ++m_pointer;
        } else {
            m_url.m_opaque_path = true;
            m_url.m_path.assign(1, std::string());
            m_state = UrlState::OpaquePath;
        }
        return Step::Continue;
    }
    if (!has_override()) {
        m_buffer.clear();
        m_state = UrlState::NoScheme;
        m_pointer = -1;
        return Step::Continue;
    }
    return fail("invalid code point in scheme");
}

Machine::Step Machine::no_scheme()
{
    if (!m_base || (m_base->m_opaque_path && c() != '#'))
        return fail("relative URL without a base");
    if (m_base->m_opaque_path && c() == '#') {
        set_scheme(m_base->m_scheme);
        m_url.m_opaque_path = true;
        m_url.m_path = m_base->m_path;
        m_url.m_query = m_base->m_query;
        m_url.m_fragment = std::string();
        m_state = UrlState::Fragment;
    } else if (m_base->m_scheme != "file") {
        m_state = UrlState::Relative;
        --m_pointer;
    } else {
        m_state = UrlState::File;
        --m_pointer;
    }
    return Step::Continue;
}

Machine::Step Machine::relative()
{
    set_scheme(m_base->m_scheme);
    const char32_t ch = c();
    if (ch == '/' || (special() && ch == '\\')) {
        m_state = UrlState::RelativeSlash;
        return Step::Continue;
    }
    m_url.m_username = m_base->m_username;
    m_url.m_password = m_base->m_password;
    m_url.m_host = m_base->m_host;
    m_url.m_host_kind = m_base->m_host_kind;
    m_url.m_port = m_base->m_port;
    m_url.m_path = m_base->m_path;
    m_url.m_query = m_base->m_query;
    if (ch == '?') {
        m_url.m_query = std::string();
        m_state = UrlState::Query;
    } else if (ch == '#') {
        m_url.m_fragment = std::string();
        m_state = UrlState::Fragment;
    } else if (ch != EOF_CP) {
        m_url.m_query.reset();
        shorten_path();
        m_state = UrlState::Path;
        --m_pointer;
    }
    return Step::Continue;
}

Machine::Step Machine::relative_slash()
{
    const char32_t ch = c();
    if (special() && (ch == '/' || ch == '\\')) {
        m_state = UrlState::SpecialAuthorityIgnoreSlashes;
    } else if (ch == '/') {
        m_state = UrlState::Authority;
    } else {
        m_url.m_username = m_base->m_username;
        m_url.m_password = m_base->m_password;
        m_url.m_host = m_base->m_host;
        m_url.m_host_kind = m_base->m_host_kind;
        m_url.m_port = m_base->m_port;
        m_state = UrlState::Path;
        --m_pointer;
    }
    return Step::Continue;
}

Machine::Step Machine::authority()
{
    const char32_t ch = c();
    if (ch == '@') {
        if (m_at_sign_seen)
            m_buffer.insert(0, U"%40");
        m_at_sign_seen = true;
        for (char32_t cp : m_buffer) {
            if (cp == ':' && !m_password_token_seen) {
                m_password_token_seen = true;
                continue;
            }
            percent_encode_append(m_password_token_seen ? m_url.m_password : m_url.m_username, cp, EncodeSet::Userinfo);
        }
        m_buffer.clear();
    } else if (ch == EOF_CP || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {
        if (m_at_sign_seen && m_buffer.empty())
            return fail("credentials without a host");
        m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
        m_buffer.clear();
        m_state = UrlState::Host;
    } else {
        m_buffer.push_back(ch);
    }
    return Step::Continue;
}

Machine::Step Machine::host()
{
    const char32_t ch = c();
    if (has_override() && m_url.m_scheme == "file") {
        --m_pointer;
        m_state = UrlState::FileHost;
        return Step::Continue;
    }
    if (ch == ':' && !m_inside_brackets) {
        if (m_buffer.empty())
            return fail("port without a host");
        if (m_override == UrlState::Hostname)
            return fail("a hostname cannot hold a port");
        auto parsed = parse_host(m_buffer, !special());
        if (!parsed)
            return fail(parsed.error());
        m_url.m_host = std::move(parsed->serialised);
        m_url.m_host_kind = parsed->kind;
        m_buffer.clear();
        m_state = UrlState::Port;
        return Step::Continue;
    }
    if (ch == EOF_CP || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {
        --m_pointer;
        if (special() && m_buffer.empty())
            return fail("empty host");
        if (has_override() && m_buffer.empty() && (m_url.includes_credentials() || m_url.m_port))
            return fail("cannot remove the host of a URL with credentials or a port");
        auto parsed = parse_host(m_buffer, !special());
        if (!parsed)
            return fail(parsed.error());
        m_url.m_host = std::move(parsed->serialised);
        m_url.m_host_kind = parsed->kind;
        m_buffer.clear();
        m_state = UrlState::PathStart;
        if (has_override())
            return Step::Return;
        return Step::Continue;
    }
    if (ch == '[')
        m_inside_brackets = true;
    if (ch == ']')
        m_inside_brackets = false;
    m_buffer.push_back(ch);
    return Step::Continue;
}

Machine::Step Machine::port()
{
    const char32_t ch = c();
    if (is_ascii_digit(ch)) {
        m_buffer.push_back(ch);
        return Step::Continue;
    }
    if (ch == EOF_CP || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\') || has_override()) {
        if (!m_buffer.empty()) {
            std::uint32_t value = 0;
            for (char32_t d : m_buffer) {
                value = value * 10 + (d - '0');
                if (value > 65535)
                    return fail("port out of range: " + to_ascii_string(m_buffer));
            }
            const auto port = static_cast<std::uint16_t>(value);
            if (default_port(m_url.m_scheme) == port)
                m_url.m_port.reset();
            else
                m_url.m_port = port;
            m_buffer.clear();
            if (has_override())
                return Step::Return;
        }
        if (has_override())
            return fail("invalid port");
        m_state = UrlState::PathStart;
        --m_pointer;
        return Step::Continue;
    }
    return fail("invalid code point in port");
}

Machine::Step Machine::file()
{
    set_scheme("file");
    m_url.m_host = std::string();
    m_url.m_host_kind = HostKind::Empty;
    const char32_t ch = c();
    if (ch == '/' || ch == '\\') {
        m_state = UrlState::FileSlash;
    } else if (m_base && m_base->m_scheme == "file") {
        m_url.m_host = m_base->m_host;
        m_url.m_host_kind = m_base->m_host_kind;
        m_url.m_path = m_base->m_path;
        m_url.m_query = m_base->m_query;
        if (ch == '?') {
            m_url.m_query = std::string();
            m_state = UrlState::Query;
        } else if (ch == '#') {
            m_url.m_fragment = std::string();
            m_state = UrlState::Fragment;
        } else if (ch != EOF_CP) {
            m_url.m_query.reset();
            if (!starts_with_windows_drive_letter(from_pointer()))
                shorten_path();
            else
                m_url.m_path.clear();
            m_state = UrlState::Path;
            --m_pointer;
        }
    } else {
        m_state = UrlState::Path;
        --m_pointer;
    }
    return Step::Continue;
}

Machine::Step Machine::file_slash()
{
    const char32_t ch = c();
    if (ch == '/' || ch == '\\') {
        m_state = UrlState::FileHost;
        return Step::Continue;
    }
    if (m_base && m_base->m_scheme == "file") {
        m_url.m_host = m_base->m_host;
        m_url.m_host_kind = m_base->m_host_kind;
        if (!starts_with_windows_drive_letter(from_pointer()) && !m_base->m_path.empty()
            && is_normalised_windows_drive_letter(m_base->m_path[0]))
            m_url.m_path.push_back(m_base->m_path[0]);
    }
    m_state = UrlState::Path;
    --m_pointer;
    return Step::Continue;
}

Machine::Step Machine::file_host()
{
    const char32_t ch = c();
    if (ch == EOF_CP || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
        --m_pointer;
        if (!has_override() && is_windows_drive_letter(m_buffer)) {
            // The buffer is kept: the path state takes it as the drive letter.
            m_state = UrlState::Path;
        } else if (m_buffer.empty()) {
            m_url.m_host = std::string();
            m_url.m_host_kind = HostKind::Empty;
            if (has_override())
                return Step::Return;
            m_state = UrlState::PathStart;
        } else {
            auto parsed = parse_host(m_buffer, !special());
            if (!parsed)
                return fail(parsed.error());
            if (parsed->serialised == "localhost") {
                parsed->serialised.clear();
                parsed->kind = HostKind::Empty;
            }
            m_url.m_host = std::move(parsed->serialised);
            m_url.m_host_kind = parsed->kind;
            if (has_override())
                return Step::Return;
            m_buffer.clear();
            m_state = UrlState::PathStart;
        }
        return Step::Continue;
    }
    m_buffer.push_back(ch);
    return Step::Continue;
}

Machine::Step Machine::path_start()
{
    const char32_t ch = c();
    if (special()) {
        m_state = UrlState::Path;
        if (ch != '/' && ch != '\\')
            --m_pointer;
    } else if (!has_override() && ch == '?') {
        m_url.m_query = std::string();
        m_state = UrlState::Query;
    } else if (!has_override() && ch == '#') {
        m_url.m_fragment = std::string();
        m_state = UrlState::Fragment;
    } else if (ch != EOF_CP) {
        m_state = UrlState::Path;
        if (ch != '/')
            --m_pointer;
    } else if (has_override() && !m_url.m_host) {
        m_url.m_path.emplace_back();
    }
    return Step::Continue;
}

Machine::Step Machine::path()
{
    const char32_t ch = c();
    const bool slash = ch == '/' || (special() && ch == '\\');
    if (ch == EOF_CP || slash || (!has_override() && (ch == '?' || ch == '#'))) {
        if (is_double_dot(m_buffer)) {
            shorten_path();
            if (!slash)
                m_url.m_path.emplace_back();
        } else if (is_single_dot(m_buffer) && !slash) {
            m_url.m_path.emplace_back();
        } else if (!is_single_dot(m_buffer)) {
            if (m_url.m_scheme == "file" && m_url.m_path.empty() && is_windows_drive_letter(m_buffer))
                m_buffer[1] = ':';
            std::string segment;
            for (char32_t cp : m_buffer)
                percent_encode_append(segment, cp, EncodeSet::Path);
            m_url.m_path.push_back(std::move(segment));
        }
        m_buffer.clear();
        if (ch == '?') {
            m_url.m_query = std::string();
            m_state = UrlState::Query;
        }
        if (ch == '#') {
            m_url.m_fragment = std::string();
            m_state = UrlState::Fragment;
        }
        return Step::Continue;
    }
    // Segments are encoded when they end, so that the dot-segment checks see
    // the input as written.
    m_buffer.push_back(ch);
    return Step::Continue;
}

Machine::Step Machine::opaque_path()
{
    const char32_t ch = c();
    std::string& path = m_url.m_path[0];
    if (ch == '?') {
        m_url.m_query = std::string();
        m_state = UrlState::Query;
    } else if (ch == '#') {
        m_url.m_fragment = std::string();
        m_state = UrlState::Fragment;
    } else if (ch == ' ') {
        const auto rest = remaining();
        if (!rest.empty() && (rest[0] == '?' || rest[0] == '#'))
            path += "%20";
        else
            path.push_back(' ');
    } else if (ch != EOF_CP) {
        percent_encode_append(path, ch, EncodeSet::C0Control);
    }
    return Step::Continue;
}

Machine::Step Machine::query()
{
    const char32_t ch = c();
    if ((!has_override() && ch == '#') || ch == EOF_CP) {
        const auto set = special() ? EncodeSet::SpecialQuery : EncodeSet::Query;
        std::string& q = *m_url.m_query;
        for (char32_t cp : m_buffer)
            percent_encode_append(q, cp, set);
        m_buffer.clear();
        if (ch == '#') {
            m_url.m_fragment = std::string();
            m_state = UrlState::Fragment;
        }
    } else if (ch != EOF_CP) {
        m_buffer.push_back(ch);
    }
    return Step::Continue;
}

Result<void> Machine::run()
{
    for (;;) {
        Step step = Step::Continue;
        switch (m_state) {
        case UrlState::None:
        case UrlState::SchemeStart:
            step = scheme_start();
            break;
        case UrlState::Scheme:
            step = scheme();
            break;
        case UrlState::NoScheme:
            step = no_scheme();
            break;
        case UrlState::SpecialRelativeOrAuthority:
            if (c() == '/' && !remaining().empty() && remaining()[0] == '/') {
                m_state = UrlState::SpecialAuthorityIgnoreSlashes;
                ++m_pointer;
            } else {
                m_state = UrlState::Relative;
                --m_pointer;
            }
            break;
        case UrlState::PathOrAuthority:
            if (c() == '/') {
                m_state = UrlState::Authority;
            } else {
                m_state = UrlState::Path;
                --m_pointer;
            }
            break;
        case UrlState::Relative:
            step = relative();
            break;
        case UrlState::RelativeSlash:
            step = relative_slash();
            break;
        case UrlState::SpecialAuthoritySlashes:
            m_state = UrlState::SpecialAuthorityIgnoreSlashes;
            if (c() == '/' && !remaining().empty() && remaining()[0] == '/')
                ++m_pointer;
            else
                --m_pointer;
            break;
        case UrlState::SpecialAuthorityIgnoreSlashes:
            if (c() != '/' && c() != '\\') {
                m_state = UrlState::Authority;
                --m_pointer;
            }
            break;
        case UrlState::Authority:
            step = authority();
            break;
        case UrlState::Host:
        case UrlState::Hostname:
            step = host();
            break;
        case UrlState::Port:
            step = port();
            break;
        case UrlState::File:
            step = file();
            break;
        case UrlState::FileSlash:
            step = file_slash();
            break;
        case UrlState::FileHost:
            step = file_host();
            break;
        case UrlState::PathStart:
            step = path_start();
            break;
        case UrlState::Path:
            step = path();
            break;
        case UrlState::OpaquePath:
            step = opaque_path();
            break;
        case UrlState::Query:
            step = query();
            break;
        case UrlState::Fragment:
            if (c() != EOF_CP) {
                if (!m_url.m_fragment)
                    m_url.m_fragment = std::string();
                percent_encode_append(*m_url.m_fragment, c(), EncodeSet::Fragment);
            }
            break;
        }
        if (step == Step::Failure)
            return make_error(m_error);
        if (step == Step::Return)
            return {};
        if (c() == EOF_CP && m_pointer >= 0)
            return {};
        ++m_pointer;
    }
}

namespace {

std::u32string strip_tabs_and_newlines(std::u32string_view input)
{
    std::u32string out;
    out.reserve(input.size());
    for (char32_t ch : input) {
        if (!is_tab_or_newline(ch))
            out.push_back(ch);
    }
    return out;
}

} // namespace

Result<Url> UrlParser::parse(std::u32string_view input, const Url* base)
{
    while (!input.empty() && is_c0_control_or_space(input.front()))
        input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back()))
        input.remove_suffix(1);
    bool has_tab_or_newline = false;
    for (char32_t c : input)
        has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
    const std::u32string stripped = has_tab_or_newline ? strip_tabs_and_newlines(input) : std::u32string();
    const std::u32string_view clean = has_tab_or_newline ? std::u32string_view(stripped) : input;
    Url url;
    Machine machine(clean, base, url, UrlState::None);
    auto ok = machine.run();
    if (!ok)
        return make_error(ok.error());
    return url;
}

Result<void> UrlParser::parse_into(std::u32string_view input, Url& url, UrlState state_override)
{
    const std::u32string clean = strip_tabs_and_newlines(input);
    Machine machine(clean, nullptr, url, state_override);
    return machine.run();
}

void UrlParser::set_username(Url& url, std::u32string_view value)
{
    url.m_username = percent_encode(value, EncodeSet::Userinfo);
}

void UrlParser::set_password(Url& url, std::u32string_view value)
{
    url.m_password = percent_encode(value, EncodeSet::Userinfo);
}

std::string UrlParser::serialise_path(const Url& url)
{
    if (url.m_opaque_path)
        return url.m_path.empty() ? std::string() : url.m_path[0];
    std::string out;
    for (const auto& segment : url.m_path) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

} // namespace orv::url::detail
