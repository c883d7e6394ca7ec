#pragma once

#include "base/result.hpp"
#include "framework/ipc/document.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace orv::ipc {

// What the page sent as a command's arguments: a JSON value (as a rule an
// object), or raw bytes when the page passed bytes instead of JSON.
using Payload = std::variant<nlohmann::json, Bytes>;

// What an answer's text is; the values travel on the wire (docs/bridge.md).
enum class AnswerKind : std::uint8_t {
    Error = 0, // an error text: the page's promise rejects with it as a string
    Json = 1, // a success value written as compact JSON: the page parses it
    String = 2, // a success value that is a string: the text itself (UTF-8), no quotes, nothing parsed
};

struct Answer {
    AnswerKind kind { AnswerKind::Json };
    std::string text;

    static Answer json(std::string compact_json) { return { AnswerKind::Json, std::move(compact_json) }; }
    static Answer string(std::string utf8_text) { return { AnswerKind::String, std::move(utf8_text) }; }
};

// The way back to the page. It takes exactly one answer (an error text, a
// JSON value, or a string value as its text); later answers are ignored.
class Resolver {
public:
    using Sink = std::function<void(AnswerKind, std::string)>;

    Resolver() = default;
    explicit Resolver(Sink sink) : m_sink(std::move(sink)) { }

    Resolver(Resolver&&) noexcept = default;
    Resolver& operator=(Resolver&&) noexcept = default;
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    void resolve_json(std::string compact_json) { answer(AnswerKind::Json, std::move(compact_json)); }
    // A string value, sent as its text: a large one (a snapshot's base64)
    // needs neither quotes nor a parse on the way. `utf8_text` must be UTF-8.
    void resolve_string(std::string utf8_text) { answer(AnswerKind::String, std::move(utf8_text)); }
    void resolve(Answer answer_value) { answer(answer_value.kind, std::move(answer_value.text)); }
    void reject(std::string error_text) { answer(AnswerKind::Error, std::move(error_text)); }
    [[nodiscard]] bool answered() const { return m_answered; }

private:
    void answer(AnswerKind kind, std::string text)
    {
        if (m_answered)
            return;
        m_answered = true;
        if (m_sink)
            m_sink(kind, std::move(text));
    }

    Sink m_sink;
    bool m_answered { false };
};

struct Invocation {
    std::string command;
    Payload payload;
    Resolver resolver;
    DocumentRef caller;
};

// An application command handler: true when it took the call (and answered
// it exactly once), false when the name is none of its commands.
using CommandHandler = std::function<bool(Invocation&)>;

} // namespace orv::ipc
