#pragma once

// Turning a plugin command's result into the call's one answer.

#include "base/result.hpp"
#include "framework/ipc/invocation.hpp"
#include "framework/ipc/plugin_router.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

namespace orv::plugins {

// A success value as compact JSON (invalid UTF-8 in a text becomes U+FFFD),
// an error as its text.
inline void answer(ipc::Invocation& invocation, Result<nlohmann::json> result)
{
    if (result)
        invocation.resolver.resolve_json(result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    else
        invocation.resolver.reject(std::move(result.error()));
}

// A plugin command made of a function of the plugin's shared state.
template <class State>
ipc::PluginCommand answering(std::shared_ptr<State> state, Result<nlohmann::json> (*run)(State&, ipc::Invocation&))
{
    return [state = std::move(state), run](ipc::Invocation& invocation) { answer(invocation, run(*state, invocation)); };
}

} // namespace orv::plugins
