#include "framework/acl/call_check.hpp"
#include "framework/plugins/channel/channel_plugin.hpp"
#include "tests/plugins/plugin_call.hpp"

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

using plugins::Channel;
using plugins::ChannelHub;

// Messages of more than 16 bytes of JSON are parked.
class ChannelPlugin : public ::testing::Test {
protected:
    ChannelPlugin() { plugins::register_channel_plugin(router, hub); }

    Answer fetch(std::optional<std::string> arguments, const FakeDocument& doc)
    {
        std::string_view command = acl::CHANNEL_FETCH_COMMAND;
        command.remove_prefix(ipc::PLUGIN_PREFIX.size());
        return call(router, std::string(command), std::move(arguments), doc.ref);
    }

    static std::string id_args(std::uint64_t id) { return R"({"id":)" + std::to_string(id) + "}"; }

    // The id of the parked message that `push` announces.
    static std::uint64_t parked_id(const Push& push) { return nlohmann::json::parse(push.json).at("fetch").get<std::uint64_t>(); }

    std::shared_ptr<ChannelHub> hub = std::make_shared<ChannelHub>(16);
    ipc::PluginRouter router;
    FakeDocument page { "main", 1 };
};

TEST_F(ChannelPlugin, TheFetchCommandIsTheOneTheCheckLetsThrough)
{
    EXPECT_EQ(plugins::channel_plugin_name(), "__shell_channel__");
    EXPECT_TRUE(router.has_plugin(plugins::channel_plugin_name()));
}

TEST_F(ChannelPlugin, SmallMessagesArriveInlineAndLargeOnesAreParkedInOrder)
{
    Channel channel { page.ref, 7 };
    hub->send(channel, R"("0123456789abcd")"); // 16 bytes: inline
    hub->send(channel, R"("0123456789abcde")"); // 17 bytes: parked
    hub->send(channel, "[1]");
    ASSERT_EQ(page.page->pushes.size(), 3U);
    for (const auto& push : page.page->pushes)
        EXPECT_EQ(push.callback, 7U);
    EXPECT_EQ(page.page->pushes[0].json, R"({"index":0,"message":"0123456789abcd"})");
    std::uint64_t id = parked_id(page.page->pushes[1]);
    EXPECT_EQ(page.page->pushes[1].json, R"({"index":1,"fetch":)" + std::to_string(id) + "}");
    EXPECT_EQ(page.page->pushes[2].json, R"({"index":2,"message":[1]})");

    auto taken = fetch(id_args(id), page);
    ASSERT_TRUE(taken.ok) << taken.text;
    EXPECT_EQ(taken.text, R"("0123456789abcde")");
    // Taken once.
    EXPECT_EQ(fetch(id_args(id), page).text, "channel message " + std::to_string(id) + " not found");
    EXPECT_EQ(hub->parked_count(), 0U);
}

TEST_F(ChannelPlugin, EachChannelCountsItsOwnMessages)
{
    hub->send({ page.ref, 1 }, "1");
    hub->send({ page.ref, 2 }, "2");
    hub->send({ page.ref, 1 }, "3");
    ASSERT_EQ(page.page->pushes.size(), 3U);
    EXPECT_EQ(page.page->pushes[1].json, R"({"index":0,"message":2})");
    EXPECT_EQ(page.page->pushes[2].json, R"({"index":1,"message":3})");
}

TEST_F(ChannelPlugin, OnlyTheDocumentAMessageWasParkedForTakesIt)
{
    hub->send({ page.ref, 1 }, std::string(R"(")") + std::string(100, 'x') + R"(")");
    std::uint64_t id = parked_id(page.page->pushes.at(0));
    std::string error = "channel message " + std::to_string(id) + " not found";

    FakeDocument other_webview { "side", 1 };
    FakeDocument next_document { "main", 2 };
    EXPECT_EQ(fetch(id_args(id), other_webview).text, error);
    EXPECT_EQ(fetch(id_args(id), next_document).text, error);
    EXPECT_EQ(fetch(id_args(id + 1), page).text, "channel message " + std::to_string(id + 1) + " not found");
    EXPECT_TRUE(fetch(id_args(id), page).ok);
}

TEST_F(ChannelPlugin, ParkedMessagesGoWithTheirDocument)
{
    FakeDocument side { "side", 3 };
    hub->send({ page.ref, 1 }, std::string(R"(")") + std::string(100, 'x') + R"(")");
    hub->send({ side.ref, 1 }, std::string(R"(")") + std::string(100, 'y') + R"(")");
    hub->forget_document(page.ref.document_id);
    EXPECT_FALSE(fetch(id_args(parked_id(page.page->pushes.at(0))), page).ok);
    EXPECT_TRUE(fetch(id_args(parked_id(side.page->pushes.at(0))), side).ok);

    // A later document of the same number would start its count anew.
    hub->send({ page.ref, 1 }, "0");
    EXPECT_EQ(page.page->pushes.back().json, R"({"index":0,"message":0})");
}

TEST_F(ChannelPlugin, AChannelWithNoWayBackParksNothing)
{
    ipc::DocumentRef no_push { "main", "main", 1, nullptr };
    hub->send({ no_push, 1 }, std::string(R"(")") + std::string(100, 'x') + R"(")");
    EXPECT_EQ(hub->parked_count(), 0U);
}

TEST_F(ChannelPlugin, FetchArgumentsAreChecked)
{
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        { R"({})", "invalid args `id` for command `fetch`: command fetch missing required key id" },
        { R"({"id":"1"})", "invalid args `id` for command `fetch`: invalid type: string \"1\", expected u64" },
        { R"({"id":-1})", "invalid args `id` for command `fetch`: invalid value: integer `-1`, expected u64" },
        { R"({"id":1.5})", "invalid args `id` for command `fetch`: invalid type: floating point `1.5`, expected u64" },
        { BYTES_PAYLOAD, "invalid args `id` for command `fetch`: command fetch expected a value for key id but the IPC call used a bytes payload" },
    };
    for (const auto& [arguments, error] : cases) {
        auto answer = fetch(arguments, page);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, error);
    }
}

} // namespace
} // namespace orv::testing
