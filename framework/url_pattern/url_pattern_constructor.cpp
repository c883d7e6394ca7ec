// "parse a constructor string" of the URL Pattern Standard: splits a pattern
// written as one string into its components.

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "framework/url_pattern/url_pattern.hpp"
#include "framework/url_pattern/url_pattern_canon.hpp"
#include "framework/url_pattern/url_pattern_component.hpp"
#include "framework/url_pattern/url_pattern_tokenizer.hpp"

namespace orv::url {

namespace {

using detail::Token;
using detail::TokenType;

enum class State { Init, Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

class ConstructorStringParser {
public:
    ConstructorStringParser(std::u32string_view input, std::vector<Token> tokens)
        : m_input(input)
        , m_tokens(std::move(tokens))
    {
    }

    Result<UrlPatternInit> run();

private:
    const Token& safe_token(std::size_t index) const
    {
        return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
    }
    bool is_non_special_pattern_char(std::size_t index, char32_t value) const
    {
        const Token& t = safe_token(index);
        if (t.value.size() != 1 || t.value[0] != value)
            return false;
        return t.type == TokenType::Char || t.type == TokenType::EscapedChar || t.type == TokenType::InvalidChar;
    }
    bool is_protocol_suffix() const { return is_non_special_pattern_char(m_token_index, ':'); }
    bool next_is_authority_slashes() const
    {
        return is_non_special_pattern_char(m_token_index + 1, '/') && is_non_special_pattern_char(m_token_index + 2, '/');
    }
    bool is_identity_terminator() const { return is_non_special_pattern_char(m_token_index, '@'); }
    bool is_password_prefix() const { return is_non_special_pattern_char(m_token_index, ':'); }
    bool is_port_prefix() const { return is_non_special_pattern_char(m_token_index, ':'); }
    bool is_pathname_start() const { return is_non_special_pattern_char(m_token_index, '/'); }
    bool is_search_prefix() const
    {
        if (is_non_special_pattern_char(m_token_index, '?'))
            return true;
        if (m_tokens[m_token_index].value != U"?")
            return false;
        if (m_token_index == 0)
            return true;
        const TokenType previous = safe_token(m_token_index - 1).type;
        return !(previous == TokenType::Name || previous == TokenType::Regexp || previous == TokenType::Close
            || previous == TokenType::Asterisk);
    }
    bool is_hash_prefix() const { return is_non_special_pattern_char(m_token_index, '#'); }
    bool is_group_open() const { return m_tokens[m_token_index].type == TokenType::Open; }
    bool is_group_close() const { return m_tokens[m_token_index].type == TokenType::Close; }
    bool is_ipv6_open() const { return is_non_special_pattern_char(m_token_index, '['); }
    bool is_ipv6_close() const { return is_non_special_pattern_char(m_token_index, ']'); }

    std::string make_component_string() const
    {
        const std::size_t start = safe_token(m_component_start).index;
        const std::size_t end = m_tokens[m_token_index].index;
        return utf8_encode(m_input.substr(start, end - start));
    }
    void rewind()
    {
        m_token_index = m_component_start;
        m_token_increment = 0;
    }
    void rewind_and_set_state(State s)
    {
        rewind();
        m_state = s;
    }
    std::optional<std::string>* field(State s)
    {
        switch (s) {
        case State::Protocol:
            return &m_result.protocol;
        case State::Username:
            return &m_result.username;
        case State::Password:
            return &m_result.password;
        case State::Hostname:
            return &m_result.hostname;
        case State::Port:
            return &m_result.port;
        case State::Pathname:
            return &m_result.pathname;
        case State::Search:
            return &m_result.search;
        case State::Hash:
            return &m_result.hash;
        default:
            return nullptr;
        }
    }
    void change_state(State new_state, std::size_t skip);
    Result<void> compute_protocol_matches_special_scheme();

    std::u32string_view m_input;
    std::vector<Token> m_tokens;
    UrlPatternInit m_result;
    std::size_t m_component_start { 0 };
    std::size_t m_token_index { 0 };
    std::size_t m_token_increment { 1 };
    std::size_t m_group_depth { 0 };
    std::size_t m_ipv6_depth { 0 };
    bool m_protocol_matches_special_scheme { false };
    State m_state { State::Init };
};

void ConstructorStringParser::change_state(State new_state, std::size_t skip)
{
    const State s = m_state;
    if (s != State::Init && s != State::Authority && s != State::Done)
        *field(s) = make_component_string();
    if (s != State::Init && new_state != State::Done) {
        const bool before_host = s == State::Protocol || s == State::Authority || s == State::Username || s == State::Password;
        if (before_host
            && (new_state == State::Port || new_state == State::Pathname || new_state == State::Search || new_state == State::Hash)
            && !m_result.hostname)
            m_result.hostname = "";
        if ((before_host || s == State::Hostname || s == State::Port) && (new_state == State::Search || new_state == State::Hash)
            && !m_result.pathname)
            m_result.pathname = m_protocol_matches_special_scheme ? "/" : "";
        if ((before_host || s == State::Hostname || s == State::Port || s == State::Pathname) && new_state == State::Hash
            && !m_result.search)
            m_result.search = "";
    }
    m_state = new_state;
    m_token_index += skip;
    m_component_start = m_token_index;
    m_token_increment = 0;
}

Result<void> ConstructorStringParser::compute_protocol_matches_special_scheme()
{
    auto component = detail::compile_component(make_component_string(), detail::canonicalize_protocol, detail::default_options());
    if (!component)
        return make_error(component.error());
    m_protocol_matches_special_scheme = detail::matches_special_scheme(*component);
    return {};
}

Result<UrlPatternInit> ConstructorStringParser::run()
{
    while (m_token_index < m_tokens.size()) {
        m_token_increment = 1;
        if (m_tokens[m_token_index].type == TokenType::End) {
            if (m_state == State::Init) {
                rewind();
                if (is_hash_prefix())
                    change_state(State::Hash, 1);
                else if (is_search_prefix())
                    change_state(State::Search, 1);
                else
                    change_state(State::Pathname, 0);
                m_token_index += m_token_increment;
                continue;
            }
            if (m_state == State::Authority) {
                rewind_and_set_state(State::Hostname);
                m_token_index += m_token_increment;
                continue;
            }
            change_state(State::Done, 0);
            break;
        }
        if (is_group_open()) {
            ++m_group_depth;
            m_token_index += m_token_increment;
            continue;
        }
        if (m_group_depth > 0) {
            if (is_group_close()) {
                --m_group_depth;
            } else {
                m_token_index += m_token_increment;
                continue;
            }
        }
        switch (m_state) {
        case State::Init:
            if (is_protocol_suffix())
                rewind_and_set_state(State::Protocol);
            break;
        case State::Protocol:
            if (is_protocol_suffix()) {
                if (auto ok = compute_protocol_matches_special_scheme(); !ok)
                    return make_error(ok.error());
                State next = State::Pathname;
                std::size_t skip = 1;
                if (next_is_authority_slashes()) {
                    next = State::Authority;
                    skip = 3;
                } else if (m_protocol_matches_special_scheme) {
                    next = State::Authority;
                }
                change_state(next, skip);
            }
            break;
        case State::Authority:
            if (is_identity_terminator())
                rewind_and_set_state(State::Username);
            else if (is_pathname_start() || is_search_prefix() || is_hash_prefix())
                rewind_and_set_state(State::Hostname);
            break;
        case State::Username:
            if (is_password_prefix())
                change_state(State::Password, 1);
            else if (is_identity_terminator())
                change_state(State::Hostname, 1);
            break;
        case State::Password:
            if (is_identity_terminator())
                change_state(State::Hostname, 1);
            break;
        case State::Hostname:
            if (is_ipv6_open())
                ++m_ipv6_depth;
            else if (is_ipv6_close())
                m_ipv6_depth = m_ipv6_depth > 0 ? m_ipv6_depth - 1 : 0;
            else if (is_port_prefix() && m_ipv6_depth == 0)
                change_state(State::Port, 1);
            else if (is_pathname_start())
                change_state(State::Pathname, 0);
            else if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Port:
            if (is_pathname_start())
                change_state(State::Pathname, 0);
            else if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Pathname:
            if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Search:
            if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Hash:
        case State::Done:
            break;
        }
        m_token_index += m_token_increment;
    }
    if (m_result.hostname && !m_result.port)
        m_result.port = "";
    return m_result;
}

} // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input)
{
    const std::u32string cps = utf8_decode(input);
    auto tokens = detail::tokenize(cps, detail::TokenizePolicy::Lenient);
    if (!tokens)
        return make_error(tokens.error());
    return ConstructorStringParser(cps, std::move(*tokens)).run();
}

} // namespace orv::url
