#include "framework/plugins/event/event_plugin.hpp"
#include "tests/plugins/plugin_call.hpp"

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

using plugins::EventHub;
using plugins::EventTarget;

class EventPlugin : public ::testing::Test {
protected:
    EventPlugin() { plugins::register_event_plugin(router, hub); }

    std::uint64_t listen(const FakeDocument& doc, const std::string& event, const std::string& target, std::uint32_t handler)
    {
        auto answer = call(router, "event|listen",
            R"({"event":")" + event + R"(","target":)" + target + R"(,"handler":)" + std::to_string(handler) + "}", doc.ref);
        EXPECT_TRUE(answer.ok) << answer.text;
        return answer.ok ? answer.value().get<std::uint64_t>() : 0;
    }

    std::shared_ptr<EventHub> hub = std::make_shared<EventHub>();
    ipc::PluginRouter router;
    FakeDocument page { "main", 1 };
};

struct ErrorCase {
    const char* name;
    const char* command;
    std::optional<std::string> arguments;
    std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class EventArguments : public EventPlugin, public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(EventArguments, AreRefusedWithAClearError)
{
    const ErrorCase& c = GetParam();
    auto answer = call(router, std::string("event|") + c.command, c.arguments, page.ref);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.answers, 1);
    EXPECT_EQ(answer.text, c.error);
    EXPECT_EQ(hub->listener_count(), 0U);
    EXPECT_TRUE(page.page->pushes.empty());
}

constexpr const char* NAME_RULE
    = "an event name is not empty and holds only letters (a-z, A-Z), digits (0-9), `-`, `/`, `:` and `_`";

std::string bad_name(const char* command, const std::string& name)
{
    return std::string("invalid args `event` for command `") + command + "`: invalid event name `" + name + "`: " + NAME_RULE;
}

const ErrorCase ERROR_CASES[] = {
    { "listen_missing_event", "listen", R"({"target":{"kind":"Any"},"handler":1})",
        "invalid args `event` for command `listen`: command listen missing required key event" },
    { "listen_event_number", "listen", R"({"event":5,"target":{"kind":"Any"},"handler":1})",
        "invalid args `event` for command `listen`: invalid type: integer `5`, expected a string" },
    { "listen_bytes_payload", "listen", BYTES_PAYLOAD,
        "invalid args `event` for command `listen`: command listen expected a value for key event but the IPC call used a bytes payload" },
    { "listen_missing_target", "listen", R"({"event":"a","handler":1})",
        "invalid args `target` for command `listen`: command listen missing required key target" },
    { "listen_target_text", "listen", R"({"event":"a","target":"Any","handler":1})",
        "invalid args `target` for command `listen`: invalid type: string \"Any\", expected a map" },
    { "listen_target_without_kind", "listen", R"({"event":"a","target":{},"handler":1})",
        "invalid args `target` for command `listen`: missing field `kind`" },
    { "listen_target_kind_number", "listen", R"({"event":"a","target":{"kind":1},"handler":1})",
        "invalid args `target` for command `listen`: invalid type: integer `1`, expected a string" },
    { "listen_target_unknown_kind", "listen", R"({"event":"a","target":{"kind":"window"},"handler":1})",
        "invalid args `target` for command `listen`: unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`" },
    { "listen_target_without_label", "listen", R"({"event":"a","target":{"kind":"Window"},"handler":1})",
        "invalid args `target` for command `listen`: missing field `label`" },
    { "listen_target_label_null", "listen", R"({"event":"a","target":{"kind":"AnyLabel","label":null},"handler":1})",
        "invalid args `target` for command `listen`: invalid type: null, expected a string" },
    { "listen_missing_handler", "listen", R"({"event":"a","target":{"kind":"Any"}})",
        "invalid args `handler` for command `listen`: command listen missing required key handler" },
    { "listen_handler_negative", "listen", R"({"event":"a","target":{"kind":"Any"},"handler":-1})",
        "invalid args `handler` for command `listen`: invalid value: integer `-1`, expected u32" },
    { "listen_handler_fraction", "listen", R"({"event":"a","target":{"kind":"Any"},"handler":1.5})",
        "invalid args `handler` for command `listen`: invalid type: floating point `1.5`, expected u32" },
    { "listen_handler_text", "listen", R"({"event":"a","target":{"kind":"Any"},"handler":"1"})",
        "invalid args `handler` for command `listen`: invalid type: string \"1\", expected u32" },
    { "listen_name_empty", "listen", R"({"event":"","target":{"kind":"Any"},"handler":1})", bad_name("listen", "") },
    { "listen_name_blank", "listen", R"({"event":"a b","target":{"kind":"Any"},"handler":1})", bad_name("listen", "a b") },
    { "listen_name_dot", "listen", R"({"event":"a.b","target":{"kind":"Any"},"handler":1})", bad_name("listen", "a.b") },
    { "listen_name_quote", "listen", R"({"event":"a\"b","target":{"kind":"Any"},"handler":1})",
        bad_name("listen", "a\"b") },
    { "listen_name_non_ascii", "listen", R"({"event":"caf\u00e9","target":{"kind":"Any"},"handler":1})",
        bad_name("listen", "caf\xc3\xa9") },
    { "listen_name_nul", "listen", R"({"event":"a\u0000","target":{"kind":"Any"},"handler":1})",
        bad_name("listen", std::string("a\0", 2)) },
    { "unlisten_missing_id", "unlisten", R"({"event":"a"})",
        "invalid args `eventId` for command `unlisten`: command unlisten missing required key eventId" },
    { "unlisten_id_text", "unlisten", R"({"event":"a","eventId":"1"})",
        "invalid args `eventId` for command `unlisten`: invalid type: string \"1\", expected u64" },
    { "unlisten_bad_name", "unlisten", R"({"event":"a b","eventId":1})", bad_name("unlisten", "a b") },
    { "unlisten_never_given", "unlisten", R"({"event":"a","eventId":77})", "event listener 77 not found" },
    { "emit_missing_event", "emit", R"({"payload":1})", "invalid args `event` for command `emit`: command emit missing required key event" },
    { "emit_bad_name", "emit", R"({"event":"x y"})", bad_name("emit", "x y") },
    { "emit_event_array", "emit", R"({"event":["a"]})", "invalid args `event` for command `emit`: invalid type: sequence, expected a string" },
    { "emit_payload_array", "emit", R"([1])", "invalid args `event` for command `emit`: command emit missing required key event" },
    { "emit_to_missing_target", "emit_to", R"({"event":"a"})",
        "invalid args `target` for command `emit_to`: command emit_to missing required key target" },
    { "emit_to_target_null", "emit_to", R"({"event":"a","target":null})",
        "invalid args `target` for command `emit_to`: invalid type: null, expected a map" },
    { "emit_to_bad_name", "emit_to", R"({"event":"a*","target":{"kind":"App"}})", bad_name("emit_to", "a*") },
};

INSTANTIATE_TEST_SUITE_P(Commands, EventArguments, ::testing::ValuesIn(ERROR_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventPlugin, EmitReachesTheListenerAsEventIdAndPayload)
{
    std::uint64_t id = listen(page, "orders/changed:1_a-B", R"({"kind":"Any"})", 9);
    auto answer = call(router, "event|emit", R"({"event":"orders/changed:1_a-B","payload":{"n":[1,"x",null]}})", page.ref);
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "null");
    ASSERT_EQ(page.page->pushes.size(), 1U);
    EXPECT_EQ(page.page->pushes[0].callback, 9U);
    EXPECT_EQ(nlohmann::json::parse(page.page->pushes[0].json),
        nlohmann::json::parse(R"({"event":"orders/changed:1_a-B","id":)" + std::to_string(id) + R"(,"payload":{"n":[1,"x",null]}})"));

    // No payload is a null payload; another name reaches no one.
    ASSERT_TRUE(call(router, "event|emit", R"({"event":"orders/changed:1_a-B"})", page.ref).ok);
    ASSERT_TRUE(call(router, "event|emit", R"({"event":"orders/changed","payload":1})", page.ref).ok);
    ASSERT_EQ(page.page->pushes.size(), 2U);
    EXPECT_EQ(nlohmann::json::parse(page.page->pushes[1].json)["payload"], nullptr);
}

TEST_F(EventPlugin, ListenerIdsAreNeverReused)
{
    std::uint64_t first = listen(page, "a", R"({"kind":"Any"})", 1);
    ASSERT_TRUE(call(router, "event|unlisten", R"({"event":"a","eventId":)" + std::to_string(first) + "}", page.ref).ok);
    std::uint64_t second = listen(page, "a", R"({"kind":"Any"})", 1);
    EXPECT_NE(first, second);
    auto again = call(router, "event|unlisten", R"({"event":"a","eventId":)" + std::to_string(first) + "}", page.ref);
    EXPECT_EQ(again.text, "event listener " + std::to_string(first) + " not found");
}

TEST_F(EventPlugin, UnlistenTakesOnlyTheCallersOwnListenerOfThatEvent)
{
    FakeDocument other_webview { "side", 2 };
    std::uint64_t id = listen(page, "a", R"({"kind":"Any"})", 1);
    std::string args = R"({"event":"a","eventId":)" + std::to_string(id) + "}";

    EXPECT_EQ(call(router, "event|unlisten", args, other_webview.ref).text, "event listener " + std::to_string(id) + " not found");
    EXPECT_EQ(call(router, "event|unlisten", R"({"event":"b","eventId":)" + std::to_string(id) + "}", page.ref).text,
        "event listener " + std::to_string(id) + " listens to `a`, not to `b`");
    EXPECT_EQ(hub->listener_count(), 1U);
    EXPECT_TRUE(call(router, "event|unlisten", args, page.ref).ok);
    EXPECT_EQ(hub->listener_count(), 0U);
}

TEST_F(EventPlugin, ListenersOfADocumentThatWentAwayAreDropped)
{
    FakeDocument side { "side", 5 };
    listen(page, "a", R"({"kind":"Any"})", 1);
    listen(side, "a", R"({"kind":"Any"})", 2);

    hub->forget_document(page.ref.document_id);
    ASSERT_TRUE(call(router, "event|emit", R"({"event":"a"})", side.ref).ok);
    EXPECT_TRUE(page.page->pushes.empty());
    EXPECT_EQ(side.page->pushes.size(), 1U);

    // A call from the webview's next document drops the earlier one's too,
    // even when no one said that it went.
    FakeDocument side_reloaded { "side", 6 };
    side_reloaded.page = side.page; // the same webview, so the same way out
    side_reloaded.ref.push = side.page;
    listen(side_reloaded, "b", R"({"kind":"Any"})", 3);
    ASSERT_TRUE(call(router, "event|emit", R"({"event":"a"})", side_reloaded.ref).ok);
    EXPECT_EQ(side.page->pushes.size(), 1U);
    EXPECT_EQ(hub->listener_count(), 1U);
}

TEST_F(EventPlugin, AnEmitOf16MiBArrivesWhole)
{
    listen(page, "big", R"({"kind":"Any"})", 4);
    std::string text(16 << 20, 'x');
    text[0] = '"';
    text[1] = '\\'; // an escape at the start and a multi-byte character at the end
    text[2] = '"';
    std::string payload = nlohmann::json(text + "\xc3\xa9").dump();
    auto answer = call(router, "event|emit", R"({"event":"big","payload":)" + payload + "}", page.ref);
    ASSERT_TRUE(answer.ok) << answer.text.substr(0, 200);
    ASSERT_EQ(page.page->pushes.size(), 1U);
    EXPECT_EQ(nlohmann::json::parse(page.page->pushes[0].json)["payload"], text + "\xc3\xa9");
}

struct MatchCase {
    const char* name;
    const char* listener;
    const char* sent_to; // nullptr: emit, to everyone
    bool delivered;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class EventTargets : public EventPlugin, public ::testing::WithParamInterface<MatchCase> { };

TEST_P(EventTargets, EmitToReachesTheListenersWhoseTargetMatches)
{
    const MatchCase& c = GetParam();
    listen(page, "e", c.listener, 1);
    auto answer = c.sent_to ? call(router, "event|emit_to", std::string(R"({"event":"e","target":)") + c.sent_to + "}", page.ref)
                            : call(router, "event|emit", R"({"event":"e"})", page.ref);
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(page.page->pushes.size(), c.delivered ? 1U : 0U);
}

const MatchCase MATCH_CASES[] = {
    { "emit_reaches_app", R"({"kind":"App"})", nullptr, true },
    { "emit_reaches_window", R"({"kind":"Window","label":"main"})", nullptr, true },
    { "any_hears_window", R"({"kind":"Any"})", R"({"kind":"Window","label":"x"})", true },
    { "window_hears_any", R"({"kind":"Window","label":"main"})", R"({"kind":"Any"})", true },
    { "app_hears_app", R"({"kind":"App"})", R"({"kind":"App"})", true },
    { "app_not_window", R"({"kind":"App"})", R"({"kind":"Window","label":"main"})", false },
    { "window_not_app", R"({"kind":"Window","label":"main"})", R"({"kind":"App"})", false },
    { "window_same_label", R"({"kind":"Window","label":"main"})", R"({"kind":"Window","label":"main"})", true },
    { "window_other_label", R"({"kind":"Window","label":"main"})", R"({"kind":"Window","label":"Main"})", false },
    { "window_not_webview", R"({"kind":"Window","label":"main"})", R"({"kind":"Webview","label":"main"})", false },
    { "webview_not_window", R"({"kind":"Webview","label":"main"})", R"({"kind":"Window","label":"main"})", false },
    { "webview_window_hears_window", R"({"kind":"WebviewWindow","label":"main"})", R"({"kind":"Window","label":"main"})", true },
    { "webview_window_hears_webview", R"({"kind":"WebviewWindow","label":"main"})", R"({"kind":"Webview","label":"main"})", true },
    { "window_hears_webview_window", R"({"kind":"Window","label":"main"})", R"({"kind":"WebviewWindow","label":"main"})", true },
    { "any_label_hears_webview", R"({"kind":"AnyLabel","label":"main"})", R"({"kind":"Webview","label":"main"})", true },
    { "webview_hears_any_label", R"({"kind":"Webview","label":"main"})", R"({"kind":"AnyLabel","label":"main"})", true },
    { "any_label_other_label", R"({"kind":"AnyLabel","label":"main"})", R"({"kind":"Window","label":"side"})", false },
    { "any_label_not_app", R"({"kind":"AnyLabel","label":"main"})", R"({"kind":"App"})", false },
};

INSTANTIATE_TEST_SUITE_P(Kinds, EventTargets, ::testing::ValuesIn(MATCH_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventPlugin, NativeEventsReachTheWindowsListeners)
{
    FakeDocument side { "side", 7, "side" };
    listen(page, "shell://resize", R"({"kind":"Window","label":"main"})", 3);
    listen(side, "shell://resize", R"({"kind":"Window","label":"side"})", 4);
    EXPECT_TRUE(hub->has_listener("main", "shell://resize"));
    EXPECT_FALSE(hub->has_listener("main", "shell://move"));
    EXPECT_FALSE(hub->has_listener("other", "shell://resize"));

    hub->emit_from_native(EventTarget::window("main"), "shell://resize", R"({"width":800,"height":600})");
    ASSERT_EQ(page.page->pushes.size(), 1U);
    EXPECT_EQ(page.page->pushes[0].callback, 3U);
    EXPECT_EQ(nlohmann::json::parse(page.page->pushes[0].json)["payload"], nlohmann::json::parse(R"({"width":800,"height":600})"));
    EXPECT_TRUE(side.page->pushes.empty());
}

TEST_F(EventPlugin, HasListenerCountsEveryListenerThatAWindowEventReaches)
{
    listen(page, "any", R"({"kind":"Any"})", 1);
    listen(page, "label", R"({"kind":"AnyLabel","label":"main"})", 1);
    listen(page, "both", R"({"kind":"WebviewWindow","label":"main"})", 1);
    listen(page, "webview", R"({"kind":"Webview","label":"main"})", 1);
    listen(page, "app", R"({"kind":"App"})", 1);
    EXPECT_TRUE(hub->has_listener("main", "any"));
    EXPECT_TRUE(hub->has_listener("main", "label"));
    EXPECT_TRUE(hub->has_listener("main", "both"));
    EXPECT_FALSE(hub->has_listener("main", "webview"));
    EXPECT_FALSE(hub->has_listener("main", "app"));
}

// A page push that calls back into the hub while an event is delivered.
class ReentrantPush : public ipc::PagePush {
public:
    explicit ReentrantPush(EventHub& hub) : m_hub(hub) { }
    void push(std::uint32_t, std::string) override
    {
        ++pushes;
        (void)m_hub.listen(ipc::DocumentRef { "main", "main", 1, nullptr }, "e", EventTarget::any(), 1);
        m_hub.forget_document(2);
    }
    int pushes { 0 };

private:
    EventHub& m_hub;
};

TEST_F(EventPlugin, APushThatChangesTheListenersDoesNotDisturbTheDelivery)
{
    auto reentrant = std::make_shared<ReentrantPush>(*hub);
    ipc::DocumentRef one { "main", "main", 1, reentrant };
    ipc::DocumentRef two { "main", "other", 2, reentrant };
    ASSERT_TRUE(hub->listen(one, "e", EventTarget::any(), 1));
    ASSERT_TRUE(hub->listen(two, "e", EventTarget::any(), 1));
    hub->emit("e", "null");
    EXPECT_EQ(reentrant->pushes, 2);
}

} // namespace
} // namespace orv::testing
