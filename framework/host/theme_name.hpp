#pragma once

#include "framework/host/window_control.hpp"

#include <string_view>

namespace orv::host {

// The theme that a toolkit's settings ask for: dark when the application is
// asked to prefer the dark variant, or when the theme's name says it is one
// ("Adwaita-dark", "Adwaita:dark", in any case).
Theme theme_from_settings(bool prefer_dark, std::string_view theme_name);

} // namespace orv::host
