#include "framework/host/linux/gtk_window_control.hpp"

#include "framework/host/theme_name.hpp"

#include <cmath>
#include <cstring>

namespace orv::host::linux_gtk {
namespace {

std::int32_t physical(int logical, int scale)
{
    return static_cast<std::int32_t>(logical * scale);
}

std::uint32_t physical_length(int logical, int scale)
{
    return logical > 0 ? static_cast<std::uint32_t>(logical * scale) : 0U;
}

Monitor describe(GdkMonitor* monitor)
{
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry {};
    GdkRectangle work {};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    Monitor out;
    // On X11 the model is the RandR output's name ("DP-1", "screen").
    if (const char* model = gdk_monitor_get_model(monitor))
        out.name = model;
    out.size = { physical_length(geometry.width, scale), physical_length(geometry.height, scale) };
    out.position = { physical(geometry.x, scale), physical(geometry.y, scale) };
    out.work_area_size = { physical_length(work.width, scale), physical_length(work.height, scale) };
    out.work_area_position = { physical(work.x, scale), physical(work.y, scale) };
    out.scale_factor = scale;
    return out;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    auto& process = *static_cast<GtkWindowControl::WebProcess*>(data);
    process.gone = true;
    ++process.ends;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event == WEBKIT_LOAD_COMMITTED)
        static_cast<GtkWindowControl::WebProcess*>(data)->gone = false;
}

// Controls the window manager may offer; GDK's bit mask lists what to take
// away when GDK_FUNC_ALL is set.
void on_realize_functions(GtkWidget* widget, gpointer data)
{
    auto* control = static_cast<GtkWindowControl*>(data);
    int removed = 0;
    if (!control->is_maximizable())
        removed |= GDK_FUNC_MAXIMIZE;
    if (!control->is_minimizable())
        removed |= GDK_FUNC_MINIMIZE;
    if (!control->is_closable())
        removed |= GDK_FUNC_CLOSE;
    if (removed)
        gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(GDK_FUNC_ALL | removed));
}

gboolean destroy_later(gpointer data)
{
    gtk_widget_destroy(GTK_WIDGET(data));
    g_object_unref(data);
    return G_SOURCE_REMOVE;
}

} // namespace

Theme settings_theme(GtkSettings* settings)
{
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    Theme theme = theme_from_settings(prefer_dark, name ? name : "");
    g_free(name);
    return theme;
}

GtkWindowControl::GtkWindowControl(GtkWindow* window, WebKitWebView* view, const WindowOptions& options)
    : m_window(GTK_WINDOW(g_object_ref(window)))
    , m_view(WEBKIT_WEB_VIEW(g_object_ref(view)))
    , m_label(options.settings.label)
    , m_maximizable(options.settings.maximizable)
    , m_minimizable(options.settings.minimizable)
{
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &m_web_process);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &m_web_process);
    g_signal_connect(window, "realize", G_CALLBACK(on_realize_functions), this);
}

GtkWindowControl::~GtkWindowControl()
{
    g_signal_handlers_disconnect_by_data(m_view, &m_web_process);
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_object_unref(m_view);
    g_object_unref(m_window);
}

int GtkWindowControl::scale() const
{
    return gtk_widget_get_scale_factor(GTK_WIDGET(m_window));
}

GdkWindowState GtkWindowControl::window_state() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    return window ? gdk_window_get_state(window) : static_cast<GdkWindowState>(0);
}

std::string GtkWindowControl::title() const
{
    const char* text = gtk_window_get_title(m_window);
    return text ? text : "";
}

double GtkWindowControl::scale_factor() const
{
    return scale();
}

Position GtkWindowControl::inner_position() const
{
    int x = 0;
    int y = 0;
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window)))
        gdk_window_get_origin(window, &x, &y);
    else
        gtk_window_get_position(m_window, &x, &y);
    return { physical(x, scale()), physical(y, scale()) };
}

Position GtkWindowControl::outer_position() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window)
        return inner_position();
    GdkRectangle frame {};
    gdk_window_get_frame_extents(window, &frame);
    return { physical(frame.x, scale()), physical(frame.y, scale()) };
}

Size GtkWindowControl::inner_size() const
{
    int width = 0;
    int height = 0;
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window))) {
        width = gdk_window_get_width(window);
        height = gdk_window_get_height(window);
    } else {
        gtk_window_get_size(m_window, &width, &height);
    }
    return { physical_length(width, scale()), physical_length(height, scale()) };
}

Size GtkWindowControl::outer_size() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window)
        return inner_size();
    GdkRectangle frame {};
    gdk_window_get_frame_extents(window, &frame);
    return { physical_length(frame.width, scale()), physical_length(frame.height, scale()) };
}

bool GtkWindowControl::is_fullscreen() const
{
    return (window_state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

bool GtkWindowControl::is_minimized() const
{
    return (window_state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool GtkWindowControl::is_maximized() const
{
    return (window_state() & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

bool GtkWindowControl::is_focused() const
{
    return gtk_window_is_active(m_window);
}

bool GtkWindowControl::is_decorated() const
{
    return gtk_window_get_decorated(m_window);
}

bool GtkWindowControl::is_resizable() const
{
    return gtk_window_get_resizable(m_window);
}

bool GtkWindowControl::is_closable() const
{
    return gtk_window_get_deletable(m_window);
}

bool GtkWindowControl::is_visible() const
{
    return gtk_widget_get_visible(GTK_WIDGET(m_window));
}

bool GtkWindowControl::is_enabled() const
{
    return gtk_widget_get_sensitive(GTK_WIDGET(m_window));
}

bool GtkWindowControl::is_always_on_top() const
{
    return (window_state() & GDK_WINDOW_STATE_ABOVE) != 0;
}

Theme GtkWindowControl::theme() const
{
    return settings_theme(gtk_widget_get_settings(GTK_WIDGET(m_window)));
}

std::optional<Monitor> GtkWindowControl::current_monitor() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!window)
        return primary_monitor();
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(m_window)), window);
    if (!monitor)
        return std::nullopt;
    return describe(monitor);
}

std::optional<Monitor> GtkWindowControl::primary_monitor() const
{
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(m_window)));
    if (!monitor)
        return std::nullopt;
    return describe(monitor);
}

std::optional<Monitor> GtkWindowControl::monitor_from_point(double x, double y) const
{
    // GDK's own lookup gives the nearest monitor; a point off every monitor
    // is on none.
    for (Monitor& monitor : available_monitors()) {
        double left = monitor.position.x;
        double top = monitor.position.y;
        if (x >= left && y >= top && x < left + monitor.size.width && y < top + monitor.size.height)
            return std::move(monitor);
    }
    return std::nullopt;
}

std::vector<Monitor> GtkWindowControl::available_monitors() const
{
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
    std::vector<Monitor> out;
    int count = gdk_display_get_n_monitors(display);
    for (int at = 0; at < count; ++at) {
        if (GdkMonitor* monitor = gdk_display_get_monitor(display, at))
            out.push_back(describe(monitor));
    }
    return out;
}

std::pair<double, double> GtkWindowControl::cursor_position() const
{
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    double x = 0;
    double y = 0;
    if (pointer)
        gdk_device_get_position_double(pointer, nullptr, &x, &y);
    return { x * scale(), y * scale() };
}

void GtkWindowControl::toggle_maximize()
{
    if (!is_resizable())
        return;
    if (is_maximized())
        gtk_window_unmaximize(m_window);
    else
        gtk_window_maximize(m_window);
}

void GtkWindowControl::close()
{
    // Not from inside the call that asked for it: the webview that carries
    // the call would be torn down under it.
    g_idle_add(destroy_later, g_object_ref(m_window));
}

Position GtkWindowControl::webview_position() const
{
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(m_view), GTK_WIDGET(m_window), 0, 0, &x, &y);
    return { physical(x, scale()), physical(y, scale()) };
}

Size GtkWindowControl::webview_size() const
{
    return { physical_length(gtk_widget_get_allocated_width(GTK_WIDGET(m_view)), scale()),
        physical_length(gtk_widget_get_allocated_height(GTK_WIDGET(m_view)), scale()) };
}

} // namespace orv::host::linux_gtk
