#pragma once

#include "base/result.hpp"
#include "framework/ipc/document.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace orv::ipc {

// What the page sent as a command's arguments: a JSON value (as a rule an
// object), or raw bytes when the page passed bytes instead of JSON.
using Payload = std::variant<nlohmann::json, Bytes>;

enum class AnswerKind { Success, Error };

// The way back to the page. It takes exactly one answer: a success value
// already written as compact JSON, or an error text that the page receives
// as a plain string. Later answers are ignored.
class Resolver {
public:
    using Sink = std::function<void(AnswerKind, std::string)>;

    Resolver() = default;
    explicit Resolver(Sink sink) : m_sink(std::move(sink)) { }

    Resolver(Resolver&&) noexcept = default;
    Resolver& operator=(Resolver&&) noexcept = default;
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    void resolve_json(std::string compact_json) { answer(AnswerKind::Success, std::move(compact_json)); }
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
