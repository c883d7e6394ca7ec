#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace orv::ipc {

// Parses a call's JSON body; a discarded value when it is not JSON. Gives
// exactly what nlohmann::json::parse(text, nullptr, false) gives, but takes
// long plain strings (a snapshot's base64 text) in one copy instead of byte
// by byte: any token it is not sure of goes to nlohmann, and any doubt about
// the whole text hands the whole text to nlohmann.
nlohmann::json parse_json_body(std::string_view text);

} // namespace orv::ipc
