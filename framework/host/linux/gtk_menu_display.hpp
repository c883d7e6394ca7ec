#pragma once

#include "framework/host/menus.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace orv::host::linux_gtk {

// Menus drawn with GTK: a window's menu is a GtkMenuBar at the top of the
// window's content box, above the webview, with its accelerators in the
// window's GtkAccelGroup, which GtkWindow consults before it hands a key to
// the focused webview, so the page never sees an accelerator's key. The
// bars are built again from the tree, once per main-loop turn, whenever the
// tree has changed; a bar whose menu has gone is taken away.
class GtkMenuDisplay final : public plugins::MenuDisplay {
public:
    explicit GtkMenuDisplay(MenuAppInfo info) : m_info(std::move(info)) { }
    ~GtkMenuDisplay() override;
    GtkMenuDisplay(const GtkMenuDisplay&) = delete;
    GtkMenuDisplay& operator=(const GtkMenuDisplay&) = delete;

    void set_activated(Activated activated) override { m_activated = std::move(activated); }
    Result<void> set_window_menu(std::string_view window_label, std::weak_ptr<plugins::MenuNode> menu) override;
    Result<void> popup(std::string_view window_label, std::shared_ptr<plugins::MenuNode> menu,
        std::optional<plugins::MenuPosition> at) override;
    [[nodiscard]] std::vector<std::string> window_labels() const override;
    void menu_changed() override;

    // A window the host created: `box` is its vertical content box, which
    // holds the webview.
    void attach_window(std::string label, GtkWindow* window, GtkBox* box, WebKitWebView* view);
    void detach_window(std::string_view label);

    // Builds what changed now instead of at the next turn of the loop.
    void rebuild_now();

private:
    struct Window {
        GtkWindow* window { nullptr };
        GtkBox* box { nullptr };
        WebKitWebView* view { nullptr };
        GtkAccelGroup* accelerators { nullptr };
        GtkWidget* bar { nullptr };
        std::weak_ptr<plugins::MenuNode> menu;
        std::uint64_t built { 0 }; // the change the bar shows
    };
    struct ItemContext;

    void rebuild(Window& window);
    void fill(GtkMenuShell* shell, const plugins::MenuNode& container, const std::string& window_label,
        GtkAccelGroup* accelerators);
    GtkWidget* item_widget(const std::shared_ptr<plugins::MenuNode>& node, const std::string& window_label,
        GtkAccelGroup* accelerators);
    void activate(const ItemContext& context, GtkWidget* widget);
    void run_predefined(plugins::PredefinedItem item, std::string_view window_label);
    static gboolean on_idle(gpointer self);
    static void on_activate(GtkWidget* widget, gpointer context);

    MenuAppInfo m_info;
    Activated m_activated;
    std::map<std::string, Window, std::less<>> m_windows;
    guint m_idle { 0 };
    std::uint64_t m_change { 0 }; // counts the trees' changes
};

} // namespace orv::host::linux_gtk
