#include "framework/ipc/bridge.hpp"
#include "framework/ipc/payload_decode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::ipc {
namespace {

constexpr const char* KEY = "k3y";

struct Seen {
    std::vector<std::string> access_commands;
    std::optional<std::string> access_origin;
    int body_reads { 0 };
    int handler_calls { 0 };
    std::optional<Payload> payload;
    std::optional<AnswerKind> answer_kind;
    std::string answer;
    int answers { 0 };
};

// A bridge whose access check allows every command but "refused", whose
// handler takes "echo", "text" (a string answer) and "silent" (which forgets
// to answer).
struct Fixture {
    Seen seen;
    Bridge bridge { KEY,
        [this](std::string_view command, const std::optional<std::string>& origin, std::string_view, std::string_view) {
            seen.access_commands.emplace_back(command);
            seen.access_origin = origin;
            return command != "refused";
        },
        [this](Invocation& call) {
            ++seen.handler_calls;
            seen.payload = call.payload;
            if (call.command == "echo") {
                call.resolver.resolve_json("\"ok\"");
                return true;
            }
            if (call.command == "text") {
                call.resolver.resolve_string("a \"text\"\\");
                return true;
            }
            return call.command == "silent";
        },
        core_plugins() };

    CallOutcome call(std::string command, std::string body, BodyKind kind = BodyKind::Json, std::string key = KEY)
    {
        CallHead head { std::move(key), std::string("http://127.0.0.1:3000"), std::move(command), kind, "main", "main", 0, nullptr };
        return bridge.handle(head, [this, body] { ++seen.body_reads; return body; },
            Resolver([this](AnswerKind kind, std::string text) {
                ++seen.answers;
                seen.answer_kind = kind;
                seen.answer = std::move(text);
            }));
    }
};

TEST(Bridge, CallWithoutTheInvokeKeyIsDroppedUnreadAndUnanswered)
{
    for (std::string key : { std::string(), std::string("k3"), std::string("k3y "), std::string("K3Y"), std::string("k3y\0", 4) }) {
        Fixture f;
        EXPECT_EQ(f.call("echo", "{}", BodyKind::Json, key), CallOutcome::Dropped) << key;
        EXPECT_EQ(f.seen.answers, 0);
        EXPECT_EQ(f.seen.body_reads, 0);
        EXPECT_TRUE(f.seen.access_commands.empty());
        EXPECT_EQ(f.seen.handler_calls, 0);
    }
}

struct Case {
    const char* name;
    std::string command;
    std::string body;
    BodyKind kind;
    AnswerKind answer_kind;
    std::string answer;
    int body_reads;
    int handler_calls;
};

TEST(Bridge, AnswersEachCallOnceInOrderOfItsChecks)
{
    const std::vector<Case> cases {
        { "allowed JSON call", "echo", R"({"orgId":"a"})", BodyKind::Json, AnswerKind::Json, "\"ok\"", 1, 1 },
        { "refused before the body is read", "refused", "{", BodyKind::Json, AnswerKind::Error,
            "Command refused not allowed by ACL", 0, 0 },
        { "malformed JSON", "echo", R"({"orgId":)", BodyKind::Json, AnswerKind::Error,
            "invalid JSON in the arguments of command echo", 1, 0 },
        { "empty JSON body", "echo", "", BodyKind::Json, AnswerKind::Error,
            "invalid JSON in the arguments of command echo", 1, 0 },
        { "unknown body kind, unread", "echo", "{}", BodyKind::Unknown, AnswerKind::Error,
            "unsupported payload in the call of command echo", 0, 0 },
        { "a string answer goes as its text, unquoted", "text", "{}", BodyKind::Json, AnswerKind::String,
            "a \"text\"\\", 1, 1 },
        { "bytes", "echo", "\x01\xC3\xBF", BodyKind::Bytes, AnswerKind::Json, "\"ok\"", 1, 1 },
        { "handler does not take it", "nobody", "{}", BodyKind::Json, AnswerKind::Error, "Command nobody not found", 1, 1 },
        { "handler takes it without answering", "silent", "{}", BodyKind::Json, AnswerKind::Error,
            "Command silent gave no answer", 1, 1 },
        { "no tray plugin", "plugin:tray|new", "{}", BodyKind::Json, AnswerKind::Error, "plugin tray not found", 1, 0 },
        { "plugin without the command", "plugin:window|activity_name", "{}", BodyKind::Json, AnswerKind::Error,
            "Command activity_name not found", 1, 0 },
        { "plugin name without a command", "plugin:app", "{}", BodyKind::Json, AnswerKind::Error, "Command  not found", 1, 0 },
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.call(c.command, c.body, c.kind), CallOutcome::Answered) << c.name;
        EXPECT_EQ(f.seen.answers, 1) << c.name;
        EXPECT_EQ(f.seen.answer_kind, c.answer_kind) << c.name;
        EXPECT_EQ(f.seen.answer, c.answer) << c.name;
        EXPECT_EQ(f.seen.body_reads, c.body_reads) << c.name;
        EXPECT_EQ(f.seen.handler_calls, c.handler_calls) << c.name;
        EXPECT_EQ(f.seen.access_commands, std::vector<std::string> { c.command }) << c.name;
    }
}

TEST(Bridge, HandsTheDecodedPayloadAndTheReportedOriginOn)
{
    Fixture f;
    f.call("echo", R"({"orgId":"a","n":[1,2]})");
    ASSERT_TRUE(f.seen.payload);
    EXPECT_EQ(std::get<nlohmann::json>(*f.seen.payload), nlohmann::json::parse(R"({"n":[1,2],"orgId":"a"})"));
    EXPECT_EQ(f.seen.access_origin, "http://127.0.0.1:3000");

    Fixture raw;
    raw.call("echo", std::string("\x00\x7F\xC2\x80\xC3\xBF", 6), BodyKind::Bytes);
    ASSERT_TRUE(raw.seen.payload);
    // Bytes cross as they are, whatever their values.
    EXPECT_EQ(std::get<Bytes>(*raw.seen.payload), (Bytes { 0x00, 0x7F, 0xC2, 0x80, 0xC3, 0xBF }));
}

} // namespace
} // namespace orv::ipc
