#include "framework/host/linux/file_drop.hpp"

#include "framework/host/geometry_json.hpp"

namespace orv::host::linux_gtk {
namespace {

GdkAtom uri_list_atom()
{
    return gdk_atom_intern_static_string("text/uri-list");
}

// A drag from another program that carries a list of URIs. Drags that
// start in this process (a link or an image dragged inside the page) are
// the page's own.
bool offers_files(GdkDragContext* context)
{
    if (gtk_drag_get_source_widget(context))
        return false;
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list_atom())
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> file_paths_of(GtkSelectionData* data)
{
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri && *uri; ++uri) {
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return paths;
}

FileDrop::FileDrop(const GtkWindowControl& control, const WindowSignals& signals)
    : m_control(control)
    , m_signals(signals)
    , m_view(GTK_WIDGET(control.view()))
{
    // Connected before the webview's own handlers run: a file drag that is
    // ours never reaches them.
    g_signal_connect(m_view, "drag-motion", G_CALLBACK(on_motion), this);
    g_signal_connect(m_view, "drag-leave", G_CALLBACK(on_leave), this);
    g_signal_connect(m_view, "drag-drop", G_CALLBACK(on_drop), this);
    g_signal_connect(m_view, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDrop::~FileDrop()
{
    g_signal_handlers_disconnect_by_data(m_view, this);
    reset();
}

void FileDrop::reset()
{
    if (m_leave_source)
        g_source_remove(m_leave_source);
    m_leave_source = 0;
    if (m_drag)
        g_object_unref(m_drag);
    m_drag = nullptr;
    m_have_paths = false;
    m_dropping = false;
    m_paths.clear();
}

void FileDrop::emit_with_paths(std::string_view event) const
{
    nlohmann::json payload { { "paths", m_paths }, { "position", to_json(m_position) } };
    m_signals.emit(event, payload.dump());
}

gboolean FileDrop::on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
{
    auto* self = static_cast<FileDrop*>(data);
    if (!offers_files(context))
        return FALSE;
    if (self->m_leave_source) {
        g_source_remove(self->m_leave_source);
        self->m_leave_source = 0;
    }
    int scale = self->m_control.scale();
    self->m_position = { x * scale, y * scale };
    if (context != self->m_drag) {
        self->reset();
        self->m_drag = GDK_DRAG_CONTEXT(g_object_ref(context));
        // The paths come with the data: enter is told when it arrives.
        gtk_drag_get_data(widget, context, uri_list_atom(), time);
    } else if (self->m_have_paths) {
        self->emit_with_paths(window_event::DRAG_OVER);
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data)
{
    auto* self = static_cast<FileDrop*>(data);
    if (context != self->m_drag)
        return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK says leave before every drop as well: only a leave that no drop
    // follows is one.
    if (!self->m_leave_source)
        self->m_leave_source = g_idle_add(on_left, self);
}

gboolean FileDrop::on_left(gpointer data)
{
    auto* self = static_cast<FileDrop*>(data);
    self->m_leave_source = 0;
    if (!self->m_dropping) {
        bool told = self->m_have_paths;
        self->reset();
        if (told)
            self->m_signals.emit(window_event::DRAG_LEAVE, "null");
    }
    return G_SOURCE_REMOVE;
}

gboolean FileDrop::on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data)
{
    auto* self = static_cast<FileDrop*>(data);
    if (context != self->m_drag)
        return FALSE;
    int scale = self->m_control.scale();
    self->m_position = { x * scale, y * scale };
    self->m_dropping = true;
    if (self->m_have_paths) {
        self->emit_with_paths(window_event::DRAG_DROP);
        self->finish(true, time);
    } else {
        gtk_drag_get_data(widget, context, uri_list_atom(), time);
    }
    return TRUE;
}

void FileDrop::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
    guint time, gpointer data)
{
    auto* self = static_cast<FileDrop*>(data);
    if (context != self->m_drag)
        return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    self->m_paths = file_paths_of(selection);
    self->m_have_paths = true;
    if (self->m_dropping) {
        self->emit_with_paths(window_event::DRAG_DROP);
        self->finish(true, time);
    } else {
        self->emit_with_paths(window_event::DRAG_ENTER);
    }
}

void FileDrop::finish(bool success, guint time)
{
    // The drop is ours: the page is not told, the webview does not navigate.
    gtk_drag_finish(m_drag, success ? TRUE : FALSE, FALSE, time);
    reset();
}

} // namespace orv::host::linux_gtk
