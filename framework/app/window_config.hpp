#pragma once

// The settings of one window, as the application configures it. The window
// host opens windows from this record itself.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orv::app {

// RGBA, rows from top to bottom; the pixels are static data.
struct Icon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
};

// One window of the configuration. Every option the application does not set
// holds the framework's default.
struct WindowConfig {
    std::string label { "main" };
    std::string url { "index.html" }; // application-relative: served from the own origin
    bool create { true };
    std::string title;
    double width { 800 };
    double height { 600 };
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<double> x;
    std::optional<double> y;
    bool center { false };
    bool resizable { true };
    bool maximizable { true };
    bool minimizable { true };
    bool closable { true };
    bool decorations { true };
    bool visible { true };
    bool focus { true };
    bool focusable { true };
    bool fullscreen { false };
    bool maximized { false };
    bool transparent { false };
    bool always_on_top { false };
    bool always_on_bottom { false };
    bool skip_taskbar { false };
    bool content_protected { false };
    bool shadow { true };
    std::optional<std::string> theme;
    std::optional<std::string> parent;
    std::optional<std::string> background_color;
    std::optional<std::string> user_agent;
    std::optional<std::string> additional_browser_args;
    std::optional<std::string> proxy_url;
    std::optional<std::string> data_directory;
    bool incognito { false };
    std::optional<bool> devtools;
    bool drag_drop_enabled { true };
    bool zoom_hotkeys_enabled { false };
    bool use_https_scheme { false };
    bool javascript_disabled { false };
    bool browser_extensions_enabled { false };
    bool general_autofill_enabled { true };
    std::optional<bool> background_throttling;
};

} // namespace orv::app
