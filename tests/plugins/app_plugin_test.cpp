#include "framework/plugins/app/app_plugin.hpp"
#include "tests/plugins/plugin_call.hpp"

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

TEST(AppPlugin, AnswersFromTheApplicationsTexts)
{
    ipc::PluginRouter router;
    plugins::register_app_plugin(router, { "1.2.3-rc.1", "Shop \"Desk\"", "org.example.shop", "0.9.0" });
    const std::pair<const char*, const char*> cases[] = {
        { "version", R"("1.2.3-rc.1")" },
        { "name", R"("Shop \"Desk\"")" },
        { "identifier", R"("org.example.shop")" },
        { "toolkit_version", R"("0.9.0")" },
        { "bundle_type", "null" },
        { "supports_multiple_windows", "true" },
    };
    for (const auto& [command, json] : cases) {
        // Whatever comes with the call, raw bytes included.
        for (const auto& arguments : { std::optional<std::string>("{}"), std::optional<std::string>("[1]"), BYTES_PAYLOAD }) {
            auto answer = call(router, std::string("app|") + command, arguments);
            EXPECT_TRUE(answer.ok) << command;
            EXPECT_EQ(answer.text, json) << command;
            EXPECT_EQ(answer.answers, 1);
        }
    }
    for (const char* command : { "register_listener", "remove_listener" })
        EXPECT_EQ(call(router, std::string("app|") + command, "{}").text, std::string("Command ") + command + " not found");
}

} // namespace
} // namespace orv::testing
