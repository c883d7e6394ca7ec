#include "framework/plugins/portable_plugins.hpp"
#include "tests/plugins/plugin_call.hpp"

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

class PortablePlugins : public ::testing::Test {
protected:
    PortablePlugins()
    {
        plugins::register_portable_plugins(router, state, { "1.0.0", "Shop", "org.example.shop", "0.1.0" },
            { { [](platform::UserDir) { return std::optional<platform::NativePath>("/home/u"); }, "org.example.shop" },
                [] { return std::optional<std::string>("/cwd"); } });
    }
    plugins::PluginState state;
    ipc::PluginRouter router = ipc::core_plugins();
    FakeDocument page { "main", 1 };
};

TEST_F(PortablePlugins, EveryGrantedCommandReachesItsPlugin)
{
    const char* granted[] = { "app|bundle_type", "app|identifier", "app|name", "app|supports_multiple_windows",
        "app|toolkit_version", "app|version", "event|emit", "event|emit_to", "event|listen", "event|unlisten",
        "image|from_bytes", "image|from_path", "image|new", "image|rgba", "image|size", "path|basename", "path|dirname",
        "path|extname", "path|is_absolute", "path|join", "path|normalize", "path|resolve", "path|resolve_directory",
        "resources|close", "__shell_channel__|fetch" };
    for (const char* command : granted) {
        auto answer = call(router, command, "{}", page.ref);
        std::string name = std::string(command).substr(std::string(command).find('|') + 1);
        EXPECT_NE(answer.text, "Command " + name + " not found") << command;
        EXPECT_EQ(answer.text.find("plugin "), std::string::npos) << command << ": " << answer.text;
        EXPECT_EQ(answer.answers, 1) << command;
    }
    for (const char* command : { "register_listener", "remove_listener" })
        EXPECT_EQ(call(router, std::string("app|") + command, "{}", page.ref).text, std::string("Command ") + command + " not found");
}

TEST_F(PortablePlugins, ADocumentThatWentAwayTakesItsListenersChannelsAndResources)
{
    ASSERT_TRUE(call(router, "event|listen", R"({"event":"a","target":{"kind":"Any"},"handler":1})", page.ref).ok);
    ASSERT_TRUE(call(router, "image|new", R"({"rgba":[0,0,0,0],"width":1,"height":1})", page.ref).ok);
    state.channels->send({ page.ref, 2 }, std::string(R"(")") + std::string(100 * 1024, 'x') + R"(")");
    ASSERT_EQ(state.channels->parked_count(), 1U);

    state.forget_document(page.ref.document_id);
    EXPECT_EQ(state.events->listener_count(), 0U);
    EXPECT_EQ(state.channels->parked_count(), 0U);
    EXPECT_EQ(call(router, "image|size", R"({"rid":1})", page.ref).text, "resource id 1 not found");
}

} // namespace
} // namespace orv::testing
