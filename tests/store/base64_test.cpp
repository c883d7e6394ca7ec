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


// Six bits at a time, as the standard puts it: slow, and plainly right.
std::string reference_base64(const Bytes& plain)
{
    static constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < plain.size(); at += 3) {
        std::size_t left = plain.size() - at;
        std::uint32_t group = std::uint32_t { plain[at] } << 16;
        if (left > 1)
            group |= std::uint32_t { plain[at + 1] } << 8;
        if (left > 2)
            group |= plain[at + 2];
        for (std::size_t i = 0; i < 4; i++)
            text += i <= left ? ALPHABET[(group >> (18 - 6 * i)) & 63] : '=';
    }
    return text;
}

// Large texts go in pieces on several threads: the pieces must join to the
// text a reference encoder makes, at sizes on each side of where the pieces
// start and end.
TEST(Base64, LargeTextsMatchAReferenceEncoder)
{
    const std::size_t MiB = 1 << 20;
    std::mt19937 random(11);
    for (std::size_t size : { 4 * MiB - 1, 4 * MiB, 9 * MiB, 9 * MiB + 1, 9 * MiB + 2, 13 * MiB + 5 }) {
        SCOPED_TRACE(size);
        Bytes plain(size);
        for (auto& byte : plain)
            byte = static_cast<std::uint8_t>(random());
        std::string text = encode_base64(plain);
        ASSERT_TRUE(text == reference_base64(plain));
        auto decoded = decode_base64(text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(*decoded == plain);
    }
}

// A large text that is not clean in every piece is still decoded leniently,
// or refused, as a small one is, wherever the odd byte stands.
TEST(Base64, LargeTextsWithOddBytesAreReadAsSmallOnesAre)
{
    const std::size_t MiB = 1 << 20;
    Bytes plain(12 * MiB);
    for (std::size_t i = 0; i < plain.size(); i++)
        plain[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    const std::string text = encode_base64(plain);
    struct Case {
        const char* what;
        std::size_t at;
        std::string_view inserted;
        bool refused;
    };
    const Case cases[] = {
        { "line break in the first piece", 10, "\r\n", false },
        { "space in a later piece", 9 * MiB + 3, " ", false },
        { "padding in the middle of a piece", 5 * MiB + 1, "=", false },
        { "stray byte in the first piece", 2, "*", true },
        { "stray byte in the last whole piece", 12 * MiB - 7, "*", true },
        { "stray byte in the tail", text.size() - 1, "*", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = text;
        changed.insert(c.at, c.inserted);
        auto decoded = decode_base64(changed);
        if (c.refused) {
            ASSERT_FALSE(decoded.has_value());
            EXPECT_EQ(decoded.error(), "Invalid base64");
        } else {
            ASSERT_TRUE(decoded.has_value());
            EXPECT_TRUE(*decoded == plain);
        }
    }
}

} // namespace
} // namespace orv::store
