// Peak heap use of one save of a large snapshot. It links the counting
// allocation functions of tests/support, so it stands alone.
#include "src/store/base64.hpp"
#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"

#include "tests/support/counting_heap.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <random>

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
