#pragma once

// The JSON forms of the window figures that pages receive: a Size is
// {width, height}, a Position {x, y}, a Monitor {name, size, position,
// workArea: {position, size}, scaleFactor}. Must match docs/plugins.md.

#include "framework/host/window_control.hpp"

#include <nlohmann/json.hpp>

namespace orv::host {

nlohmann::json to_json(const Size& size);
nlohmann::json to_json(const Position& position);
nlohmann::json to_json(const Monitor& monitor);
nlohmann::json to_json(const std::optional<Monitor>& monitor); // null when absent
std::string_view theme_text(Theme theme);

} // namespace orv::host
