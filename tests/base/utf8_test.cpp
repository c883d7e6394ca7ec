#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace {

using orv::utf8_lossy;

TEST(Utf8, ReplacesEachMaximalInvalidSubpart)
{
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(utf8_lossy("plain"), "plain");
    EXPECT_EQ(utf8_lossy("\xE2\x80\xA6"), "\xE2\x80\xA6");
    EXPECT_EQ(utf8_lossy("\xE2\x80"), fffd); // truncated: one replacement
    EXPECT_EQ(utf8_lossy("\xE0\x80\x80"), fffd + fffd + fffd); // overlong: each byte
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), fffd + fffd + fffd); // surrogate
    EXPECT_EQ(utf8_lossy("\xF4\x90\x80\x80"), fffd + fffd + fffd + fffd); // above U+10FFFF
    EXPECT_EQ(utf8_lossy("a\xC3(b"), "a" + fffd + "(b");
    EXPECT_EQ(utf8_lossy(std::string_view("\0x", 2)), std::string("\0x", 2));
}

TEST(Utf8, ValidityMatchesTheReplacement)
{
    for (std::string_view bytes : { "plain", "\xE2\x80\xA6", "\xF0\x9F\x9A\xB2" })
        EXPECT_TRUE(orv::is_valid_utf8(bytes)) << bytes;
    for (std::string_view bytes : { "\xE2\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF" })
        EXPECT_FALSE(orv::is_valid_utf8(bytes)) << bytes;
}

struct SequenceCase {
    const char* name;
    std::string_view bytes;
    std::size_t length;
    bool well_formed;
    char32_t code_point;
};

TEST(Utf8, SequenceAtTheStart)
{
    const SequenceCase cases[] = {
        { "ascii", "a", 1, true, U'a' },
        { "two_bytes", "\xC3\xA9", 2, true, 0xE9 },
        { "three_bytes", "\xE2\x80\xA6", 3, true, 0x2026 },
        { "four_bytes", "\xF0\x9F\x9A\xB2", 4, true, 0x1F6B2 },
        { "truncated_three", "\xE2\x80", 2, false, 0 },
        { "bad_second_byte", "\xE2(", 1, false, 0 },
        { "overlong", "\xE0\x80\x80", 1, false, 0 },
        { "surrogate", "\xED\xA0\x80", 1, false, 0 },
        { "above_max", "\xF4\x90\x80\x80", 1, false, 0 },
        { "bad_third_byte", "\xF0\x9F\x41", 2, false, 0 },
        { "lead_c0", "\xC0\xAF", 1, false, 0 },
    };
    for (const auto& c : cases) {
        auto sequence = orv::utf8_sequence_at(c.bytes, 0);
        EXPECT_EQ(sequence.length, c.length) << c.name;
        EXPECT_EQ(sequence.well_formed, c.well_formed) << c.name;
        if (c.well_formed) {
            EXPECT_EQ(orv::utf8_code_point(c.bytes.substr(0, c.length)), c.code_point) << c.name;
        }
    }
}

} // namespace
