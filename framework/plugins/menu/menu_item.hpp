#pragma once

// The menu tree that pages build: menus, submenus and their items, each a
// resource of the calling webview. The tree is ours; a MenuDisplay draws it
// with the platform's menus and tells us when an item was activated.

#include "base/result.hpp"
#include "framework/plugins/channel/channel_hub.hpp"
#include "framework/plugins/image/image.hpp"
#include "framework/plugins/menu/accelerator.hpp"
#include "framework/plugins/resources/resource_table.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::plugins {

enum class ItemKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

// Items whose action the platform supplies.
enum class PredefinedItem {
    Separator,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Undo,
    Redo,
    Minimize,
    Maximize,
    Fullscreen,
    Hide,
    HideOthers,
    ShowAll,
    CloseWindow,
    Quit,
    About,
    Services,
};

[[nodiscard]] std::string_view kind_name(ItemKind kind);
[[nodiscard]] Result<ItemKind> kind_from_name(std::string_view name);
[[nodiscard]] std::string_view predefined_name(PredefinedItem item);
[[nodiscard]] Result<PredefinedItem> predefined_from_name(std::string_view name);
// The text a predefined item shows when none is given.
[[nodiscard]] std::string_view predefined_text(PredefinedItem item);

// Told whenever a tree changes, so that what shows it can be redrawn. A node
// that goes away tells it too.
class MenuObserver {
public:
    virtual ~MenuObserver() = default;
    virtual void menu_changed() = 0;
};

class MenuNode final : public Resource {
public:
    MenuNode(ItemKind kind, std::string id, std::shared_ptr<MenuObserver> observer);
    ~MenuNode() override;
    MenuNode(const MenuNode&) = delete;
    MenuNode& operator=(const MenuNode&) = delete;

    [[nodiscard]] std::string_view kind() const override { return kind_name(m_kind); }
    [[nodiscard]] ItemKind item_kind() const { return m_kind; }
    [[nodiscard]] bool is_container() const { return m_kind == ItemKind::Menu || m_kind == ItemKind::Submenu; }

    [[nodiscard]] const std::string& id() const { return m_id; }
    // The id under which the node stands in its webview's resource table.
    [[nodiscard]] ResourceId rid() const { return m_rid; }
    void set_rid(ResourceId rid) { m_rid = rid; }

    // The text shown; a predefined item without a text of its own shows its
    // default one.
    [[nodiscard]] std::string text() const;
    void set_text(std::string text);
    [[nodiscard]] bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);
    [[nodiscard]] bool checked() const { return m_checked; }
    void set_checked(bool checked);
    // The user toggled a check item: the platform's menu shows it already.
    void record_checked(bool checked) { m_checked = checked; }
    [[nodiscard]] const std::optional<Accelerator>& accelerator() const { return m_accelerator; }
    void set_accelerator(std::optional<Accelerator> accelerator);
    [[nodiscard]] const std::shared_ptr<const Image>& icon() const { return m_icon; }
    void set_icon(std::shared_ptr<const Image> icon);
    [[nodiscard]] PredefinedItem predefined() const { return m_predefined; }
    void set_predefined(PredefinedItem item) { m_predefined = item; }

    [[nodiscard]] const std::optional<Channel>& handler() const { return m_handler; }
    void set_handler(Channel channel) { m_handler = std::move(channel); }

    // Menus and submenus: their items in order.
    [[nodiscard]] const std::vector<std::shared_ptr<MenuNode>>& items() const { return m_items; }
    // Refused for a Menu as an item, and for a submenu that holds this menu
    // already (a menu cannot be inside itself). `position` at most size().
    Result<void> insert(std::size_t position, std::shared_ptr<MenuNode> item);
    // The item at `position`, taken out; nothing when there is none.
    std::shared_ptr<MenuNode> remove_at(std::size_t position);
    // Takes out the first appearance of `item`; false when it is not here.
    bool remove(const MenuNode& item);
    // The first item with this id, depth first through submenus.
    [[nodiscard]] std::shared_ptr<MenuNode> find(std::string_view id) const;
    [[nodiscard]] bool contains(const MenuNode& node) const;

private:
    void changed() const;

    ItemKind m_kind;
    std::string m_id;
    ResourceId m_rid { 0 };
    std::optional<std::string> m_text;
    bool m_enabled { true };
    bool m_checked { false };
    std::optional<Accelerator> m_accelerator;
    std::shared_ptr<const Image> m_icon;
    PredefinedItem m_predefined { PredefinedItem::Separator };
    std::optional<Channel> m_handler;
    std::vector<std::shared_ptr<MenuNode>> m_items;
    std::shared_ptr<MenuObserver> m_observer;
};

} // namespace orv::plugins
