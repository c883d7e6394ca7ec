// Answers URL and URL pattern questions read as JSON lines on standard
// input, one JSON line each on standard output, for the differential test
// against the script implementations.

#include "framework/url_pattern/url_pattern.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <string>

namespace {

using nlohmann::json;
using namespace orv::url;

constexpr std::array<const char*, URL_COMPONENT_COUNT> NAMES
    = { "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash" };

json describe_url(const Url& url)
{
    return { { "ok", true }, { "href", url.href() }, { "origin", url.origin() }, { "protocol", url.protocol() },
        { "username", url.username() }, { "password", url.password() }, { "host", url.host() },
        { "hostname", url.hostname() }, { "port", url.port() }, { "pathname", url.pathname() },
        { "search", url.search() }, { "hash", url.hash() } };
}

json answer_url(const json& q)
{
    std::optional<Url> base;
    if (q.contains("base") && q["base"].is_string()) {
        auto b = parse_url(q["base"].get<std::string>());
        if (!b)
            return { { "ok", false }, { "error", b.error() } };
        base = *b;
    }
    auto url = parse_url(q["input"].get<std::string>(), base ? &*base : nullptr);
    if (!url)
        return { { "ok", false }, { "error", url.error() } };
    return describe_url(*url);
}

json answer_pattern(const json& q)
{
    auto pattern = UrlPattern::create(q["pattern"].get<std::string>(), std::nullopt);
    if (!pattern)
        return { { "ok", false }, { "error", pattern.error() } };
    json out = { { "ok", true }, { "tests", json::array() } };
    for (std::size_t i = 0; i < URL_COMPONENT_COUNT; ++i)
        out[NAMES[i]] = pattern->pattern(static_cast<UrlComponent>(i));
    for (const auto& input : q["inputs"])
        out["tests"].push_back(pattern->test(input.get<std::string>()));
    return out;
}

} // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const json q = json::parse(line, nullptr, false);
        json a;
        if (q.is_discarded() || !q.is_object())
            a = { { "ok", false }, { "error", "malformed question" } };
        else if (q.value("kind", "") == "pattern")
            a = answer_pattern(q);
        else
            a = answer_url(q);
        std::cout << a.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    }
    return 0;
}
