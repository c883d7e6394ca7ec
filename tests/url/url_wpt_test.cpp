// The URL parser against the web-platform-tests data (urltestdata.json and
// toascii.json).

#include "framework/url/url.hpp"
#include "wpt_data.hpp"
#include "wpt_report.hpp"

#include <gtest/gtest.h>

#include <map>

namespace orv::url {
namespace {

using nlohmann::json;
using test::load_wpt;
using test::WptReport;

// Cases where libidn2's UTS #46 processing differs from the URL Standard's
// and no mend in our code reaches; each with the reason.
const std::map<std::string, std::string>& idna_deviations()
{
    static const std::string nv8 = "libidn2 applies IDNA2008's DISALLOWED to a symbol that UTS #46 "
                                   "treats as valid (NV8); telling them apart needs the UTS #46 table";
    static const std::string table = "libidn2's IDNA2008 data disallows a code point that the current "
                                     "UTS #46 table maps or keeps";
    static const std::map<std::string, std::string> cases = {
        { "ftp://%e2%98%83", nv8 + " (U+2603)" },
        { "https://%e2%98%83", nv8 + " (U+2603)" },
        { "a\u2020--", nv8 + " (U+2020)" },
        { "-\u2020", nv8 + " (U+2020)" },
        { "x01234567890123456789012345678901234567890123456789012345678901\u2020", nv8 + " (U+2020)" },
        { "www.lookout\u2027net", nv8 + " (U+2027)" },
        { "\u2665.net", nv8 + " (U+2665)" },
        { "\u04c0.com", table + " (U+04C0)" },
        { "\U0002F868.com", table + " (U+2F868, which maps to U+36FC)" },
        { "\u2183.com", table + " (U+2183)" },
    };
    return cases;
}

std::string describe(const json& c)
{
    std::string s = "input " + c["input"].dump();
    if (c.contains("base") && !c["base"].is_null())
        s += " base " + c["base"].dump();
    return s;
}

// Compares every attribute the data holds; returns the first mismatch.
std::string compare(const Url& url, const json& c)
{
    const std::pair<const char*, std::string> attrs[] = {
        { "href", url.href() },
        { "origin", url.origin() },
        { "protocol", url.protocol() },
        { "username", url.username() },
        { "password", url.password() },
        { "host", url.host() },
        { "hostname", url.hostname() },
        { "port", url.port() },
        { "pathname", url.pathname() },
        { "search", url.search() },
        { "hash", url.hash() },
    };
    for (const auto& [name, got] : attrs) {
        if (!c.contains(name))
            continue;
        const auto want = c[name].get<std::string>();
        if (want != got)
            return std::string(name) + ": got \"" + got + "\", want \"" + want + "\"";
    }
    return {};
}

TEST(UrlWpt, UrlTestData)
{
    const auto data = load_wpt("urltestdata.json");
    ASSERT_TRUE(data) << "the web-platform-tests file is missing: " << test::wpt_path("urltestdata.json");
    ASSERT_TRUE(data->is_array()) << "malformed urltestdata.json";
    WptReport report("urltestdata.json");
    for (const auto& c : *data) {
        if (!c.is_object())
            continue;
        const auto input = c["input"].get<std::string>();
        if (auto it = idna_deviations().find(input); it != idna_deviations().end()) {
            report.skip(describe(c) + ": " + it->second);
            continue;
        }
        std::optional<Url> base;
        if (c.contains("base") && !c["base"].is_null()) {
            auto parsed_base = parse_url(c["base"].get<std::string>());
            if (!parsed_base) {
                ADD_FAILURE() << describe(c) << ": base does not parse: " << parsed_base.error();
                report.fail();
                continue;
            }
            base = *parsed_base;
        }
        auto url = parse_url(input, base ? &*base : nullptr);
        const bool want_failure = c.value("failure", false);
        if (want_failure) {
            if (url) {
                ADD_FAILURE() << describe(c) << ": parsed as " << url->href() << ", want failure";
                report.fail();
            } else {
                report.pass();
            }
            continue;
        }
        if (!url) {
            ADD_FAILURE() << describe(c) << ": failed: " << url.error();
            report.fail();
            continue;
        }
        const auto mismatch = compare(*url, c);
        if (!mismatch.empty()) {
            ADD_FAILURE() << describe(c) << ": " << mismatch;
            report.fail();
        } else {
            report.pass();
        }
    }
}

TEST(UrlWpt, ToAscii)
{
    const auto data = load_wpt("toascii.json");
    ASSERT_TRUE(data) << "the web-platform-tests file is missing: " << test::wpt_path("toascii.json");
    ASSERT_TRUE(data->is_array()) << "malformed toascii.json";
    WptReport report("toascii.json");
    for (const auto& c : *data) {
        if (!c.is_object())
            continue;
        const auto input = c["input"].get<std::string>();
        if (auto it = idna_deviations().find(input); it != idna_deviations().end()) {
            report.skip("input " + c["input"].dump() + ": " + it->second);
            continue;
        }
        // As the data's own harness does: the host of "https://<input>/x".
        auto url = parse_url("https://" + input + "/x");
        if (c["output"].is_null()) {
            if (url) {
                ADD_FAILURE() << "input " << c["input"].dump() << ": host " << url->host() << ", want failure";
                report.fail();
            } else {
                report.pass();
            }
            continue;
        }
        const auto want = c["output"].get<std::string>();
        if (!url) {
            ADD_FAILURE() << "input " << c["input"].dump() << ": failed: " << url.error();
            report.fail();
        } else if (url->host() != want || url->pathname() != "/x") {
            ADD_FAILURE() << "input " << c["input"].dump() << ": host " << url->host() << ", want " << want;
            report.fail();
        } else {
            report.pass();
        }
    }
}

} // namespace
} // namespace orv::url
