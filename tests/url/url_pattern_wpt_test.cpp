// URL patterns against the web-platform-tests data (urlpatterntestdata.json):
// construction, the normalised component patterns, test() and exec().

#include "framework/url_pattern/url_pattern.hpp"
#include "wpt_data.hpp"
#include "wpt_report.hpp"

#include <gtest/gtest.h>

namespace orv::url {
namespace {

using nlohmann::json;

constexpr std::array<const char*, URL_COMPONENT_COUNT> NAMES
    = { "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash" };

UrlPatternInit init_from(const json& o)
{
    UrlPatternInit init;
    std::optional<std::string>* members[] = { &init.protocol, &init.username, &init.password, &init.hostname,
        &init.port, &init.pathname, &init.search, &init.hash };
    for (std::size_t i = 0; i < URL_COMPONENT_COUNT; ++i) {
        if (o.contains(NAMES[i]))
            *members[i] = o[NAMES[i]].get<std::string>();
    }
    if (o.contains("baseURL"))
        init.base_url = o["baseURL"].get<std::string>();
    return init;
}

struct Arguments {
    bool binding_error { false }; // arguments that script bindings refuse
    std::optional<UrlPatternInit> init;
    std::string input;
    std::optional<std::string> base;
    UrlPatternOptions options;
};

// The constructor's overloads: (input, baseURL, options) and (input, options).
Arguments arguments_from(const json& args)
{
    Arguments a;
    if (args.empty()) {
        a.init = UrlPatternInit {};
        return a;
    }
    if (args[0].is_object())
        a.init = init_from(args[0]);
    else
        a.input = args[0].get<std::string>();
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i].is_string() && i == 1) {
            a.base = args[i].get<std::string>();
        } else if (args[i].is_object() && i == args.size() - 1) {
            a.options.ignore_case = args[i].value("ignoreCase", false);
        } else {
            a.binding_error = true;
        }
    }
    return a;
}

std::string expected_pattern(const json& c, std::size_t i)
{
    const char* name = NAMES[i];
    if (c.contains("expected_obj") && c["expected_obj"].contains(name))
        return c["expected_obj"][name].get<std::string>();
    const json& args = c["pattern"];
    if (c.contains("exactly_empty_components")) {
        for (const auto& e : c["exactly_empty_components"]) {
            if (e == name)
                return "";
        }
    }
    const bool object = !args.empty() && args[0].is_object();
    if (object && args[0].contains(name) && !args[0][name].get<std::string>().empty())
        return args[0][name].get<std::string>();
    static const std::map<std::string, std::vector<std::string>> earlier = {
        { "protocol", {} },
        { "username", {} },
        { "password", {} },
        { "hostname", { "protocol" } },
        { "port", { "protocol", "hostname" } },
        { "pathname", { "protocol", "hostname", "port" } },
        { "search", { "protocol", "hostname", "port", "pathname" } },
        { "hash", { "protocol", "hostname", "port", "pathname", "search" } },
    };
    if (object) {
        for (const auto& e : earlier.at(name)) {
            if (args[0].contains(e))
                return "*";
        }
    }
    std::optional<std::string> base;
    if (object && args[0].contains("baseURL"))
        base = args[0]["baseURL"].get<std::string>();
    else if (args.size() > 1 && args[1].is_string())
        base = args[1].get<std::string>();
    if (base && i != 1 && i != 2) {
        auto url = parse_url(*base);
        if (!url)
            return "<base URL does not parse>";
        const std::string values[] = { url->scheme(), "", "", url->hostname(), url->port(), url->pathname(),
            url->query().value_or(""), url->fragment().value_or("") };
        return values[i];
    }
    return "*";
}

std::string describe(const json& c)
{
    return "pattern " + c["pattern"].dump() + (c.contains("inputs") ? " inputs " + c["inputs"].dump() : "");
}

bool is_empty_component(const json& c, const char* name)
{
    if (!c.contains("exactly_empty_components"))
        return false;
    for (const auto& e : c["exactly_empty_components"]) {
        if (e == name)
            return true;
    }
    return false;
}

// Compares one component of an exec() result; returns the mismatch.
std::string compare_component(const json& c, const ComponentResult& got, std::size_t i)
{
    json want;
    if (c["expected_match"].contains(NAMES[i])) {
        want = c["expected_match"][NAMES[i]];
    } else {
        want = { { "input", "" }, { "groups", json::object() } };
        if (!is_empty_component(c, NAMES[i]))
            want["groups"]["0"] = "";
    }
    json have = { { "input", got.input }, { "groups", json::object() } };
    for (const auto& [name, value] : got.groups)
        have["groups"][name] = value ? json(*value) : json(nullptr);
    if (have != want)
        return std::string(NAMES[i]) + ": got " + have.dump() + ", want " + want.dump();
    return {};
}

// Runs one case; returns the first mismatch, or empty when it passes.
std::string run_case(const json& c)
{
    const Arguments a = arguments_from(c["pattern"]);
    const bool want_error = c.contains("expected_obj") && c["expected_obj"] == "error";
    Result<UrlPattern> pattern = a.init ? (a.base ? Result<UrlPattern>(make_error("base URL beside an init dictionary"))
                                                  : UrlPattern::create(*a.init, a.options))
                                        : UrlPattern::create(a.input, a.base, a.options);
    if (want_error)
        return pattern ? "constructed, want an error" : "";
    if (!pattern)
        return "construction failed: " + pattern.error();
    for (std::size_t i = 0; i < URL_COMPONENT_COUNT; ++i) {
        const auto want = expected_pattern(c, i);
        const auto& got = pattern->pattern(static_cast<UrlComponent>(i));
        if (got != want)
            return std::string("pattern of ") + NAMES[i] + ": got \"" + got + "\", want \"" + want + "\"";
    }
    if (!c.contains("inputs"))
        return {};
    const Arguments in = arguments_from(c["inputs"]);
    UrlPatternInput input { in.init, in.input, in.base };
    auto result = pattern->exec(input);
    if (c["expected_match"] == "error")
        return result ? "exec succeeded, want an error" : "";
    if (!result)
        return "exec failed: " + result.error();
    if (!in.init && !in.base && pattern->test(in.input) != result->has_value())
        return "test() and exec() disagree";
    if (c["expected_match"].is_null())
        return result->has_value() ? "matched, want no match" : "";
    if (!result->has_value())
        return "no match, want a match";
    for (std::size_t i = 0; i < URL_COMPONENT_COUNT; ++i) {
        auto mismatch = compare_component(c, (**result).components[i], i);
        if (!mismatch.empty())
            return mismatch;
    }
    return {};
}

// Cases that need what only script bindings do, or what the engine lacks.
std::optional<std::string> skip_reason(const json& c)
{
    if (arguments_from(c["pattern"]).binding_error || (c.contains("inputs") && arguments_from(c["inputs"]).binding_error))
        return "arguments that only script overload resolution refuses";
    // U+1F6B2 is valid under UTS #46 (NV8) but IDNA2008-disallowed in libidn2.
    if (c["pattern"].dump() == "[\"http://\U0001F6B2.com/\"]")
        return "libidn2 applies IDNA2008's DISALLOWED to U+1F6B2, which UTS #46 treats as valid (NV8)";
    return std::nullopt;
}

TEST(UrlPatternWpt, UrlPatternTestData)
{
    const auto data = test::load_wpt("urlpatterntestdata.json");
    ASSERT_TRUE(data) << "the web-platform-tests file is missing: " << test::wpt_path("urlpatterntestdata.json");
    ASSERT_TRUE(data->is_array()) << "malformed urlpatterntestdata.json";
    test::WptReport report("urlpatterntestdata.json");
    for (const auto& c : *data) {
        if (auto why = skip_reason(c)) {
            report.skip(describe(c) + ": " + *why);
            continue;
        }
        const auto mismatch = run_case(c);
        if (mismatch.empty()) {
            report.pass();
        } else {
            report.fail();
            ADD_FAILURE() << describe(c) << ": " << mismatch;
        }
    }
}

} // namespace
} // namespace orv::url
