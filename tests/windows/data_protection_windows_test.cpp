#include "platform/data_protection.hpp"

#include "tests/windows/running_under_wine.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <dpapi.h>

#include <algorithm>
#include <array>
#include <random>

namespace orv::platform {
namespace {

const std::array<std::uint8_t, 7> PREFIX = { 'O', 'V', 'E', 'N', 'C', '1', '\n' };

Bytes random_bytes(std::size_t size)
{
    std::mt19937 random(static_cast<unsigned>(size));
    Bytes bytes(size);
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<std::uint8_t>(random()); });
    return bytes;
}

std::span<const std::uint8_t> blob_of(const Bytes& file)
{
    return std::span<const std::uint8_t>(file).subspan(PREFIX.size());
}

TEST(DataProtectionWindows, RoundTripsBehindThePrefix)
{
    for (std::size_t size : { 1u, 16u, 1000u, 100000u }) {
        Bytes plain = random_bytes(size);
        auto file = protect_for_current_user(PREFIX, plain);
        ASSERT_TRUE(file.has_value()) << size;
        EXPECT_TRUE(std::equal(PREFIX.begin(), PREFIX.end(), file->begin()));
        // A single byte turns up in a random blob about every other time; from
        // 16 bytes on, finding the plain text in the file means it is there.
        if (size >= 16) {
            EXPECT_EQ(std::search(file->begin(), file->end(), plain.begin(), plain.end()), file->end()) << size;
        }
        auto back = unprotect_for_current_user(blob_of(*file));
        ASSERT_TRUE(back.has_value()) << size;
        EXPECT_EQ(*back, plain);
    }
}

// The blob is the system's, byte for byte: the same length as what
// CryptProtectData gives for the same input (162 bytes for 16 under Wine 8).
TEST(DataProtectionWindows, BlobIsWhatTheSystemGives)
{
    Bytes plain = random_bytes(16);
    auto file = protect_for_current_user(PREFIX, plain);
    ASSERT_TRUE(file.has_value());
    DATA_BLOB input { 16, plain.data() };
    DATA_BLOB output {};
    ASSERT_TRUE(::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output));
    EXPECT_EQ(blob_of(*file).size(), output.cbData);
    DATA_BLOB ours { static_cast<DWORD>(blob_of(*file).size()), const_cast<BYTE*>(blob_of(*file).data()) };
    DATA_BLOB back {};
    ASSERT_TRUE(::CryptUnprotectData(&ours, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &back));
    EXPECT_EQ(Bytes(back.pbData, back.pbData + back.cbData), plain);
    ::LocalFree(output.pbData);
    ::LocalFree(back.pbData);
    if (testing::running_under_wine()) {
        EXPECT_EQ(blob_of(*file).size(), 162u);
    }
}

// Wine does not check every byte of a blob (its master-key identifier, for
// one, is ignored), but its encrypted data and signature at the end are
// checked: a change there, or a cut, fails.
TEST(DataProtectionWindows, DamagedBlobFails)
{
    Bytes plain = random_bytes(16);
    auto file = protect_for_current_user(PREFIX, plain);
    ASSERT_TRUE(file.has_value());
    Bytes blob(blob_of(*file).begin(), blob_of(*file).end());
    for (std::size_t from_end = 1; from_end <= 64; ++from_end) {
        Bytes damaged = blob;
        damaged[damaged.size() - from_end] ^= 0x01;
        EXPECT_FALSE(unprotect_for_current_user(damaged).has_value()) << from_end;
    }
    EXPECT_FALSE(unprotect_for_current_user(std::span(blob).first(blob.size() - 1)).has_value());
    EXPECT_FALSE(unprotect_for_current_user(Bytes(80, 'x')).has_value());
    EXPECT_FALSE(unprotect_for_current_user({}).has_value());
}

// Windows protects an empty input whatever its data pointer; Wine 8 refuses
// one whose pointer is null, which is why the layer never passes null. The
// test says which of the two this system does.
TEST(DataProtectionWindows, EmptyPlainTextRoundTrips)
{
    DATA_BLOB null_input { 0, nullptr };
    DATA_BLOB output {};
    bool null_accepted = ::CryptProtectData(&null_input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (null_accepted)
        ::LocalFree(output.pbData);
    std::cout << "[ observed ] CryptProtectData of an empty blob with a null pointer: "
              << (null_accepted ? "accepted" : "refused") << (testing::running_under_wine() ? " (Wine)" : " (Windows)") << '\n';
    ::testing::Test::RecordProperty("empty_null_blob_accepted", null_accepted ? "yes" : "no");

    auto file = protect_for_current_user(PREFIX, {});
    ASSERT_TRUE(file.has_value());
    EXPECT_GT(file->size(), PREFIX.size());
    auto back = unprotect_for_current_user(blob_of(*file));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->empty());
}

TEST(DataProtectionWindows, ProtectingTwiceGivesDifferentBlobs)
{
    Bytes plain = random_bytes(32);
    EXPECT_NE(protect_for_current_user(PREFIX, plain), protect_for_current_user(PREFIX, plain));
}

} // namespace
} // namespace orv::platform
