#pragma once

#include "framework/host/host.hpp"
#include "framework/host/window_control.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orv::host::linux_gtk {

// One GTK window with its webview, as the window plugins see it. Figures
// are GDK's logical units times the window's scale factor. It holds
// references to both, so a call after the window was destroyed reads a dead
// widget instead of freed memory.
class GtkWindowControl final : public WindowControl {
public:
    GtkWindowControl(GtkWindow* window, WebKitWebView* view, const WindowOptions& options);
    ~GtkWindowControl() override;
    GtkWindowControl(const GtkWindowControl&) = delete;
    GtkWindowControl& operator=(const GtkWindowControl&) = delete;

    [[nodiscard]] std::string label() const override { return m_label; }
    [[nodiscard]] std::string title() const override;
    [[nodiscard]] double scale_factor() const override;
    [[nodiscard]] Position inner_position() const override;
    [[nodiscard]] Position outer_position() const override;
    [[nodiscard]] Size inner_size() const override;
    [[nodiscard]] Size outer_size() const override;
    [[nodiscard]] bool is_fullscreen() const override;
    [[nodiscard]] bool is_minimized() const override;
    [[nodiscard]] bool is_maximized() const override;
    [[nodiscard]] bool is_focused() const override;
    [[nodiscard]] bool is_decorated() const override;
    [[nodiscard]] bool is_resizable() const override;
    [[nodiscard]] bool is_maximizable() const override { return m_maximizable; }
    [[nodiscard]] bool is_minimizable() const override { return m_minimizable; }
    [[nodiscard]] bool is_closable() const override;
    [[nodiscard]] bool is_visible() const override;
    [[nodiscard]] bool is_enabled() const override;
    [[nodiscard]] bool is_always_on_top() const override;
    [[nodiscard]] Theme theme() const override;
    [[nodiscard]] std::optional<Monitor> current_monitor() const override;
    [[nodiscard]] std::optional<Monitor> primary_monitor() const override;
    [[nodiscard]] std::optional<Monitor> monitor_from_point(double x, double y) const override;
    [[nodiscard]] std::vector<Monitor> available_monitors() const override;
    [[nodiscard]] std::pair<double, double> cursor_position() const override;
    void toggle_maximize() override;
    void close() override;
    [[nodiscard]] bool web_process_gone() const override { return m_web_process.gone; }
    [[nodiscard]] std::uint64_t web_process_ends() const override { return m_web_process.ends; }
    [[nodiscard]] std::string webview_label() const override { return m_label; }
    [[nodiscard]] Position webview_position() const override;
    [[nodiscard]] Size webview_size() const override;

    [[nodiscard]] GtkWindow* window() const { return m_window; }
    [[nodiscard]] WebKitWebView* view() const { return m_view; }
    [[nodiscard]] int scale() const;

    // The webview's web process as its signals tell it.
    struct WebProcess {
        bool gone { false };
        std::uint64_t ends { 0 };
    };

private:
    [[nodiscard]] GdkWindowState window_state() const;

    GtkWindow* m_window;
    WebKitWebView* m_view;
    std::string m_label;
    bool m_maximizable;
    bool m_minimizable;
    WebProcess m_web_process;
};

// The theme the GTK settings ask for (theme_from_settings).
Theme settings_theme(GtkSettings* settings);

} // namespace orv::host::linux_gtk
