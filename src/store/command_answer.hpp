#pragma once

#include "base/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv::store {

// A command's answer: its success value already written as compact JSON, or
// its error text.
using CommandAnswer = Result<std::string>;

[[nodiscard]] std::string json_null();

// The text as a JSON string with the standard escapes; the text must be
// UTF-8 (anything invalid would become U+FFFD).
[[nodiscard]] std::string json_string(std::string_view text);

[[nodiscard]] std::string json_string_list(const std::vector<std::string>& texts);

// {"path":"..."}, the answer of save_shop_db and persist_shop_db.
[[nodiscard]] std::string path_answer(std::string_view path_text);

} // namespace orv::store
