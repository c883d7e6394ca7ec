#pragma once

#include "base/result.hpp"
#include "framework/ipc/invocation.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv::store {

// A command's answer: its success value (compact JSON, or a string value as
// its text), or its error text.
using CommandAnswer = Result<ipc::Answer>;

[[nodiscard]] ipc::Answer json_null();

// The text as a JSON string with the standard escapes; the text must be
// UTF-8 (anything invalid would become U+FFFD).
[[nodiscard]] std::string json_string(std::string_view text);

[[nodiscard]] ipc::Answer json_string_list(const std::vector<std::string>& texts);

// {"path":"..."}, the answer of save_shop_db and persist_shop_db.
[[nodiscard]] ipc::Answer path_answer(std::string_view path_text);

} // namespace orv::store
