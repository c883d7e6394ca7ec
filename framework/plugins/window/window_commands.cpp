#include "framework/plugins/window/window_commands.hpp"

#include "framework/host/geometry_json.hpp"
#include "framework/ipc/arguments.hpp"

#include <nlohmann/json.hpp>

#include <functional>

namespace orv::plugins {
namespace {

using nlohmann::json;
using host::WindowControl;
using ipc::Invocation;

std::string_view bare_name(std::string_view command)
{
    auto bar = command.find('|');
    return bar == std::string_view::npos ? command : command.substr(bar + 1);
}

// The window a call is about: its `label` argument, else the caller's own.
Result<WindowControl*> target_window(const host::WindowDirectory& windows, Invocation& invocation)
{
    auto label = ipc::read_optional_string_argument(bare_name(invocation.command), "label", invocation);
    if (!label)
        return make_error(std::move(label.error()));
    const std::string& wanted = *label ? **label : invocation.caller.window_label;
    if (WindowControl* window = windows.find(wanted))
        return window;
    return make_error("window `" + wanted + "` not found");
}

Result<WindowControl*> target_webview(const host::WindowDirectory& windows, Invocation& invocation)
{
    auto label = ipc::read_optional_string_argument(bare_name(invocation.command), "label", invocation);
    if (!label)
        return make_error(std::move(label.error()));
    const std::string& wanted = *label ? **label : invocation.caller.webview_label;
    if (WindowControl* window = windows.find_by_webview(wanted))
        return window;
    return make_error("webview `" + wanted + "` not found");
}

using Answer = std::function<Result<json>(WindowControl&, Invocation&)>;
using Target = Result<WindowControl*> (*)(const host::WindowDirectory&, Invocation&);

ipc::PluginCommand command(const host::WindowDirectory& windows, Target target, Answer answer)
{
    return [&windows, target, answer = std::move(answer)](Invocation& invocation) {
        auto window = target(windows, invocation);
        if (!window) {
            invocation.resolver.reject(std::move(window.error()));
            return;
        }
        auto value = answer(**window, invocation);
        if (!value) {
            invocation.resolver.reject(std::move(value.error()));
            return;
        }
        invocation.resolver.resolve_json(value->dump());
    };
}

template <class Get>
Answer reading(Get get)
{
    return [get](WindowControl& window, Invocation&) -> Result<json> { return json(get(window)); };
}

template <class Get>
Answer figure(Get get)
{
    return [get](WindowControl& window, Invocation&) -> Result<json> { return host::to_json(get(window)); };
}

Result<json> monitor_from_point(WindowControl& window, Invocation& invocation)
{
    std::string_view name = bare_name(invocation.command);
    auto x = ipc::read_f64_argument(name, "x", invocation);
    if (!x)
        return make_error(std::move(x.error()));
    auto y = ipc::read_f64_argument(name, "y", invocation);
    if (!y)
        return make_error(std::move(y.error()));
    return host::to_json(window.monitor_from_point(*x, *y));
}

Result<json> available_monitors(WindowControl& window, Invocation&)
{
    json list = json::array();
    for (const auto& monitor : window.available_monitors())
        list.push_back(host::to_json(monitor));
    return list;
}

Result<json> cursor_position(WindowControl& window, Invocation&)
{
    auto [x, y] = window.cursor_position();
    return json { { "x", x }, { "y", y } };
}

} // namespace

CommandTable window_commands(const host::WindowDirectory& windows)
{
    auto on_window = [&windows](Answer answer) { return command(windows, target_window, std::move(answer)); };
    return {
        { "get_all_windows", on_window([&windows](WindowControl&, Invocation&) -> Result<json> { return json(windows.labels()); }) },
        { "scale_factor", on_window(reading([](const WindowControl& w) { return w.scale_factor(); })) },
        { "inner_position", on_window(figure([](const WindowControl& w) { return w.inner_position(); })) },
        { "outer_position", on_window(figure([](const WindowControl& w) { return w.outer_position(); })) },
        { "inner_size", on_window(figure([](const WindowControl& w) { return w.inner_size(); })) },
        { "outer_size", on_window(figure([](const WindowControl& w) { return w.outer_size(); })) },
        { "is_fullscreen", on_window(reading([](const WindowControl& w) { return w.is_fullscreen(); })) },
        { "is_minimized", on_window(reading([](const WindowControl& w) { return w.is_minimized(); })) },
        { "is_maximized", on_window(reading([](const WindowControl& w) { return w.is_maximized(); })) },
        { "is_focused", on_window(reading([](const WindowControl& w) { return w.is_focused(); })) },
        { "is_decorated", on_window(reading([](const WindowControl& w) { return w.is_decorated(); })) },
        { "is_resizable", on_window(reading([](const WindowControl& w) { return w.is_resizable(); })) },
        { "is_maximizable", on_window(reading([](const WindowControl& w) { return w.is_maximizable(); })) },
        { "is_minimizable", on_window(reading([](const WindowControl& w) { return w.is_minimizable(); })) },
        { "is_closable", on_window(reading([](const WindowControl& w) { return w.is_closable(); })) },
        { "is_visible", on_window(reading([](const WindowControl& w) { return w.is_visible(); })) },
        { "is_enabled", on_window(reading([](const WindowControl& w) { return w.is_enabled(); })) },
        { "is_always_on_top", on_window(reading([](const WindowControl& w) { return w.is_always_on_top(); })) },
        { "title", on_window(reading([](const WindowControl& w) { return w.title(); })) },
        { "theme", on_window(reading([](const WindowControl& w) { return std::string(host::theme_text(w.theme())); })) },
        { "current_monitor", on_window(figure([](const WindowControl& w) { return w.current_monitor(); })) },
        { "primary_monitor", on_window(figure([](const WindowControl& w) { return w.primary_monitor(); })) },
        { "monitor_from_point", on_window(monitor_from_point) },
        { "available_monitors", on_window(available_monitors) },
        { "cursor_position", on_window(cursor_position) },
        { "internal_toggle_maximize", on_window([](WindowControl& w, Invocation&) -> Result<json> {
             w.toggle_maximize();
             return json(nullptr);
         }) },
    };
}

CommandTable webview_commands(const host::WindowDirectory& windows)
{
    auto on_webview = [&windows](Answer answer) { return command(windows, target_webview, std::move(answer)); };
    return {
        { "get_all_webviews", on_webview([&windows](WindowControl&, Invocation&) -> Result<json> {
             json list = json::array();
             for (const WindowControl* window : windows.windows())
                 list.push_back({ { "label", window->webview_label() }, { "windowLabel", window->label() } });
             return list;
         }) },
        { "webview_position", on_webview(figure([](const WindowControl& w) { return w.webview_position(); })) },
        { "webview_size", on_webview(figure([](const WindowControl& w) { return w.webview_size(); })) },
    };
}

} // namespace orv::plugins
