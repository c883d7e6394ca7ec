// A page's 100-item menu: menu|new with its items, then set_as_window_menu,
// which draws the GTK menu bar in a real window, until GTK has nothing left
// to do. The same bar built with GTK alone is the baseline: the ratio is
// what the plugin and its tree add. Needs a display; without one the
// benchmark runs itself again under xvfb-run.

#include "framework/host/linux/gtk_menu_display.hpp"
#include "framework/plugins/menu/menu_plugin.hpp"
#include "framework/plugins/resources/resources_plugin.hpp"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using nlohmann::json;

constexpr int ITEMS = 100;

struct Window {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);

    Window()
    {
        gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
        gtk_container_add(GTK_CONTAINER(window), box);
        gtk_widget_show_all(window);
        drain();
    }
    ~Window() { gtk_widget_destroy(window); }

    static void drain()
    {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
    }
};

// Ten submenus of ten items each, with accelerators and check items among them.
std::string menu_arguments()
{
    json submenus = json::array();
    for (int s = 0; s < ITEMS / 10; ++s) {
        json items = json::array();
        for (int i = 0; i < 9; ++i) {
            json item { { "id", "item-" + std::to_string(s * 10 + i) }, { "text", "Item " + std::to_string(i) } };
            if (i % 3 == 0)
                item["checked"] = true;
            if (i == 1)
                item["accelerator"] = "Ctrl+Shift+" + std::to_string(s);
            items.push_back(item);
        }
        submenus.push_back(json { { "text", "Menu " + std::to_string(s) }, { "items", items } });
    }
    return json { { "kind", "Menu" }, { "options", { { "items", submenus } } } }.dump();
}

std::string call(const orv::ipc::PluginRouter& router, const std::string& command, const std::string& arguments,
    const orv::ipc::DocumentRef& caller, bool* ok = nullptr)
{
    std::string answer;
    orv::ipc::Invocation invocation { "plugin:" + command, json::parse(arguments),
        orv::ipc::Resolver([&](orv::ipc::AnswerKind kind, std::string text) {
            if (ok)
                *ok = kind != orv::ipc::AnswerKind::Error;
            answer = std::move(text);
        }),
        caller };
    router.route(invocation);
    return answer;
}

void BM_MenuNewAndWindowMenu(benchmark::State& state)
{
    Window window;
    auto display = std::make_shared<orv::host::linux_gtk::GtkMenuDisplay>(orv::host::MenuAppInfo { "Bench", "1" });
    display->attach_window("main", GTK_WINDOW(window.window), GTK_BOX(window.box), nullptr);
    auto resources = std::make_shared<orv::plugins::WebviewResources>();
    orv::ipc::PluginRouter router;
    orv::plugins::register_resources_plugin(router, resources);
    orv::plugins::register_menu_plugin(router, { resources, std::make_shared<orv::plugins::ChannelHub>(), display, "Bench" });
    orv::ipc::DocumentRef page { "main", "main", 1, nullptr };
    std::string arguments = menu_arguments();
    for (auto _ : state) {
        bool ok = false;
        json made = json::parse(call(router, "menu|new", arguments, page, &ok));
        std::string rid = made[0].dump();
        call(router, "menu|set_as_window_menu", R"({"rid":)" + rid + "}", page, &ok);
        if (!ok) {
            state.SkipWithError("set_as_window_menu failed");
            break;
        }
        Window::drain();
        state.PauseTiming();
        call(router, "resources|close", R"({"rid":)" + rid + "}", page);
        display->rebuild_now();
        Window::drain();
        state.ResumeTiming();
    }
}

// The same bar made with GTK calls alone.
void BM_BareGtkMenuBar(benchmark::State& state)
{
    Window window;
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window.window), accelerators);
    for (auto _ : state) {
        GtkWidget* bar = gtk_menu_bar_new();
        for (int s = 0; s < ITEMS / 10; ++s) {
            GtkWidget* top = gtk_menu_item_new_with_label(("Menu " + std::to_string(s)).c_str());
            GtkWidget* submenu = gtk_menu_new();
            gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
            for (int i = 0; i < 9; ++i) {
                std::string text = "Item " + std::to_string(i);
                GtkWidget* item = i % 3 == 0 ? gtk_check_menu_item_new_with_label(text.c_str())
                                             : gtk_menu_item_new_with_label(text.c_str());
                if (i % 3 == 0)
                    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
                if (i == 1)
                    gtk_widget_add_accelerator(item, "activate", accelerators, GDK_KEY_0 + static_cast<guint>(s),
                        static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK), GTK_ACCEL_VISIBLE);
                gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
            }
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
            gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
        }
        gtk_box_pack_start(GTK_BOX(window.box), bar, FALSE, FALSE, 0);
        gtk_widget_show_all(bar);
        Window::drain();
        state.PauseTiming();
        gtk_widget_destroy(bar);
        Window::drain();
        state.ResumeTiming();
    }
    g_object_unref(accelerators);
}

BENCHMARK(BM_MenuNewAndWindowMenu)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareGtkMenuBar)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        if (std::getenv("ORV_BENCH_UNDER_XVFB")) {
            std::cerr << "bench_menu: no display, not even under xvfb-run\n";
            return 1;
        }
        ::setenv("ORV_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> again { const_cast<char*>("xvfb-run"), const_cast<char*>("-a") };
        for (int i = 0; i < argc; ++i)
            again.push_back(argv[i]);
        again.push_back(nullptr);
        ::execvp("xvfb-run", again.data());
        std::cerr << "bench_menu: no display and no xvfb-run\n";
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::cout << "target: BM_MenuNewAndWindowMenu median at most 20 ms\n";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
