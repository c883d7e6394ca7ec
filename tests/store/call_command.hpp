#pragma once

#include "framework/ipc/invocation.hpp"
#include "src/store/dispatch_command.hpp"

#include <string>

namespace orv::testing {

struct CallResult {
    bool handled { false };
    int answers { 0 };
    ipc::AnswerKind kind { ipc::AnswerKind::Error };
    std::string text;

    [[nodiscard]] bool ok() const { return handled && answers == 1 && kind != ipc::AnswerKind::Error; }
};

// Runs one call through dispatch_command the way the bridge does and
// records every answer the resolver receives.
inline CallResult call_command(std::string command, ipc::Payload payload)
{
    CallResult result;
    ipc::Invocation invocation { std::move(command), std::move(payload), ipc::Resolver([&](ipc::AnswerKind kind, std::string text) {
        ++result.answers;
        result.kind = kind;
        result.text = std::move(text);
    }), {} };
    result.handled = store::dispatch_command(invocation);
    return result;
}

inline CallResult call_json(std::string command, std::string_view json_arguments)
{
    return call_command(std::move(command), nlohmann::json::parse(json_arguments, nullptr, false));
}

// Success answers as the page would see them: a string answer is the text
// itself, any other is parsed JSON.
inline nlohmann::json answer_json(const CallResult& result)
{
    if (result.kind == ipc::AnswerKind::String)
        return nlohmann::json(result.text);
    return nlohmann::json::parse(result.text, nullptr, false);
}

// A success answer as compact JSON text, whichever kind it came as; an
// error's text as it is.
inline std::string json_or_error_text(const CallResult& result)
{
    return result.kind == ipc::AnswerKind::Error ? result.text : answer_json(result).dump();
}

} // namespace orv::testing
