#include "framework/assets/csp.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>

namespace orv::assets {
namespace {

std::string_view trim(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

CspDirective parse_directive(std::string_view text)
{
    CspDirective directive;
    bool first = true;
    while (!text.empty()) {
        std::size_t blank = text.find(' ');
        std::string_view token = text.substr(0, blank);
        if (!token.empty()) {
            if (first)
                directive.name = token;
            else
                directive.sources.emplace_back(token);
            first = false;
        }
        if (blank == std::string_view::npos)
            break;
        text.remove_prefix(blank + 1);
    }
    return directive;
}

} // namespace

std::vector<CspDirective> parse_csp(std::string_view policy)
{
    std::vector<CspDirective> directives;
    while (true) {
        std::size_t semicolon = policy.find(';');
        std::string_view part = trim(policy.substr(0, semicolon));
        if (!part.empty())
            directives.push_back(parse_directive(part));
        if (semicolon == std::string_view::npos)
            break;
        policy.remove_prefix(semicolon + 1);
    }
    return directives;
}

std::string write_csp(const std::vector<CspDirective>& directives)
{
    std::string out;
    for (const auto& directive : directives) {
        if (!out.empty())
            out += "; ";
        out += directive.name;
        for (const auto& source : directive.sources) {
            out += ' ';
            out += source;
        }
    }
    return out;
}

void add_page_sources(std::vector<CspDirective>& directives, std::string_view name,
    const std::vector<std::uint64_t>& nonces, const std::vector<std::string_view>& hashes)
{
    auto it = std::find_if(directives.begin(), directives.end(), [&](const CspDirective& d) { return d.name == name; });
    if (it == directives.end())
        it = directives.insert(directives.end(), CspDirective { std::string(name), {} });
    auto& sources = it->sources;
    if (std::find(sources.begin(), sources.end(), "'self'") == sources.end())
        sources.emplace_back("'self'");
    for (auto nonce : nonces)
        sources.push_back("'nonce-" + std::to_string(nonce) + "'");
    for (auto hash : hashes)
        sources.emplace_back(hash);
}

std::uint64_t random_nonce()
{
    // sodium_init is idempotent and thread-safe; the static keeps it to one call.
    static const int ready = sodium_init();
    if (ready < 0)
        std::abort(); // no random source: nothing safe to serve with
    std::uint64_t value = 0;
    randombytes_buf(&value, sizeof value);
    return value;
}

std::vector<std::uint64_t> fill_nonces(std::string& page, std::string_view placeholder)
{
    std::vector<std::uint64_t> nonces;
    if (placeholder.empty())
        return nonces;
    for (std::size_t at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at)) {
        std::uint64_t nonce = random_nonce();
        std::string text = std::to_string(nonce);
        page.replace(at, placeholder.size(), text);
        at += text.size();
        nonces.push_back(nonce);
    }
    return nonces;
}

} // namespace orv::assets
