#pragma once

// The host's menus: the display that the menu plugin draws through, made
// before the event loop. The host tells it about every window it creates.

#include "framework/plugins/menu/menu_display.hpp"

#include <memory>
#include <string>

namespace orv::host {

// What the about item shows.
struct MenuAppInfo {
    std::string name;
    std::string version;
};

[[nodiscard]] std::shared_ptr<plugins::MenuDisplay> new_menu_display(MenuAppInfo info);

} // namespace orv::host
