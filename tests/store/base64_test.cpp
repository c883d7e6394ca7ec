#include "src/store/base64.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace orv::store {
namespace {

Bytes bytes_of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

struct EncodeCase {
    std::string_view plain;
    std::string_view text;
};

TEST(Base64, EncodesWithPadding)
{
    const EncodeCase cases[] = {
        { "", "" },
        { "a", "YQ==" },
        { "ab", "YWI=" },
        { "abc", "YWJj" },
        { "abcd", "YWJjZA==" },
        { "abcdefgh", "YWJjZGVmZ2g=" },
        { std::string_view("\xff\xfe\xfd\x00\x01", 5), "//79AAE=" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_base64(bytes_of(c.plain)), c.text) << c.plain;
        // The answer of a load: the same text as a JSON string.
        EXPECT_EQ(encode_base64_between(bytes_of(c.plain), "\""), "\"" + std::string(c.text) + "\"") << c.plain;
    }
}

struct DecodeCase {
    const char* name;
    std::string_view text;
    std::string_view plain;
};

TEST(Base64, DecodesLeniently)
{
    const DecodeCase cases[] = {
        { "canonical", "YWJjZA==", "abcd" },
        { "no padding", "YWJjZA", "abcd" },
        { "two chars padded", "YWI=", "ab" },
        { "two chars bare", "YWI", "ab" },
        { "one byte", "YQ", "a" },
        { "whitespace anywhere", "YW Jj\r\n", "abc" },
        { "every ignored byte", "\tY\nW\fJ\rj =", "abc" },
        { "padding inside does not end the data", "YQ==YQ==", "\x61\x06\x10" },
        { "lone final character", "YWJjZ", "abcd" },
        { "non-zero pad bits", "QR==", "A" },
        { "empty", "", "" },
        { "only ignored bytes", " \n==\t", "" },
        { "line breaks every 76", "YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXpBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWjAxMjM0\nNTY3ODk=\n",
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" },
    };
    for (const auto& c : cases) {
        auto decoded = decode_base64(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(*decoded, bytes_of(c.plain)) << c.name;
    }
}

TEST(Base64, RefusesBytesOutsideTheAlphabet)
{
    const std::string_view bad[] = { "\v", std::string_view("\0", 1), "-", "_", ".", "*", "\xc3\xa9" };
    for (std::string_view b : bad) {
        // Wherever it stands: alone, in a clean run, after an ignored byte.
        for (std::string text : { std::string(b), "YWJj" + std::string(b) + "ZA==", "YWJjZGVm" + std::string(b),
                 std::string(b) + "YWJjZGVmZ2hp", "YW Jj" + std::string(b) }) {
            auto decoded = decode_base64(text);
            ASSERT_FALSE(decoded.has_value()) << text;
            EXPECT_EQ(decoded.error(), "Invalid base64");
        }
    }
}

TEST(Base64, CleaningDropsOnlyTheIgnoredBytes)
{
    EXPECT_EQ(clean_base64_input(" Y\tW\nJ\f\rj=\v-"), "YWJj\v-");
    EXPECT_EQ(clean_base64_input("= \n"), "");
}

// Every length round-trips, through the fast paths and the tails alike,
// with and without line breaks.
TEST(Base64, RoundTripsEveryLength)
{
    std::mt19937 random(7);
    for (std::size_t size = 0; size < 200; ++size) {
        Bytes plain(size);
        for (auto& byte : plain)
            byte = static_cast<std::uint8_t>(random());
        std::string text = encode_base64(plain);
        ASSERT_EQ(text.size(), (size + 2) / 3 * 4);
        auto decoded = decode_base64(text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, plain) << size;

        std::string wrapped;
        for (std::size_t i = 0; i < text.size(); ++i) {
            wrapped += text[i];
            if (i % 7 == 6)
                wrapped += "\r\n";
        }
        auto unwrapped = decode_base64(wrapped);
        ASSERT_TRUE(unwrapped.has_value());
        EXPECT_EQ(*unwrapped, plain) << size;
    }
}

} // namespace
} // namespace orv::store
