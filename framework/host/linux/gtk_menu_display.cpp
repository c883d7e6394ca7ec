#include "framework/host/linux/gtk_menu_display.hpp"

#include <algorithm>
#include <vector>

namespace orv::host {

std::shared_ptr<plugins::MenuDisplay> new_menu_display(MenuAppInfo info)
{
    return std::make_shared<linux_gtk::GtkMenuDisplay>(std::move(info));
}

} // namespace orv::host

namespace orv::host::linux_gtk {

using plugins::ItemKind;
using plugins::MenuNode;
using plugins::PredefinedItem;

// What a menu item widget stands for: the item in our tree (not kept alive
// by the widget) and the window it acts in.
struct GtkMenuDisplay::ItemContext {
    GtkMenuDisplay* display;
    std::string window_label;
    std::weak_ptr<MenuNode> node;
};

namespace {

constexpr int ICON_SIZE = 16;

guint keyval_of(const std::string& key)
{
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        return gdk_unicode_to_keyval(static_cast<guint32>(static_cast<unsigned char>(c)));
    }
    if (key[0] == 'F' && key.size() <= 3)
        return GDK_KEY_F1 + static_cast<guint>(std::stoi(key.substr(1)) - 1);
    static const std::pair<const char*, guint> NAMED[] = {
        { "Plus", GDK_KEY_plus },
        { "Space", GDK_KEY_space },
        { "Enter", GDK_KEY_Return },
        { "Tab", GDK_KEY_Tab },
        { "Backspace", GDK_KEY_BackSpace },
        { "Delete", GDK_KEY_Delete },
        { "Escape", GDK_KEY_Escape },
        { "Insert", GDK_KEY_Insert },
        { "Home", GDK_KEY_Home },
        { "End", GDK_KEY_End },
        { "PageUp", GDK_KEY_Page_Up },
        { "PageDown", GDK_KEY_Page_Down },
        { "Up", GDK_KEY_Up },
        { "Down", GDK_KEY_Down },
        { "Left", GDK_KEY_Left },
        { "Right", GDK_KEY_Right },
    };
    for (const auto& [name, keyval] : NAMED) {
        if (key == name)
            return keyval;
    }
    return 0;
}

GdkModifierType modifiers_of(std::uint8_t modifiers)
{
    int mask = 0;
    if (modifiers & plugins::MODIFIER_CONTROL)
        mask |= GDK_CONTROL_MASK;
    if (modifiers & plugins::MODIFIER_SHIFT)
        mask |= GDK_SHIFT_MASK;
    if (modifiers & plugins::MODIFIER_ALT)
        mask |= GDK_MOD1_MASK;
    if (modifiers & plugins::MODIFIER_SUPER)
        mask |= GDK_SUPER_MASK;
    return static_cast<GdkModifierType>(mask);
}

GtkWidget* icon_widget(const plugins::Image& image)
{
    GBytes* bytes = g_bytes_new(image.rgba().data(), image.rgba().size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width()),
        static_cast<int>(image.height()), static_cast<int>(image.width() * 4));
    g_bytes_unref(bytes);
    if (image.width() != ICON_SIZE || image.height() != ICON_SIZE) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, ICON_SIZE, ICON_SIZE, GDK_INTERP_BILINEAR);
        g_object_unref(pixbuf);
        pixbuf = scaled;
    }
    GtkWidget* widget = gtk_image_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    return widget;
}

// Items whose action belongs to another platform's application menu.
bool shown_here(PredefinedItem item)
{
    return item != PredefinedItem::Hide && item != PredefinedItem::HideOthers && item != PredefinedItem::ShowAll
        && item != PredefinedItem::Services;
}

} // namespace

GtkMenuDisplay::~GtkMenuDisplay()
{
    if (m_idle)
        g_source_remove(m_idle);
}

void GtkMenuDisplay::attach_window(std::string label, GtkWindow* window, GtkBox* box, WebKitWebView* view)
{
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(window, accelerators);
    g_object_unref(accelerators); // the window holds it
    m_windows.insert_or_assign(std::move(label), Window { window, box, view, accelerators, nullptr, {} });
}

void GtkMenuDisplay::detach_window(std::string_view label)
{
    if (auto found = m_windows.find(label); found != m_windows.end())
        m_windows.erase(found);
}

std::vector<std::string> GtkMenuDisplay::window_labels() const
{
    std::vector<std::string> labels;
    for (const auto& [label, window] : m_windows)
        labels.push_back(label);
    return labels;
}

Result<void> GtkMenuDisplay::set_window_menu(std::string_view window_label, std::weak_ptr<MenuNode> menu)
{
    auto found = m_windows.find(window_label);
    if (found == m_windows.end())
        return make_error("window `" + std::string(window_label) + "` not found");
    found->second.menu = std::move(menu);
    rebuild(found->second);
    return {};
}

void GtkMenuDisplay::menu_changed()
{
    ++m_change;
    if (m_idle == 0)
        m_idle = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_idle, this, nullptr);
}

gboolean GtkMenuDisplay::on_idle(gpointer self)
{
    auto* display = static_cast<GtkMenuDisplay*>(self);
    display->m_idle = 0;
    display->rebuild_now();
    return G_SOURCE_REMOVE;
}

void GtkMenuDisplay::rebuild_now()
{
    if (m_idle) {
        g_source_remove(m_idle);
        m_idle = 0;
    }
    for (auto& [label, window] : m_windows) {
        if (window.built != m_change)
            rebuild(window);
    }
}

void GtkMenuDisplay::rebuild(Window& window)
{
    window.built = m_change;
    if (window.bar) {
        gtk_widget_destroy(window.bar);
        window.bar = nullptr;
    }
    std::shared_ptr<MenuNode> menu = window.menu.lock();
    if (!menu)
        return;
    std::string label;
    for (const auto& [name, entry] : m_windows) {
        if (&entry == &window)
            label = name;
    }
    window.bar = gtk_menu_bar_new();
    fill(GTK_MENU_SHELL(window.bar), *menu, label, window.accelerators);
    gtk_box_pack_start(window.box, window.bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(window.box, window.bar, 0);
    gtk_widget_show_all(window.bar);
}

void GtkMenuDisplay::fill(GtkMenuShell* shell, const MenuNode& container, const std::string& window_label,
    GtkAccelGroup* accelerators)
{
    for (const auto& item : container.items()) {
        if (GtkWidget* widget = item_widget(item, window_label, accelerators))
            gtk_menu_shell_append(shell, widget);
    }
}

GtkWidget* GtkMenuDisplay::item_widget(const std::shared_ptr<MenuNode>& node, const std::string& window_label,
    GtkAccelGroup* accelerators)
{
    const MenuNode& item = *node;
    std::string text = item.text();
    GtkWidget* widget = nullptr;
    switch (item.item_kind()) {
    case ItemKind::Menu:
        return nullptr; // never an item
    case ItemKind::Predefined:
        if (!shown_here(item.predefined()))
            return nullptr;
        widget = item.predefined() == PredefinedItem::Separator ? gtk_separator_menu_item_new()
                                                                : gtk_menu_item_new_with_label(text.c_str());
        break;
    case ItemKind::Check:
        widget = gtk_check_menu_item_new_with_label(text.c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked() ? TRUE : FALSE);
        break;
    case ItemKind::Icon:
        if (item.icon()) {
            widget = gtk_menu_item_new();
            GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
            GtkWidget* label = gtk_accel_label_new(text.c_str());
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
            gtk_box_pack_start(GTK_BOX(row), icon_widget(*item.icon()), FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
            gtk_container_add(GTK_CONTAINER(widget), row);
        } else {
            widget = gtk_menu_item_new_with_label(text.c_str());
        }
        break;
    case ItemKind::Submenu: {
        widget = gtk_menu_item_new_with_label(text.c_str());
        GtkWidget* submenu = gtk_menu_new();
        if (accelerators)
            gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
        fill(GTK_MENU_SHELL(submenu), item, window_label, accelerators);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        break;
    }
    case ItemKind::MenuItem:
        widget = gtk_menu_item_new_with_label(text.c_str());
        break;
    }
    gtk_widget_set_sensitive(widget, item.enabled() ? TRUE : FALSE);
    if (accelerators && item.accelerator()) {
        guint keyval = keyval_of(item.accelerator()->key);
        GdkModifierType mask = modifiers_of(item.accelerator()->modifiers);
        if (keyval != 0 && gtk_accelerator_valid(keyval, mask))
            gtk_widget_add_accelerator(widget, "activate", accelerators, keyval, mask, GTK_ACCEL_VISIBLE);
    }
    if (item.item_kind() != ItemKind::Submenu) {
        auto* context = new ItemContext { this, window_label, node };
        g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate), context,
            [](gpointer data, GClosure*) { delete static_cast<ItemContext*>(data); }, GConnectFlags {});
    }
    return widget;
}

void GtkMenuDisplay::on_activate(GtkWidget* widget, gpointer context)
{
    auto* item = static_cast<ItemContext*>(context);
    item->display->activate(*item, widget);
}

void GtkMenuDisplay::activate(const ItemContext& context, GtkWidget* widget)
{
    std::shared_ptr<MenuNode> node = context.node.lock();
    if (!node)
        return;
    if (node->item_kind() == ItemKind::Predefined) {
        run_predefined(node->predefined(), context.window_label);
        return;
    }
    // The check box has turned already (the class handler runs first); the
    // other widgets that show this item follow at the next rebuild.
    if (node->item_kind() == ItemKind::Check) {
        node->record_checked(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) == TRUE);
        menu_changed();
    }
    if (m_activated)
        m_activated(*node);
}

void GtkMenuDisplay::run_predefined(PredefinedItem item, std::string_view window_label)
{
    auto found = m_windows.find(window_label);
    if (found == m_windows.end())
        return;
    GtkWindow* window = found->second.window;
    WebKitWebView* view = found->second.view;
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState {};
    auto edit = [view](const char* command) { webkit_web_view_execute_editing_command(view, command); };
    switch (item) {
    case PredefinedItem::Copy:
        return edit(WEBKIT_EDITING_COMMAND_COPY);
    case PredefinedItem::Cut:
        return edit(WEBKIT_EDITING_COMMAND_CUT);
    case PredefinedItem::Paste:
        return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case PredefinedItem::SelectAll:
        return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case PredefinedItem::Undo:
        return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case PredefinedItem::Redo:
        return edit(WEBKIT_EDITING_COMMAND_REDO);
    case PredefinedItem::Minimize:
        return gtk_window_iconify(window);
    case PredefinedItem::Maximize:
        if (state & GDK_WINDOW_STATE_MAXIMIZED)
            return gtk_window_unmaximize(window);
        return gtk_window_maximize(window);
    case PredefinedItem::Fullscreen:
        if (state & GDK_WINDOW_STATE_FULLSCREEN)
            return gtk_window_unfullscreen(window);
        return gtk_window_fullscreen(window);
    case PredefinedItem::CloseWindow:
        // As the window manager's close: the page may still keep it.
        return gtk_window_close(window);
    case PredefinedItem::Quit: {
        std::vector<GtkWidget*> windows;
        for (const auto& [label, entry] : m_windows)
            windows.push_back(GTK_WIDGET(entry.window));
        for (GtkWidget* each : windows)
            gtk_widget_destroy(each);
        return;
    }
    case PredefinedItem::About:
        gtk_show_about_dialog(window, "program-name", m_info.name.c_str(), "version", m_info.version.c_str(), nullptr);
        return;
    case PredefinedItem::Separator:
    case PredefinedItem::Hide:
    case PredefinedItem::HideOthers:
    case PredefinedItem::ShowAll:
    case PredefinedItem::Services:
        return;
    }
}

Result<void> GtkMenuDisplay::popup(std::string_view window_label, std::shared_ptr<MenuNode> menu,
    std::optional<plugins::MenuPosition> at)
{
    auto found = m_windows.find(window_label);
    if (found == m_windows.end())
        return make_error("window `" + std::string(window_label) + "` not found");
    GtkWidget* window = GTK_WIDGET(found->second.window);
    GdkWindow* surface = gtk_widget_get_window(window);
    if (!surface || !gtk_widget_get_mapped(window))
        return make_error("window `" + std::string(window_label) + "` is not shown");
    // Popup menus carry no accelerators: the window menu's are the ones
    // that work from the keyboard.
    GtkWidget* shell = gtk_menu_new();
    fill(GTK_MENU_SHELL(shell), *menu, std::string(window_label), nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(shell), window, nullptr);
    // Gone once closed: a menu shown again is built again from the tree.
    g_signal_connect(shell, "deactivate", G_CALLBACK(+[](GtkWidget* self, gpointer) {
        g_idle_add(
            [](gpointer widget) {
                gtk_widget_destroy(GTK_WIDGET(widget));
                return G_SOURCE_REMOVE;
            },
            self);
    }), nullptr);
    gtk_widget_show_all(shell);
    GdkRectangle place { 0, 0, 1, 1 };
    if (at) {
        place.x = static_cast<int>(at->x);
        place.y = static_cast<int>(at->y);
    } else {
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
        gdk_window_get_device_position(surface, gdk_seat_get_pointer(seat), &place.x, &place.y, nullptr);
    }
    gtk_menu_popup_at_rect(GTK_MENU(shell), surface, &place, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    return {};
}

} // namespace orv::host::linux_gtk
