#include "framework/host/host.hpp"

#include "framework/host/linux/extension_bridge.hpp"
#include "framework/host/linux/file_drop.hpp"
#include "framework/host/linux/gtk_window_control.hpp"
#include "framework/host/linux/gtk_menu_display.hpp"
#include "framework/host/linux/navigation_policy.hpp"
#include "framework/host/linux/own_scheme.hpp"
#include "framework/host/linux/service_workers.hpp"
#include "framework/host/linux/web_process_recovery.hpp"
#include "framework/host/linux/web_profile.hpp"
#include "framework/host/linux/window_signals.hpp"
#include "framework/host/panic.hpp"
#include "platform/heap.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace orv::host {
namespace {

using linux_gtk::BridgeEndpoint;

struct HostState;

struct WindowState {
    HostState* host { nullptr };
    WindowOptions options;
    BridgeEndpoint endpoint;
    GtkWidget* window { nullptr };
    std::unique_ptr<linux_gtk::GtkWindowControl> control;
    std::unique_ptr<linux_gtk::WindowSignals> signals;
    std::unique_ptr<linux_gtk::FileDrop> file_drop;
};

struct HostState {
    HostSetup setup;
    WebKitWebContext* context { nullptr };
    std::vector<std::unique_ptr<WindowState>> windows;
    int open_windows { 0 };
};

// The window's plugins and events: what the page can ask of it and hear.
void attach_controls(WindowState& state, GtkWidget* window, WebKitWebView* view)
{
    const HostSetup& setup = state.host->setup;
    state.control = std::make_unique<linux_gtk::GtkWindowControl>(GTK_WINDOW(window), view, state.options);
    state.signals = std::make_unique<linux_gtk::WindowSignals>(*state.control, setup.window_event);
    if (state.options.settings.drag_drop_enabled)
        state.file_drop = std::make_unique<linux_gtk::FileDrop>(*state.control, *state.signals);
    if (setup.windows_out)
        setup.windows_out->add(*state.control);
}

void forget_window(WindowState& state)
{
    const HostSetup& setup = state.host->setup;
    if (state.signals)
        state.signals->emit(window_event::DESTROYED, "null");
    state.file_drop.reset();
    state.signals.reset();
    if (setup.windows_out)
        setup.windows_out->remove(state.options.settings.label);
    if (setup.window_destroyed)
        setup.window_destroyed(state.options.settings.label);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* window = static_cast<WindowState*>(data);
    try {
        const auto& ask = window->host->setup.close_requested;
        return ask && ask(window->options.settings.label) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

void on_destroy(GtkWidget*, gpointer data)
{
    auto* window = static_cast<WindowState*>(data);
    if (auto* menus = dynamic_cast<linux_gtk::GtkMenuDisplay*>(window->host->setup.menus.get()))
        menus->detach_window(window->options.settings.label);
    forget_window(*window);
    window->window = nullptr;
    if (--window->host->open_windows == 0)
        gtk_main_quit();
}

WebKitUserContentManager* new_content_manager(const HostState& host, const BridgeEndpoint& endpoint)
{
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    for (const auto& source : host.setup.init_scripts) {
        WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
    if (endpoint.bridge)
        linux_gtk::install_relay(manager, host.setup.bridge_name);
    return manager;
}

void apply_icon(GtkWindow* window, const app::Icon& icon)
{
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() < std::size_t { icon.width } * icon.height * 4)
        return;
    GBytes* pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(pixels);
}

void apply_size(GtkWindow* window, const app::WindowConfig& options)
{
    gtk_window_set_default_size(window, static_cast<int>(options.width), static_cast<int>(options.height));
    GdkGeometry hints {};
    int mask = 0;
    if (options.min_width || options.min_height) {
        hints.min_width = static_cast<int>(options.min_width.value_or(0));
        hints.min_height = static_cast<int>(options.min_height.value_or(0));
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (options.max_width || options.max_height) {
        hints.max_width = static_cast<int>(options.max_width.value_or(G_MAXINT16));
        hints.max_height = static_cast<int>(options.max_height.value_or(G_MAXINT16));
        mask |= GDK_HINT_MAX_SIZE;
    }
    if (mask)
        gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
    gtk_window_set_resizable(window, options.resizable ? TRUE : FALSE);
}

void create_window(HostState& host, const WindowOptions& options)
{
    auto state = std::make_unique<WindowState>();
    state->host = &host;
    state->options = options;
    state->endpoint = BridgeEndpoint { host.setup.bridge, options.settings.label, options.settings.label, nullptr };

    WebKitUserContentManager* manager = new_content_manager(host, state->endpoint);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.context,
        "user-content-manager", manager, nullptr));
    g_object_unref(manager);
    linux_gtk::switch_off_service_workers(webkit_web_view_get_settings(view));
    linux_gtk::install_navigation_policy(view, host.setup, options.settings.label);
    linux_gtk::install_web_process_recovery(view, options.start_url);
    if (state->endpoint.bridge)
        linux_gtk::install_extension_bridge(view, state->endpoint);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    state->window = window;
    gtk_window_set_title(GTK_WINDOW(window), options.settings.title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window), options.settings.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(GTK_WINDOW(window), options.settings.closable ? TRUE : FALSE);
    apply_size(GTK_WINDOW(window), options.settings);
    if (options.icon)
        apply_icon(GTK_WINDOW(window), *options.icon);
    // A window menu's bar goes above the webview in this box.
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(content), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), content);
    gtk_widget_show(content);
    if (auto* menus = dynamic_cast<linux_gtk::GtkMenuDisplay*>(host.setup.menus.get()))
        menus->attach_window(options.settings.label, GTK_WINDOW(window), GTK_BOX(content), view);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), state.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), state.get());
    attach_controls(*state, window, view);

    linux_gtk::load_uri_as_host(view, options.start_url);
    gtk_widget_show(GTK_WIDGET(view));
    if (options.settings.visible)
        gtk_widget_show(window);
    ++host.open_windows;
    host.windows.push_back(std::move(state));
}

gboolean on_loop_ready(gpointer data)
{
    auto& host = *static_cast<HostState*>(data);
    try {
        for (const auto& options : host.setup.windows)
            create_window(host, options);
    } catch (const std::exception& error) {
        rt::panic_and_exit(std::string("Failed to setup app: ") + error.what());
    }
    if (host.open_windows == 0)
        gtk_main_quit();
    return G_SOURCE_REMOVE;
}

std::string environment_value(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// GDK's backends in the order it tries them: those GDK_BACKEND names, or
// by default Wayland, then X11.
std::vector<std::string> display_backends()
{
    std::vector<std::string> backends;
    const std::string chosen = environment_value("GDK_BACKEND");
    for (std::size_t start = 0; start <= chosen.size();) {
        const std::size_t end = std::min(chosen.find(',', start), chosen.size());
        const std::string name = chosen.substr(start, end - start);
        if (name == "*") {
            backends.push_back("wayland");
            backends.push_back("x11");
        } else if (!name.empty()) {
            backends.push_back(name);
        }
        start = end + 1;
    }
    if (backends.empty())
        backends = { "wayland", "x11" };
    return backends;
}

std::string describe_display_attempt(const std::string& backend)
{
    if (backend == "wayland") {
        const std::string name = environment_value("WAYLAND_DISPLAY");
        if (name.empty())
            return "Wayland display \"wayland-0\" (the default: WAYLAND_DISPLAY is not set)";
        return "Wayland display \"" + name + "\"";
    }
    if (backend == "x11") {
        const std::string name = environment_value("DISPLAY");
        return name.empty() ? "X11 (DISPLAY is not set)" : "X11 display \"" + name + "\"";
    }
    return "the \"" + backend + "\" backend";
}

// Which displays GTK tried, so that a missing compositor or X server can be
// told from an unset variable.
std::string display_attempts()
{
    std::string text;
    for (const auto& backend : display_backends())
        text += (text.empty() ? "" : "; ") + describe_display_attempt(backend);
    const std::string chosen = environment_value("GDK_BACKEND");
    if (!chosen.empty())
        text += " (GDK_BACKEND=" + chosen + ")";
    return text;
}

// The bridge has one way out of the web process, its extension: without it
// no call could be answered, so the shell does not start. The extension is
// told the name of the bridge's script world.
void use_bridge_extension(WebKitWebContext* context, const std::string& bridge_name)
{
    std::string file = bridge_name + ".so";
    auto search = linux_gtk::find_bridge_extension(file);
    if (!search.folder)
        rt::panic_and_exit("the command bridge's web extension " + file + " is missing: looked in " + search.looked_in);
    if (auto error = linux_gtk::bridge_extension_load_error(*search.folder, file); !error.empty())
        rt::panic_and_exit("the command bridge's web extension cannot be loaded: " + error);
    webkit_web_context_set_web_extensions_directory(context, search.folder->c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(bridge_name.c_str()));
}

} // namespace

Result<void> init_toolkit()
{
    if (!gtk_init_check(nullptr, nullptr))
        return make_error("cannot open the display: tried " + display_attempts());
    return {};
}

int run_event_loop(HostSetup setup)
{
    // Lives until the process ends: WebKit may still call into it while the
    // process exits.
    platform::keep_freed_memory();
    auto* host = new HostState { std::move(setup), nullptr, {}, 0 };
    host->context = linux_gtk::new_persistent_web_context(host->setup.data_folder);
    use_bridge_extension(host->context, host->setup.bridge_name);
    linux_gtk::register_own_scheme(host->context, host->setup);
    linux_gtk::forget_service_workers(host->context);
    g_idle_add_full(G_PRIORITY_HIGH, on_loop_ready, host, nullptr);
    gtk_main();
    return 0;
}

} // namespace orv::host
