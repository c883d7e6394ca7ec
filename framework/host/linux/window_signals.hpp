#pragma once

#include "framework/host/linux/gtk_window_control.hpp"
#include "framework/host/window_events.hpp"

namespace orv::host::linux_gtk {

// Emits the window's resize, move, focus, blur, scale and theme events to
// its listeners through `emit`, from GTK's signals. Lives as long as the
// window; `control` must outlive it.
class WindowSignals {
public:
    WindowSignals(const GtkWindowControl& control, WindowEventSink emit);
    ~WindowSignals();
    WindowSignals(const WindowSignals&) = delete;
    WindowSignals& operator=(const WindowSignals&) = delete;

    void emit(std::string_view event, std::string payload_json) const;

private:
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
    static void on_active(GObject*, GParamSpec*, gpointer self);
    static void on_scale(GObject*, GParamSpec*, gpointer self);
    static void on_theme(GObject*, GParamSpec*, gpointer self);

    const GtkWindowControl& m_control;
    WindowEventSink m_emit;
    GtkSettings* m_settings;
    std::optional<Size> m_size;
    std::optional<Position> m_position;
    Theme m_theme;
};

} // namespace orv::host::linux_gtk
