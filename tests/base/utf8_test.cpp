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

} // namespace
