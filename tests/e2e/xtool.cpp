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
//   xtool click TITLE X Y    clicks the first mouse button at X, Y inside
//                            that window, as the user's own input does
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

Window find_window(Display* display, const char* title)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && window_title(display, children[i]) == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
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
        std::fprintf(stderr, "usage: xtool window|icon|close|screenshot ARG, or click TITLE X Y (with DISPLAY set)\n");
        return 2;
    }
    if (std::strcmp(argv[1], "screenshot") == 0)
        return screenshot(argv[2]);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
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
    if (clicking)
        return click(display, window, argv[3], argv[4]);
    return 2;
}
