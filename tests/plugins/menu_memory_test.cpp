// Heap use of a menu that grows to 10,000 items and shrinks again. It links
// the counting allocation functions of tests/support, so it stands alone.
#include "framework/plugins/menu/menu_plugin.hpp"
#include "framework/plugins/resources/resources_plugin.hpp"
#include "tests/plugins/fake_menu_display.hpp"
#include "tests/plugins/plugin_call.hpp"

#include "tests/support/counting_heap.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <new>

namespace orv::testing {
namespace {

TEST(MenuMemory, TenThousandItemsAppendedAndRemovedGiveTheirMemoryBack)
{
    auto resources = std::make_shared<plugins::WebviewResources>();
    auto display = std::make_shared<FakeMenuDisplay>();
    ipc::PluginRouter router;
    plugins::register_resources_plugin(router, resources);
    plugins::register_menu_plugin(router, { resources, std::make_shared<plugins::ChannelHub>(), display, "Shop" });
    FakeDocument page { "main", 1 };
    auto menu = call(router, "menu|new", R"({"kind":"Menu"})", page.ref).value();
    std::string target = R"({"rid":)" + menu[0].dump() + R"(,"kind":"Menu")";
    // One round first: whatever is made once (the command's first strings,
    // the table's first node) is not what is measured.
    auto warm = call(router, "menu|append", target + R"(,"items":[{"text":"warm"}]})", page.ref);
    ASSERT_TRUE(warm.ok) << warm.text;
    auto removed = call(router, "menu|remove_at", target + R"(,"position":0})", page.ref).value();
    ASSERT_TRUE(call(router, "resources|close", R"({"rid":)" + removed[0].dump() + "}", page.ref).ok);

    constexpr int count = 10000;
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    for (int i = 0; i < count; ++i) {
        auto appended = call(router, "menu|append",
            target + R"(,"items":[{"id":"item )" + std::to_string(i) + R"(","text":"Item","accelerator":"Ctrl+S"}]})", page.ref);
        if (!appended.ok) {
            g_counting = false;
            FAIL() << appended.text;
        }
    }
    std::size_t full = g_live;
    for (int i = 0; i < count; ++i) {
        auto taken = call(router, "menu|remove_at", target + R"(,"position":0})", page.ref);
        auto closed = call(router, "resources|close", R"({"rid":)" + taken.value()[0].dump() + "}", page.ref);
        if (!closed.ok) {
            g_counting = false;
            FAIL() << closed.text;
        }
    }
    g_counting = false;

    std::cout << "heap with 10,000 items: " << full << " bytes; after removing them: " << g_live << " bytes\n";
    RecordProperty("heap_with_items_bytes", std::to_string(full));
    EXPECT_GT(full, std::size_t { count } * sizeof(plugins::MenuNode)) << "the items were held";
    EXPECT_EQ(g_live, 0U) << "every byte the items took is given back";
}

} // namespace
} // namespace orv::testing
