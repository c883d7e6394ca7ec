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

    [[nodiscard]] bool ok() const { return handled && answers == 1 && kind == ipc::AnswerKind::Success; }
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

// Success answers as the page would see them: parsed JSON.
inline nlohmann::json answer_json(const CallResult& result)
{
    return nlohmann::json::parse(result.text, nullptr, false);
}

} // namespace orv::testing
