// Where our code mends libidn2 towards the URL Standard's UTS #46 options:
// no hyphen or DNS-length checks, newer table entries, and A-labels.

#include "framework/url/url.hpp"

#include <gtest/gtest.h>

namespace orv::url {
namespace {

struct HostCase {
    const char* host;
    const char* ascii; // nullptr: the URL does not parse
};

constexpr HostCase HOSTS[] = {
    { "-x.\xC3\x9F", "-x.xn--zca" }, // leading hyphen beside a label libidn2 must encode
    { "x-.\xC3\x9F", "x-.xn--zca" },
    { "ab--c.\xC3\x9F", "ab--c.xn--zca" }, // hyphens in the third and fourth place
    { "-\xC3\xA9-", "xn-----bja" },
    { "x01234567890123456789012345678901234567890123456789012345678901x.\xC3\x9F",
        "x01234567890123456789012345678901234567890123456789012345678901x.xn--zca" }, // 64-letter label
    { "\xE1\xBA\x9E.com", "xn--zca.com" }, // U+1E9E maps to U+00DF, not "ss"
    { "look\xE1\xA0\x8Eout.net", "lookout.net" }, // U+180E is ignored
    { "look\xE2\x81\xABout.net", "lookout.net" }, // U+206B is ignored
    { "xn--zca.\xC3\x9F", "xn--zca.xn--zca" },
    { "xn--a.\xC3\x9F", nullptr }, // a bad A-label beside Unicode text
    { "xn--ZCA.\xC3\x9F", "xn--zca.xn--zca" },
    { "xn--a.com", "xn--a.com" }, // an all-ASCII domain passes as it is
    { "\xE2\x80\x8D.example", nullptr }, // ZWJ without context
    { "\xD9\x8A" "a", nullptr }, // bidi rule
    { "a\xC2\xAD" "b", "ab" },
    { "\xEF\xBC\xA1\xEF\xBC\xA2\xE3\x80\x82" "com", "ab.com" }, // full-width letters, ideographic full stop
};

TEST(IdnaMends, Hosts)
{
    for (const auto& c : HOSTS) {
        auto url = parse_url(std::string("https://") + c.host + "/");
        if (!c.ascii) {
            EXPECT_FALSE(url) << c.host << " gave " << (url ? url->hostname() : "");
            continue;
        }
        ASSERT_TRUE(url) << c.host << ": " << url.error();
        EXPECT_EQ(url->hostname(), c.ascii) << c.host;
    }
}

} // namespace
} // namespace orv::url
