#pragma once

// A menu display without a screen: it remembers what it was asked to show
// and lets a test activate items as a user would.

#include "framework/plugins/menu/menu_display.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::testing {

class FakeMenuDisplay final : public plugins::MenuDisplay {
public:
    void set_activated(Activated activated) override { m_activated = std::move(activated); }

    Result<void> set_window_menu(std::string_view window_label, std::weak_ptr<plugins::MenuNode> menu) override
    {
        if (!has_window(window_label))
            return make_error("window `" + std::string(window_label) + "` not found");
        window_menus[std::string(window_label)] = std::move(menu);
        return {};
    }

    Result<void> popup(std::string_view window_label, std::shared_ptr<plugins::MenuNode> menu,
        std::optional<plugins::MenuPosition> at) override
    {
        if (!has_window(window_label))
            return make_error("window `" + std::string(window_label) + "` not found");
        popups.push_back({ std::string(window_label), menu, at });
        return {};
    }

    [[nodiscard]] std::vector<std::string> window_labels() const override { return windows; }
    void menu_changed() override { ++changes; }

    // As a click on the item would: a check item turns first.
    void activate(plugins::MenuNode& item)
    {
        if (item.item_kind() == plugins::ItemKind::Check)
            item.record_checked(!item.checked());
        m_activated(item);
    }

    struct Popup {
        std::string window;
        std::shared_ptr<plugins::MenuNode> menu;
        std::optional<plugins::MenuPosition> at;
    };

    std::vector<std::string> windows { "main" };
    std::map<std::string, std::weak_ptr<plugins::MenuNode>> window_menus;
    std::vector<Popup> popups;
    int changes { 0 };

private:
    [[nodiscard]] bool has_window(std::string_view label) const
    {
        for (const auto& window : windows) {
            if (window == label)
                return true;
        }
        return false;
    }

    Activated m_activated;
};

} // namespace orv::testing
