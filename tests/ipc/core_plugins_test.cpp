// The framework's plugins, as framework/plugins/*.json lists them.

#include "framework/ipc/plugin_router.hpp"

#include "orv_generated/core_plugins.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(CorePlugins, RegisteredInTheFrameworksOrderWithoutTray)
{
    std::vector<std::string_view> names(orv::generated::CORE_PLUGINS.begin(), orv::generated::CORE_PLUGINS.end());
    EXPECT_EQ(names,
        (std::vector<std::string_view> { "path", "event", "window", "webview", "app", "resources", "image", "menu" }));
    auto router = orv::ipc::core_plugins();
    for (auto name : names)
        EXPECT_TRUE(router.has_plugin(name)) << name;
    EXPECT_FALSE(router.has_plugin("tray"));
}

} // namespace
