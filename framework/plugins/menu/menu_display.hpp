#pragma once

// What draws menus: the platform's menu bars and popup menus over the tree
// of menu_item.hpp. It holds no menu alive: a menu whose last owner lets go
// leaves the screen (the node tells the display, as every change).

#include "base/result.hpp"
#include "framework/plugins/menu/menu_item.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orv::plugins {

// A place in a window's content, in logical pixels.
struct MenuPosition {
    double x { 0 };
    double y { 0 };
};

class MenuDisplay : public MenuObserver {
public:
    // Called with an item the user activated (by pointer or accelerator),
    // after a check item took its new state.
    using Activated = std::function<void(const MenuNode& item)>;

    virtual void set_activated(Activated activated) = 0;

    // Shows `menu` as the menu bar of the window `window_label` (above its
    // webview), or no bar when `menu` has expired. Fails naming a window
    // that does not exist.
    virtual Result<void> set_window_menu(std::string_view window_label, std::weak_ptr<MenuNode> menu) = 0;

    // Shows `menu` as a popup menu in the window, at `at` or at the pointer.
    virtual Result<void> popup(std::string_view window_label, std::shared_ptr<MenuNode> menu, std::optional<MenuPosition> at) = 0;

    // The labels of the windows there are now.
    [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;
};

} // namespace orv::plugins
