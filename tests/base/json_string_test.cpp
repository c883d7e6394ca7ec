#include "base/json_string.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PlainCase {
    const char* name;
    std::string text;
    bool plain;
};

// The fast path reads eight bytes at a time: each character that needs an
// escape is also tried where it falls at the end of such a block and after it.
std::vector<PlainCase> plain_cases()
{
    std::vector<PlainCase> cases = {
        { "empty", "", true },
        { "base64", "QUJD+/8=", true },
        { "del_stands_for_itself", "a\x7f", true },
        { "two_byte_utf8", "caf\xC3\xA9", true },
        { "four_byte_utf8", "\xF0\x9F\x9A\xB2", true },
        { "truncated_utf8", "caf\xC3", false },
        { "surrogate", "\xED\xA0\x80", false },
        { "lone_continuation", "\x80", false },
    };
    const std::pair<const char*, char> escaped[] = { { "quote", '"' }, { "backslash", '\\' }, { "nul", '\0' },
        { "line_feed", '\n' }, { "unit_separator", '\x1f' } };
    for (auto [name, c] : escaped) {
        for (std::size_t at : { 0, 7, 8, 15, 70 }) {
            std::string text(71, 'A');
            text[at] = c;
            cases.push_back({ name, text, false });
        }
    }
    return cases;
}

TEST(JsonString, NeedsNoEscapeOnlyForPlainUtf8)
{
    for (const auto& c : plain_cases()) {
        EXPECT_EQ(orv::needs_no_json_escape(c.text), c.plain) << c.name << " (" << c.text.size() << " bytes)";
        EXPECT_EQ(orv::is_plain_json_string('"' + c.text + '"'), c.plain) << c.name;
    }
}

TEST(JsonString, PlainStringNeedsBothQuotes)
{
    for (std::string_view json : { "", "\"", "abc", "\"abc", "abc\"", "\"a\"b\"" })
        EXPECT_FALSE(orv::is_plain_json_string(json)) << json;
    EXPECT_TRUE(orv::is_plain_json_string("\"\""));
}

TEST(JsonString, PlainRunStopsAtTheFirstByteToLookAt)
{
    EXPECT_EQ(orv::plain_ascii_run("abcdefghij\"k"), 10u);
    EXPECT_EQ(orv::plain_ascii_run("abcdefghijkl\xC3\xA9"), 12u);
    EXPECT_EQ(orv::plain_ascii_run("abc"), 3u);
}

} // namespace
