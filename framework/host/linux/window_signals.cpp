#include "framework/host/linux/window_signals.hpp"

#include "framework/host/geometry_json.hpp"

namespace orv::host::linux_gtk {

using nlohmann::json;

WindowSignals::WindowSignals(const GtkWindowControl& control, WindowEventSink emit)
    : m_control(control)
    , m_emit(std::move(emit))
    , m_settings(GTK_SETTINGS(g_object_ref(gtk_widget_get_settings(GTK_WIDGET(control.window())))))
    , m_theme(settings_theme(m_settings))
{
    GtkWindow* window = control.window();
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active), this);
    g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale), this);
    g_signal_connect(m_settings, "notify::gtk-theme-name", G_CALLBACK(on_theme), this);
    g_signal_connect(m_settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme), this);
}

WindowSignals::~WindowSignals()
{
    g_signal_handlers_disconnect_by_data(m_control.window(), this);
    g_signal_handlers_disconnect_by_data(m_settings, this);
    g_object_unref(m_settings);
}

void WindowSignals::emit(std::string_view event, std::string payload_json) const
{
    if (m_emit)
        m_emit(m_control.label(), event, std::move(payload_json));
}

// One configure event stands for a resize, a move or both: only what
// changed is told.
gboolean WindowSignals::on_configure(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<WindowSignals*>(data);
    Size size = self->m_control.inner_size();
    Position position = self->m_control.outer_position();
    if (self->m_size != size) {
        self->m_size = size;
        self->emit(window_event::RESIZED, to_json(size).dump());
    }
    if (self->m_position != position) {
        self->m_position = position;
        self->emit(window_event::MOVED, to_json(position).dump());
    }
    return FALSE;
}

void WindowSignals::on_active(GObject*, GParamSpec*, gpointer data)
{
    auto* self = static_cast<WindowSignals*>(data);
    self->emit(self->m_control.is_focused() ? window_event::FOCUS : window_event::BLUR, "null");
}

void WindowSignals::on_scale(GObject*, GParamSpec*, gpointer data)
{
    auto* self = static_cast<WindowSignals*>(data);
    json payload { { "scaleFactor", self->m_control.scale_factor() }, { "size", to_json(self->m_control.inner_size()) } };
    self->emit(window_event::SCALE_CHANGED, payload.dump());
}

void WindowSignals::on_theme(GObject*, GParamSpec*, gpointer data)
{
    auto* self = static_cast<WindowSignals*>(data);
    Theme theme = settings_theme(self->m_settings);
    if (theme == self->m_theme)
        return;
    self->m_theme = theme;
    self->emit(window_event::THEME_CHANGED, json(theme_text(theme)).dump());
}

} // namespace orv::host::linux_gtk
