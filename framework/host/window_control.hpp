#pragma once

// What a window of the host can tell and do, for the plugins that answer
// the page's window and webview commands. Figures are physical pixels: the
// window system's own units, the toolkit's logical units times the scale.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::host {

struct Size {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    bool operator==(const Size&) const = default;
};

struct Position {
    std::int32_t x { 0 };
    std::int32_t y { 0 };
    bool operator==(const Position&) const = default;
};

struct Monitor {
    std::optional<std::string> name;
    Size size;
    Position position;
    Position work_area_position;
    Size work_area_size;
    double scale_factor { 1 };
};

enum class Theme { Light, Dark };

class WindowControl {
public:
    virtual ~WindowControl() = default;

    [[nodiscard]] virtual std::string label() const = 0;
    [[nodiscard]] virtual std::string title() const = 0;
    [[nodiscard]] virtual double scale_factor() const = 0;

    // Inner: the content area; outer: with the frame the window manager
    // draws around it (the same as inner when there is none).
    [[nodiscard]] virtual Position inner_position() const = 0;
    [[nodiscard]] virtual Position outer_position() const = 0;
    [[nodiscard]] virtual Size inner_size() const = 0;
    [[nodiscard]] virtual Size outer_size() const = 0;

    [[nodiscard]] virtual bool is_fullscreen() const = 0;
    [[nodiscard]] virtual bool is_minimized() const = 0;
    [[nodiscard]] virtual bool is_maximized() const = 0;
    [[nodiscard]] virtual bool is_focused() const = 0;
    [[nodiscard]] virtual bool is_decorated() const = 0;
    [[nodiscard]] virtual bool is_resizable() const = 0;
    [[nodiscard]] virtual bool is_maximizable() const = 0;
    [[nodiscard]] virtual bool is_minimizable() const = 0;
    [[nodiscard]] virtual bool is_closable() const = 0;
    [[nodiscard]] virtual bool is_visible() const = 0;
    [[nodiscard]] virtual bool is_enabled() const = 0;
    [[nodiscard]] virtual bool is_always_on_top() const = 0;

    [[nodiscard]] virtual Theme theme() const = 0;

    // The monitors of the window's display. `current_monitor` is the one
    // that holds most of the window; `monitor_from_point` takes desktop
    // coordinates and gives nothing for a point outside every monitor.
    [[nodiscard]] virtual std::optional<Monitor> current_monitor() const = 0;
    [[nodiscard]] virtual std::optional<Monitor> primary_monitor() const = 0;
    [[nodiscard]] virtual std::optional<Monitor> monitor_from_point(double x, double y) const = 0;
    [[nodiscard]] virtual std::vector<Monitor> available_monitors() const = 0;
    // The pointer, in desktop coordinates.
    [[nodiscard]] virtual std::pair<double, double> cursor_position() const = 0;

    // Maximises a resizable window, or restores it when it is maximised;
    // does nothing to a window that cannot be resized.
    virtual void toggle_maximize() = 0;

    // Closes the window for good, without asking its page again.
    virtual void close() = 0;

    // True from the moment the webview's web process ended until it shows a
    // document again: nothing is left to answer for the page.
    [[nodiscard]] virtual bool web_process_gone() const = 0;
    // How many times the webview's web process has ended in this run. A page
    // asked something before the count changed can no longer answer, even
    // once a new process shows the page again.
    [[nodiscard]] virtual std::uint64_t web_process_ends() const = 0;

    // The window's one webview, its label and place inside the window.
    [[nodiscard]] virtual std::string webview_label() const = 0;
    [[nodiscard]] virtual Position webview_position() const = 0;
    [[nodiscard]] virtual Size webview_size() const = 0;
};

// The windows that exist, by label. The host adds a window when it creates
// it and takes it out when it is destroyed, so a control found here is live.
class WindowDirectory {
public:
    void add(WindowControl& window) { m_windows.insert_or_assign(window.label(), &window); }
    void remove(std::string_view label)
    {
        if (auto found = m_windows.find(label); found != m_windows.end())
            m_windows.erase(found);
    }

    [[nodiscard]] WindowControl* find(std::string_view label) const
    {
        auto found = m_windows.find(label);
        return found == m_windows.end() ? nullptr : found->second;
    }

    // The window whose webview carries this label.
    [[nodiscard]] WindowControl* find_by_webview(std::string_view webview_label) const
    {
        for (const auto& [label, window] : m_windows) {
            if (window->webview_label() == webview_label)
                return window;
        }
        return nullptr;
    }

    [[nodiscard]] std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (const auto& [label, window] : m_windows)
            out.push_back(label);
        return out;
    }

    [[nodiscard]] std::vector<const WindowControl*> windows() const
    {
        std::vector<const WindowControl*> out;
        for (const auto& [label, window] : m_windows)
            out.push_back(window);
        return out;
    }

private:
    std::map<std::string, WindowControl*, std::less<>> m_windows;
};

} // namespace orv::host
