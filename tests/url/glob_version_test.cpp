// Label glob patterns and version numbers.

#include "framework/glob/glob.hpp"
#include "framework/version/version.hpp"

#include <gtest/gtest.h>

namespace orv {
namespace {

using glob::new_glob_pattern;
using version::parse_version;

struct GlobCase {
    const char* pattern;
    const char* label;
    bool matches;
};

constexpr GlobCase GLOBS[] = {
    { "main", "main", true },
    { "main", "Main", false },
    { "main", "main2", false },
    { "main", "mai", false },
    { "main", "xmain", false },
    { "main", "", false },
    { "", "", true },
    { "", "main", false },
    { "*", "", true },
    { "*", "anything", true },
    { "**", "any-thing", true },
    { "main*", "main", true },
    { "main*", "main-2", true },
    { "main*", "xmain", false },
    { "*main", "the-main", true },
    { "*main", "mainx", false },
    { "m*n", "main", true },
    { "m*n", "mains", false },
    { "a*b*c", "aXbYbZc", true },
    { "a*b*c", "aXbYbZ", false },
    { "m?in", "main", true },
    { "m?in", "mn", false },
    { "m?in", "maain", false },
    { "???", "ab", false },
    { "???", "abc", true },
    { "?", "\xC3\xA9", true }, // one code point, two bytes
    { "w[0-9]", "w5", true },
    { "w[0-9]", "wa", false },
    { "w[!0-9]", "wa", true },
    { "w[!0-9]", "w5", false },
    { "w[abc]", "wb", true },
    { "w[abc]", "wB", false },
    { "w[]x]", "w]", true },
    { "w[*]", "w*", true },
    { "w[*]", "wx", false },
    { "*[0-9]", "window-7", true },
    { "M*", "main", false },
};

TEST(GlobPattern, Matches)
{
    for (const auto& c : GLOBS) {
        auto glob = new_glob_pattern(c.pattern);
        ASSERT_TRUE(glob) << c.pattern << ": " << glob.error();
        EXPECT_EQ(glob->matches(c.label), c.matches) << c.pattern << " against \"" << c.label << "\"";
        EXPECT_EQ(glob->text(), c.pattern);
    }
}

TEST(GlobPattern, RefusesMalformed)
{
    for (const char* bad : { "[", "w[abc", "w[z-a]", "w]", "[!" }) {
        auto glob = new_glob_pattern(bad);
        EXPECT_FALSE(glob) << bad;
        if (!glob) {
            EXPECT_NE(glob.error().find(bad), std::string::npos) << glob.error();
        }
    }
}

struct VersionCase {
    const char* text;
    std::uint64_t major, minor, patch;
    const char* pre_release;
    const char* build;
};

constexpr VersionCase VERSIONS[] = {
    { "0.1.0", 0, 1, 0, "", "" },
    { "1.2.3", 1, 2, 3, "", "" },
    { "10.20.30", 10, 20, 30, "", "" },
    { "1.0.0-alpha", 1, 0, 0, "alpha", "" },
    { "1.0.0-alpha.1", 1, 0, 0, "alpha.1", "" },
    { "1.0.0-0.3.7", 1, 0, 0, "0.3.7", "" },
    { "1.0.0-x-y-z.--", 1, 0, 0, "x-y-z.--", "" },
    { "1.0.0+20130313144700", 1, 0, 0, "", "20130313144700" },
    { "1.0.0-beta+exp.sha.5114f85", 1, 0, 0, "beta", "exp.sha.5114f85" },
    { "1.0.0+build-1.001", 1, 0, 0, "", "build-1.001" },
    { "18446744073709551615.0.0", 18446744073709551615ull, 0, 0, "", "" },
};

TEST(Version, Parses)
{
    for (const auto& c : VERSIONS) {
        auto v = parse_version(c.text);
        ASSERT_TRUE(v) << c.text << ": " << v.error();
        EXPECT_EQ(v->major, c.major) << c.text;
        EXPECT_EQ(v->minor, c.minor) << c.text;
        EXPECT_EQ(v->patch, c.patch) << c.text;
        EXPECT_EQ(v->pre_release, c.pre_release) << c.text;
        EXPECT_EQ(v->build, c.build) << c.text;
    }
}

TEST(Version, RefusesWhatIsNotOne)
{
    for (const char* bad : { "", "1", "1.2", "1.2.3.4", "v1.2.3", " 1.2.3", "1.2.3 ", "01.2.3", "1.02.3", "1.2.03",
             "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b", "1.2.3+a..b", "1.2.3-a_b", "1.2.3+a b", "-1.2.3",
             "1.-2.3", "1..3", "a.b.c", "18446744073709551616.0.0", "1.2.3-\xC3\xA9" }) {
        auto v = parse_version(bad);
        EXPECT_FALSE(v) << "\"" << bad << "\"";
        if (!v) {
            EXPECT_NE(v.error().find("invalid version"), std::string::npos) << v.error();
        }
    }
}

} // namespace
} // namespace orv
