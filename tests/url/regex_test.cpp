// ECMAScript regular expressions on PCRE2: the places where the engines
// differ, and patterns that must be refused rather than matched loosely.

#include "framework/regex/regex.hpp"
#include "framework/url_pattern/url_pattern.hpp"

#include <gtest/gtest.h>

namespace orv::url {
namespace {

using regex::Regex;

struct MatchCase {
    const char* source;
    const char* subject;
    bool matches;
};

constexpr MatchCase MATCHES[] = {
    { "^a.c$", "a\nc", false }, // '.' stops at line terminators
    { "^a.c$", "a\xE2\x80\xA8" "c", false }, // U+2028
    { "^a.c$", "a\x0B" "c", true }, // but not at a vertical tab
    { "^\\s$", "\xC2\xA0", true }, // U+00A0 is white space
    { "^\\s$", "\xEF\xBB\xBF", true }, // so is U+FEFF
    { "^\\S$", "\xC2\xA0", false },
    { "^\\d$", "\xD9\xA3", false }, // \d stays ASCII
    { "^\\w$", "\xC3\xA9", false },
    { "^a$", "a\n", false }, // '$' only at the very end
    { "^[^]$", "\n", true },
    { "^[]$", "a", false },
    { "^\\v$", "\x0B", true },
    { "^\\v$", "\n", false },
    { "^\\u{1F6B2}$", "\xF0\x9F\x9A\xB2", true },
    { "^\\ud83d\\udeb2$", "\xF0\x9F\x9A\xB2", true },
    { "^[[a-z]--[aeiou]]$", "b", true },
    { "^[[a-z]--[aeiou]]$", "e", false },
    { "^[\\w&&\\d]$", "5", true },
    { "^[\\w&&\\d]$", "x", false },
    { "^[^[a-z]--b]$", "b", true },
    { "^[^[a-z]--b]$", "c", false },
    { "^\\p{Lu}$", "\xC3\x89", true },
    { "^\\p{Script=Greek}$", "\xCE\xB1", true },
    { "^(?<x>a)\\k<x>$", "aa", true },
    { "^(a)\\1$", "aa", true },
    { "^\\0$", std::string_view("\0", 1).data(), true },
    { "^a{2}$", "aa", true },
    { "^a{2,}$", "a", false },
};

TEST(Regex, EcmaScriptMeaning)
{
    for (const auto& c : MATCHES) {
        auto regex = Regex::compile(c.source, false);
        ASSERT_TRUE(regex) << c.source << ": " << regex.error();
        const std::string_view subject = std::string_view(c.source) == "^\\0$" ? std::string_view("\0", 1) : c.subject;
        EXPECT_EQ(regex->matches(subject), c.matches) << "/" << c.source << "/ against \"" << c.subject << "\"";
    }
}

TEST(Regex, EmptyIterationLeavesGroupUndefined)
{
    auto regex = Regex::compile("^(.*)(.*)?$", false);
    ASSERT_TRUE(regex) << regex.error();
    std::vector<std::optional<std::string>> groups;
    ASSERT_TRUE(regex->match("foobar", groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], "foobar");
    EXPECT_EQ(groups[1], std::nullopt);
}

TEST(Regex, RefusesWhatScriptRefusesOrTheEngineLacks)
{
    for (const char* bad : { "\\m", "\\H", "a{", "a}", "]", "(?R)", "(?P<x>a)", "a**", "\\1", "[(]", "[a&&&b]",
             "[a-z&&b]", "[a--b&&c]", "[\\q{abc}]", "\\ud800", "a{2,1}", "(?<=a+)b", "\\p{NoSuchProperty}",
             "(", "[a", "\\", "\\c1", "\\00", "\\k<nope>", "(?<a>x)(?<a>y)" }) {
        auto regex = Regex::compile(bad, false);
        EXPECT_FALSE(regex) << "/" << bad << "/ compiled";
    }
}

TEST(Regex, DeepNestingIsAnError)
{
    const std::string groups = std::string(100000, '(') + "a" + std::string(100000, ')');
    EXPECT_FALSE(Regex::compile(groups, false));
    const std::string classes = std::string(100000, '[') + "a" + std::string(100000, ']');
    EXPECT_FALSE(Regex::compile(classes, false));
}

TEST(Regex, UncompilableGroupFailsThePattern)
{
    // Never a pattern that silently matches everything.
    for (const char* path : { "/(\\m)", "/(a{2,1})", "/((?<=a+)b)", "/([\\q{ab}])" }) {
        UrlPatternInit init;
        init.pathname = path;
        auto pattern = UrlPattern::create(init);
        EXPECT_FALSE(pattern) << path;
        if (!pattern) {
            EXPECT_NE(pattern.error().find("pathname"), std::string::npos) << pattern.error();
        }
    }
}

TEST(Regex, IgnoreCase)
{
    auto regex = Regex::compile("^stra\\u00dfe$", true);
    ASSERT_TRUE(regex);
    EXPECT_TRUE(regex->matches("STRA\xC3\x9F" "E"));
    EXPECT_FALSE(regex->matches("STRASSE")); // simple case folding only
}

} // namespace
} // namespace orv::url
