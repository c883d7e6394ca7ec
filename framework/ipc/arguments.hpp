#pragma once

// Reading a command's arguments out of its invocation. Every failure is the
// argument error "invalid args `{key}` for command `{command}`: {reason}",
// the reason saying what was wrong:
//   - the payload is raw bytes: "command {command} expected a value for key
//     {key} but the IPC call used a bytes payload";
//   - the key is absent (a payload that is not an object has no members):
//     "command {command} missing required key {key}";
//   - the value has the wrong type: "invalid type: {found}, expected {what}",
//     {found} as describe_unexpected_value gives it; a fraction (even 2.0)
//     where a whole number is wanted is of the wrong type;
//   - a whole number outside the range wanted: "invalid value: integer `-1`,
//     expected u32".
// An optional argument that is absent or null reads as nothing; one that is
// present must have the right type.

#include "base/result.hpp"
#include "framework/ipc/invocation.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::ipc {

// The whole text of an argument error.
[[nodiscard]] std::string argument_error(std::string_view command, std::string_view key, std::string_view reason);

// How an argument error describes a JSON value that has the wrong type:
// "null", "boolean `true`", "integer `-5`", "floating point `5.0`",
// "string \"text\"", "sequence" or "map".
[[nodiscard]] std::string describe_unexpected_value(const nlohmann::json& value);

// The member `key` of the call's arguments, to be read in place or moved
// from, or the argument error for a bytes payload or an absent key.
[[nodiscard]] Result<nlohmann::json*> find_argument(std::string_view command, std::string_view key, Invocation& invocation);
// The same, but an absent or null member is no error: it gives nullptr.
[[nodiscard]] Result<nlohmann::json*> find_optional_argument(std::string_view command, std::string_view key, Invocation& invocation);

// Conversions of one JSON value, for arguments and for values nested in
// them (an element of a list, a member of an object). Their errors are the
// bare reason, for argument_error to wrap.
[[nodiscard]] Result<std::string> string_value(nlohmann::json& value); // moves the text out
[[nodiscard]] Result<std::uint8_t> u8_value(const nlohmann::json& value);
[[nodiscard]] Result<std::uint32_t> u32_value(const nlohmann::json& value);
[[nodiscard]] Result<std::int32_t> i32_value(const nlohmann::json& value);
[[nodiscard]] Result<std::uint64_t> u64_value(const nlohmann::json& value);
[[nodiscard]] Result<double> f64_value(const nlohmann::json& value); // an integer reads as its double
[[nodiscard]] Result<bool> bool_value(const nlohmann::json& value);

// The text of the string argument `key`, moved out of the payload (so a
// large argument is never held twice).
[[nodiscard]] Result<std::string> read_string_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::optional<std::string>> read_optional_string_argument(std::string_view command, std::string_view key, Invocation& invocation);

[[nodiscard]] Result<std::uint32_t> read_u32_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::optional<std::uint32_t>> read_optional_u32_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::int32_t> read_i32_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::optional<std::int32_t>> read_optional_i32_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::uint64_t> read_u64_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<double> read_f64_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::optional<double>> read_optional_f64_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<bool> read_bool_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::optional<bool>> read_optional_bool_argument(std::string_view command, std::string_view key, Invocation& invocation);

// A JSON object ("expected a map") or array ("expected a sequence"), moved
// out of the payload.
[[nodiscard]] Result<nlohmann::json> read_object_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::optional<nlohmann::json>> read_optional_object_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<nlohmann::json> read_array_argument(std::string_view command, std::string_view key, Invocation& invocation);
[[nodiscard]] Result<std::optional<nlohmann::json>> read_optional_array_argument(std::string_view command, std::string_view key, Invocation& invocation);

// Any JSON value, null included, moved out of the payload; absent reads as
// null. For arguments that are passed on untouched (an event's payload).
[[nodiscard]] Result<nlohmann::json> read_any_argument(std::string_view command, std::string_view key, Invocation& invocation);

} // namespace orv::ipc
