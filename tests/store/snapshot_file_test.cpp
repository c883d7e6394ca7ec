#include "src/store/snapshot_file.hpp"

#include "tests/platform/temp_home.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <random>

namespace orv::testing {
namespace {

class SnapshotFile : public TempHome { };

TEST_F(SnapshotFile, RoundTripsBehindTheMagic)
{
    std::mt19937 random(3);
    for (std::size_t size : { 0u, 1u, 6u, 7u, 100u, 70000u }) {
        Bytes plain(size);
        std::generate(plain.begin(), plain.end(), [&] { return static_cast<std::uint8_t>(random()); });
        auto file = store::protect_snapshot(plain);
        ASSERT_TRUE(file.has_value()) << size;
        ASSERT_GT(file->size(), size + 7);
        EXPECT_TRUE(std::equal(store::SNAPSHOT_MAGIC.begin(), store::SNAPSHOT_MAGIC.end(), file->begin()));
        auto back = store::unprotect_snapshot(*file);
        ASSERT_TRUE(back.has_value()) << size;
        EXPECT_EQ(*back, plain);
    }
}

TEST_F(SnapshotFile, ProtectingTwiceGivesDifferentBytes)
{
    Bytes plain { 'a', 'b', 'c' };
    EXPECT_NE(store::protect_snapshot(plain), store::protect_snapshot(plain));
}

// 4 GiB of address space that is never readable: refusing must not touch a
// byte of it, or the test crashes.
TEST_F(SnapshotFile, RefusesFourGibibytesWithoutTouchingThem)
{
    constexpr std::size_t size = std::size_t { 1 } << 32;
    void* space = ::mmap(nullptr, size + 7, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(space, MAP_FAILED);
    std::span<const std::uint8_t> huge(static_cast<const std::uint8_t*>(space), size);
    auto protected_file = store::protect_snapshot(huge);
    ASSERT_FALSE(protected_file.has_value());
    EXPECT_EQ(protected_file.error(), "Shop database snapshot is too large to protect (4 GiB or more)");
    EXPECT_FALSE(std::filesystem::exists(key_folder()));

    // A protected file whose blob is 4 GiB: only the magic is readable.
    ASSERT_EQ(::mprotect(space, 4096, PROT_READ | PROT_WRITE), 0);
    std::copy(store::SNAPSHOT_MAGIC.begin(), store::SNAPSHOT_MAGIC.end(), static_cast<std::uint8_t*>(space));
    auto plain = store::unprotect_snapshot(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(space), size + 7));
    ASSERT_FALSE(plain.has_value());
    EXPECT_EQ(plain.error(), "Shop database file is too large to unprotect (4 GiB or more)");
    ::munmap(space, size + 7);
}

} // namespace
} // namespace orv::testing
