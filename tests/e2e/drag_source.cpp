// Test helper for the drop tests: a small window titled "drag source" at
// the screen position X Y that offers FILE as text/uri-list when something
// drags from it. The test drives the drag with the pointer (xdotool).
//   drag_source FILE X Y
// Prints "drag-end" or "drag-failed REASON" when the drag is over, and ends
// then, or after a minute on its own.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* dragged_uri = nullptr;

void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    const gchar* uris[] = { dragged_uri, nullptr };
    gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
}

gboolean on_failed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer)
{
    std::printf("drag-failed %d\n", static_cast<int>(result));
    std::fflush(stdout);
    return FALSE;
}

void on_end(GtkWidget*, GdkDragContext*, gpointer)
{
    std::printf("drag-end\n");
    std::fflush(stdout);
    g_timeout_add(200, [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || !gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "usage: drag_source FILE X Y (with DISPLAY set)\n");
        return 2;
    }
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(argv[1], nullptr, &error);
    if (!uri) {
        std::fprintf(stderr, "%s\n", error->message);
        return 2;
    }
    dragged_uri = uri;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry target { const_cast<gchar*>("text/uri-list"), 0, 0 };
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(on_data_get), nullptr);
    g_signal_connect(area, "drag-failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(on_end), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);

    g_timeout_add_seconds(60, [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_main();
    g_free(uri);
    return 0;
}
