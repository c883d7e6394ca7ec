#pragma once

#include "framework/host/linux/window_signals.hpp"

#include <string>
#include <vector>

namespace orv::host::linux_gtk {

// Files dragged onto the webview, told to the window's listeners instead of
// the page: enter and over with {paths, position}, drop with {paths,
// position}, leave. Drags of anything but a list of URIs, and drags that
// start inside the page, stay the page's own. The
// position is the pointer's inside the webview, in physical pixels.
class FileDrop {
public:
    FileDrop(const GtkWindowControl& control, const WindowSignals& signals);
    ~FileDrop();
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;

private:
    static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
    static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
    static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time,
        gpointer self);
    static gboolean on_left(gpointer self);

    void emit_with_paths(std::string_view event) const;
    void finish(bool success, guint time);
    void reset();

    const GtkWindowControl& m_control;
    const WindowSignals& m_signals;
    GtkWidget* m_view;
    GdkDragContext* m_drag { nullptr }; // the file drag in progress, referenced
    bool m_have_paths { false };
    bool m_dropping { false };
    guint m_leave_source { 0 };
    std::vector<std::string> m_paths;
    Position m_position;
};

// The local paths of a text/uri-list's file URIs, in order; other URIs are
// left out.
std::vector<std::string> file_paths_of(GtkSelectionData* data);

} // namespace orv::host::linux_gtk
