#pragma once

#include "base/result.hpp"
#include "framework/ipc/invocation.hpp"

#include <string>
#include <string_view>

namespace orv::store {

// The text of the string argument `key` of the call, moved out of the
// payload (so a large argument is never held twice), or the argument error
// "invalid args `{key}` for command `{command}`: {reason}".
[[nodiscard]] Result<std::string> read_string_argument(std::string_view command, std::string_view key, ipc::Invocation& invocation);

// How an argument error describes a JSON value that is not a string:
// "null", "boolean `true`", "integer `-5`", "floating point `5.0`",
// "sequence" or "map".
[[nodiscard]] std::string describe_unexpected_value(const nlohmann::json& value);

} // namespace orv::store
