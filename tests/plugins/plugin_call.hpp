#pragma once

// Calling plugin commands through the router as the bridge does, from a
// fake document whose pushes are recorded.

#include "framework/ipc/plugin_router.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::testing {

struct Push {
    std::uint32_t callback;
    std::string json;
};

class RecordingPush : public ipc::PagePush {
public:
    void push(std::uint32_t callback, std::string json) override { pushes.push_back({ callback, std::move(json) }); }
    std::vector<Push> pushes;
};

// One document of one webview, with its recorded pushes.
struct FakeDocument {
    FakeDocument(std::string webview, std::uint64_t document_id, std::string window = "main")
        : page(std::make_shared<RecordingPush>())
        , ref { std::move(window), std::move(webview), document_id, page }
    {
    }
    std::shared_ptr<RecordingPush> page;
    ipc::DocumentRef ref;
};

struct Answer {
    bool ok { false };
    std::string text; // the success JSON or the error text
    int answers { 0 };

    // The success value parsed; discarded when the call failed.
    [[nodiscard]] nlohmann::json value() const
    {
        return ok ? nlohmann::json::parse(text) : nlohmann::json(nlohmann::json::value_t::discarded);
    }
};

// `arguments` is JSON text, or nothing for a raw byte payload.
inline Answer call(const ipc::PluginRouter& router, const std::string& command, std::optional<std::string> arguments,
    const ipc::DocumentRef& caller = {})
{
    Answer answer;
    ipc::Payload payload = Bytes { 1, 2, 3 };
    if (arguments)
        payload = nlohmann::json::parse(*arguments);
    ipc::Invocation invocation { "plugin:" + command, std::move(payload),
        ipc::Resolver([&](ipc::AnswerKind kind, std::string text) {
            answer.ok = kind != ipc::AnswerKind::Error;
            answer.text = std::move(text);
            ++answer.answers;
        }),
        caller };
    router.route(invocation);
    return answer;
}

inline constexpr std::optional<std::string> BYTES_PAYLOAD = std::nullopt;

} // namespace orv::testing
