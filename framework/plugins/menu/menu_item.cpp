#include "framework/plugins/menu/menu_item.hpp"

#include <array>
#include <utility>

namespace orv::plugins {

namespace {

constexpr std::array<std::string_view, 6> KIND_NAMES { "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined" };

struct PredefinedName {
    std::string_view name;
    std::string_view text;
};

// In the order of PredefinedItem.
constexpr std::array<PredefinedName, 17> PREDEFINED { {
    { "Separator", "" },
    { "Copy", "Copy" },
    { "Cut", "Cut" },
    { "Paste", "Paste" },
    { "SelectAll", "Select All" },
    { "Undo", "Undo" },
    { "Redo", "Redo" },
    { "Minimize", "Minimize" },
    { "Maximize", "Maximize" },
    { "Fullscreen", "Toggle Full Screen" },
    { "Hide", "Hide" },
    { "HideOthers", "Hide Others" },
    { "ShowAll", "Show All" },
    { "CloseWindow", "Close Window" },
    { "Quit", "Quit" },
    { "About", "About" },
    { "Services", "Services" },
} };

std::string joined_names(auto names)
{
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

} // namespace

std::string_view kind_name(ItemKind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)]; }

Result<ItemKind> kind_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < KIND_NAMES.size(); ++i) {
        if (KIND_NAMES[i] == name)
            return static_cast<ItemKind>(i);
    }
    return make_error("unknown menu kind \"" + std::string(name) + "\", expected one of " + joined_names(KIND_NAMES));
}

std::string_view predefined_name(PredefinedItem item) { return PREDEFINED[static_cast<std::size_t>(item)].name; }
std::string_view predefined_text(PredefinedItem item) { return PREDEFINED[static_cast<std::size_t>(item)].text; }

Result<PredefinedItem> predefined_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < PREDEFINED.size(); ++i) {
        if (PREDEFINED[i].name == name)
            return static_cast<PredefinedItem>(i);
    }
    std::array<std::string_view, PREDEFINED.size()> names;
    for (std::size_t i = 0; i < PREDEFINED.size(); ++i)
        names[i] = PREDEFINED[i].name;
    return make_error("unknown predefined menu item \"" + std::string(name) + "\", expected one of " + joined_names(names));
}

MenuNode::MenuNode(ItemKind kind, std::string id, std::shared_ptr<MenuObserver> observer)
    : m_kind(kind)
    , m_id(std::move(id))
    , m_observer(std::move(observer))
{
}

MenuNode::~MenuNode()
{
    // A menu that was shown goes from the screen with its last owner.
    if (is_container())
        changed();
}

void MenuNode::changed() const
{
    if (m_observer)
        m_observer->menu_changed();
}

std::string MenuNode::text() const
{
    if (m_text)
        return *m_text;
    if (m_kind == ItemKind::Predefined)
        return std::string(predefined_text(m_predefined));
    return {};
}

void MenuNode::set_text(std::string text)
{
    m_text = std::move(text);
    changed();
}

void MenuNode::set_enabled(bool enabled)
{
    m_enabled = enabled;
    changed();
}

void MenuNode::set_checked(bool checked)
{
    m_checked = checked;
    changed();
}

void MenuNode::set_accelerator(std::optional<Accelerator> accelerator)
{
    m_accelerator = std::move(accelerator);
    changed();
}

void MenuNode::set_icon(std::shared_ptr<const Image> icon)
{
    m_icon = std::move(icon);
    changed();
}

bool MenuNode::contains(const MenuNode& node) const
{
    for (const auto& item : m_items) {
        if (item.get() == &node || item->contains(node))
            return true;
    }
    return false;
}

Result<void> MenuNode::insert(std::size_t position, std::shared_ptr<MenuNode> item)
{
    if (item->item_kind() == ItemKind::Menu)
        return make_error("a Menu cannot be an item of another menu; make it a Submenu");
    if (item.get() == this || item->contains(*this))
        return make_error("the submenu " + std::to_string(item->rid()) + " cannot be put inside itself");
    if (position > m_items.size())
        return make_error("position " + std::to_string(position) + " is past the end of the menu's "
            + std::to_string(m_items.size()) + (m_items.size() == 1 ? " item" : " items"));
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    changed();
    return {};
}

std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position)
{
    if (position >= m_items.size())
        return nullptr;
    std::shared_ptr<MenuNode> item = std::move(m_items[position]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    // A menu that once held many items gives their room back as it shrinks
    // (a quarter, so that shrinking stays amortised constant per item).
    if (m_items.empty() || (m_items.capacity() > 16 && m_items.size() < m_items.capacity() / 4))
        m_items.shrink_to_fit();
    changed();
    return item;
}

bool MenuNode::remove(const MenuNode& item)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == &item) {
            remove_at(i);
            return true;
        }
    }
    return false;
}

std::shared_ptr<MenuNode> MenuNode::find(std::string_view id) const
{
    for (const auto& item : m_items) {
        if (item->id() == id)
            return item;
        if (auto inner = item->find(id))
            return inner;
    }
    return nullptr;
}

} // namespace orv::plugins
