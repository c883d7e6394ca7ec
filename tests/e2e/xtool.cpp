// Test helper for the window tests, run against the test's own X server:
//   xtool window TITLE       prints "WIDTH HEIGHT MIN_WIDTH MIN_HEIGHT" of the
//                            top-level window with that title, or fails
//   xtool icon TITLE         prints "WIDTH HEIGHT RRGGBBAA" of the window's
//                            first icon and its first pixel
//   xtool close TITLE        asks that window to close, as a window manager
//                            does when the user clicks its close button:
//                            only once the window answers a ping, so the
//                            request is not sent before the toolkit handles
//                            the window's protocols (exit 3 when no answer)
//   xtool screenshot FILE    saves the whole screen as PNG
//   xtool geometry TITLE     prints "X Y WIDTH HEIGHT" of the window's content
//                            on the screen, then the same of its frame (the
//                            window manager's window around it, else itself)
//   xtool state TITLE        prints the atoms of the window's _NET_WM_STATE
//   xtool focused TITLE      prints 1 when the input focus is in the window
//   xtool monitors -         prints "NAME X Y WIDTH HEIGHT PRIMARY" per
//                            RandR monitor, then "workarea X Y WIDTH HEIGHT"
//                            (the root's _NET_WORKAREA, else the screen)
//   xtool pointer -          prints the pointer's "X Y" on the screen
//   xtool primary -          marks the first RandR output as the primary one
//   xtool id TITLE           prints the window's id
//   xtool xsettings N=V      runs as the display's settings manager with the
//                            setting N (an integer when V is all digits,
//                            else a string); each line "N=V" read from
//                            standard input sets one more ("set" is printed
//                            once it is out); ends at end of input
//   xtool click TITLE X Y    clicks the first mouse button at X, Y inside
//                            that window, as the user's own input does
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string window_title(Display* display, Window window)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// Depth first: under a reparenting window manager the application's window
// is a child of the frame, not of the root.
Window find_window_below(Display* display, Window parent_window, const char* title, int depth)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (depth > 4 || !XQueryTree(display, parent_window, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (window_title(display, children[i]) == title)
            found = children[i];
        else
            found = find_window_below(display, children[i], title, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

Window find_window(Display* display, const char* title)
{
    return find_window_below(display, DefaultRootWindow(display), title, 0);
}

int print_window(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XSizeHints hints {};
    long supplied = 0;
    XGetWMNormalHints(display, window, &hints, &supplied);
    int min_width = (hints.flags & PMinSize) ? hints.min_width : 0;
    int min_height = (hints.flags & PMinSize) ? hints.min_height : 0;
    std::printf("%d %d %d %d\n", attributes.width, attributes.height, min_width, min_height);
    return 0;
}

int print_icon(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            != Success
        || !data || count < 3) {
        std::fprintf(stderr, "the window has no icon\n");
        return 1;
    }
    // 32-bit properties come as longs: width, height, then ARGB pixels.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    unsigned long argb = values[2];
    std::printf("%lu %lu %02lx%02lx%02lx%02lx\n", values[0], values[1], (argb >> 16) & 0xFF, (argb >> 8) & 0xFF,
        argb & 0xFF, (argb >> 24) & 0xFF);
    XFree(data);
    return 0;
}

void send_protocol_message(Display* display, Window window, const char* protocol, long argument)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = argument;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool answers_ping(Display* display, Window window, Window root)
{
    // The window echoes the ping to the root window, where only a client
    // that selected substructure events sees it.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    send_protocol_message(display, window, "_NET_WM_PING", static_cast<long>(window));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols
                && static_cast<Atom>(event.xclient.data.l[0]) == ping
                && static_cast<Window>(event.xclient.data.l[2]) == window)
                return true;
        }
        pollfd connection { ConnectionNumber(display), POLLIN, 0 };
        poll(&connection, 1, 100);
    }
    return false;
}

int close_window(Display* display, Window window)
{
    if (!answers_ping(display, window, DefaultRootWindow(display))) {
        std::fprintf(stderr, "the window does not answer a ping yet\n");
        return 3;
    }
    send_protocol_message(display, window, "WM_DELETE_WINDOW", 0);
    return 0;
}

// The ancestor of `window` that is a child of the root: the frame a
// reparenting window manager put around it, or the window itself.
Window top_ancestor(Display* display, Window window)
{
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

void print_rectangle(Display* display, Window window, const char* end)
{
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    std::printf("%d %d %u %u%s", x, y, width, height, end);
}

int print_geometry(Display* display, Window window)
{
    print_rectangle(display, window, " ");
    print_rectangle(display, top_ancestor(display, window), "\n");
    return 0;
}

int print_state(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
        && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, atoms[i]);
            std::printf("%s\n", name);
            XFree(name);
        }
        XFree(data);
    }
    return 0;
}

int print_focused(Display* display, Window window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    bool inside = false;
    // GTK gives the focus to a child of its toplevel.
    for (Window at = focus; at && !inside;) {
        inside = at == window;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        at = parent == root ? 0 : parent;
    }
    std::printf("%d\n", inside ? 1 : 0);
    return 0;
}

int print_monitors(Display* display)
{
    Window root = DefaultRootWindow(display);
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    for (int i = 0; i < count; ++i) {
        // The name of its first output, as toolkits show it.
        std::string name = "-";
        if (monitors[i].noutput > 0 && resources) {
            if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, monitors[i].outputs[0])) {
                name.assign(output->name, output->nameLen);
                XRRFreeOutputInfo(output);
            }
        }
        std::printf("%s %d %d %d %d %d\n", name.c_str(), monitors[i].x, monitors[i].y, monitors[i].width,
            monitors[i].height, monitors[i].primary ? 1 : 0);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    if (monitors)
        XRRFreeMonitors(monitors);

    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Atom workarea = XInternAtom(display, "_NET_WORKAREA", False);
    if (XGetWindowProperty(display, root, workarea, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after, &data)
            == Success
        && data && items >= 4) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        std::printf("workarea %lu %lu %lu %lu\n", values[0], values[1], values[2], values[3]);
    } else {
        std::printf("workarea 0 0 %d %d\n", DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display)));
    }
    if (data)
        XFree(data);
    return 0;
}

// Marks the screen's first output as the primary one.
int set_primary(Display* display)
{
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources || resources->noutput < 1)
        return 1;
    XRRSetOutputPrimary(display, root, resources->outputs[0]);
    XRRFreeScreenResources(resources);
    XSync(display, False);
    return 0;
}

// Through the X server's input, so that the page sees the user's activation.
int click(Display* display, Window window, const char* x_text, const char* y_text)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), std::atoi(x_text), std::atoi(y_text), &x, &y,
        &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return 0;
}

int print_pointer(Display* display)
{
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    std::printf("%d %d\n", x, y);
    return 0;
}

// The XSETTINGS property: each setting a string, or an integer when its
// value is all digits.
std::vector<unsigned char> settings_property(const std::map<std::string, std::string>& settings, std::uint32_t serial)
{
    std::vector<unsigned char> out { 0 /* LSBFirst */, 0, 0, 0 };
    auto card32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    auto padded = [&](const std::string& text) {
        out.insert(out.end(), text.begin(), text.end());
        while (out.size() % 4)
            out.push_back(0);
    };
    card32(serial);
    card32(static_cast<std::uint32_t>(settings.size()));
    for (const auto& [name, value] : settings) {
        bool integer = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        out.push_back(integer ? 0 : 1);
        out.push_back(0);
        out.push_back(static_cast<unsigned char>(name.size()));
        out.push_back(static_cast<unsigned char>(name.size() >> 8));
        padded(name);
        card32(serial);
        if (integer) {
            card32(static_cast<std::uint32_t>(std::stoul(value)));
        } else {
            card32(static_cast<std::uint32_t>(value.size()));
            padded(value);
        }
    }
    return out;
}

// Reads "NAME=VALUE" into the settings; false for a line of another form.
bool take_setting(std::map<std::string, std::string>& settings, const std::string& line)
{
    auto equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    settings[line.substr(0, equals)] = line.substr(equals + 1);
    return true;
}

int run_settings_manager(Display* display, const std::string& first)
{
    std::map<std::string, std::string> settings;
    if (!take_setting(settings, first)) {
        std::fprintf(stderr, "a setting is NAME=VALUE\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    Window manager = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
    Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    std::uint32_t serial = 0;
    auto publish = [&] {
        auto data = settings_property(settings, serial++);
        XChangeProperty(display, manager, property, property, 8, PropModeReplace, data.data(), static_cast<int>(data.size()));
        XSync(display, False);
        std::printf("set\n");
        std::fflush(stdout);
    };
    auto data = settings_property(settings, serial++);
    XChangeProperty(display, manager, property, property, 8, PropModeReplace, data.data(), static_cast<int>(data.size()));
    XSetSelectionOwner(display, selection, manager, CurrentTime);
    if (XGetSelectionOwner(display, selection) != manager) {
        std::fprintf(stderr, "another settings manager runs\n");
        return 1;
    }
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = root;
    event.xclient.message_type = XInternAtom(display, "MANAGER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = static_cast<long>(selection);
    event.xclient.data.l[2] = static_cast<long>(manager);
    XSendEvent(display, root, False, StructureNotifyMask, &event);
    XSync(display, False);
    std::printf("set\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (take_setting(settings, line))
            publish();
    }
    return 0;
}

int screenshot(const char* file)
{
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!pixbuf)
        return 1;
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(pixbuf, file, "png", &error, nullptr);
    if (error) {
        std::fprintf(stderr, "%s\n", error->message);
        g_error_free(error);
    }
    g_object_unref(pixbuf);
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool clicking = argc == 5 && std::strcmp(argv[1], "click") == 0;
    if ((argc != 3 && !clicking) || !gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "usage: xtool COMMAND ARG, or click TITLE X Y (with DISPLAY set)\n");
        return 2;
    }
    if (std::strcmp(argv[1], "screenshot") == 0)
        return screenshot(argv[2]);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    if (std::strcmp(argv[1], "monitors") == 0)
        return print_monitors(display);
    if (std::strcmp(argv[1], "pointer") == 0)
        return print_pointer(display);
    if (std::strcmp(argv[1], "primary") == 0)
        return set_primary(display);
    if (std::strcmp(argv[1], "xsettings") == 0)
        return run_settings_manager(display, argv[2]);
    Window window = find_window(display, argv[2]);
    if (!window) {
        std::fprintf(stderr, "no window titled %s\n", argv[2]);
        return 1;
    }
    if (std::strcmp(argv[1], "window") == 0)
        return print_window(display, window);
    if (std::strcmp(argv[1], "icon") == 0)
        return print_icon(display, window);
    if (std::strcmp(argv[1], "close") == 0)
        return close_window(display, window);
    if (std::strcmp(argv[1], "id") == 0) {
        std::printf("%lu\n", window);
        return 0;
    }
    if (std::strcmp(argv[1], "geometry") == 0)
        return print_geometry(display, window);
    if (std::strcmp(argv[1], "state") == 0)
        return print_state(display, window);
    if (std::strcmp(argv[1], "focused") == 0)
        return print_focused(display, window);
    if (clicking)
        return click(display, window, argv[3], argv[4]);
    return 2;
}
