// Peak heap use of one save of a large snapshot. This executable replaces the
// global allocation functions with counting ones, so it stands alone.
#include "src/store/base64.hpp"
#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <random>

namespace {

// Only allocations made while counting are counted, and only their frees
// are subtracted: memory that existed before (the payload the command was
// handed) can neither raise nor lower the figure.
bool g_counting = false;
std::size_t g_live = 0;
std::size_t g_peak = 0;

struct alignas(16) BlockHeader {
    std::size_t size;
    bool counted;
};
static_assert(sizeof(BlockHeader) == 16);

void* allocate(std::size_t size)
{
    void* raw = std::malloc(sizeof(BlockHeader) + size);
    if (!raw)
        throw std::bad_alloc();
    auto* header = static_cast<BlockHeader*>(raw);
    header->size = size;
    header->counted = g_counting;
    if (g_counting) {
        g_live += size;
        g_peak = std::max(g_peak, g_live);
    }
    return header + 1;
}

void release(void* block) noexcept
{
    if (!block)
        return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    if (header->counted)
        g_live -= header->size;
    std::free(header);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace orv::testing {
namespace {

class SaveMemory : public TempHome { };

TEST_F(SaveMemory, PeakHeapGrowthStaysWithinFourTimesTheSnapshot)
{
    constexpr std::size_t snapshot_size = 64u << 20;
    Bytes plain(snapshot_size);
    std::mt19937_64 random(11);
    for (std::size_t i = 0; i + 8 <= plain.size(); i += 8) {
        std::uint64_t word = random();
        std::memcpy(plain.data() + i, &word, 8);
    }
    nlohmann::json payload = nlohmann::json::object();
    payload["orgId"] = "org";
    payload["dataBase64"] = store::encode_base64(plain);
    Bytes().swap(plain);
    // The key is made once, before the measured save.
    ASSERT_TRUE(call_json("save_shop_db", R"({"orgId":"org","dataBase64":"YQ=="})").ok());

    g_live = 0;
    g_peak = 0;
    g_counting = true;
    auto result = call_command("save_shop_db", std::move(payload));
    g_counting = false;

    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_EQ(std::filesystem::file_size(store_root() / "org" / "shop.db"), snapshot_size + 7 + 57);
    double ratio = static_cast<double>(g_peak) / static_cast<double>(snapshot_size);
    std::cout << "peak heap growth while saving a 64 MiB snapshot: " << g_peak << " bytes (" << ratio << " x the snapshot)\n";
    RecordProperty("peak_heap_growth_bytes", std::to_string(g_peak));
    EXPECT_LE(g_peak, 4 * snapshot_size);
}

} // namespace
} // namespace orv::testing
