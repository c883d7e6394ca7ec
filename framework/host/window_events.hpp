#pragma once

// The events the host emits to the listeners of a window, and the way out
// of the host they take. The names carry one prefix of our own, so that no
// page event can be taken for them; docs/plugins.md lists them with their
// payloads.

#include <functional>
#include <string>
#include <string_view>

namespace orv::host {

namespace window_event {
inline constexpr std::string_view RESIZED = "shell://resize"; // Size
inline constexpr std::string_view MOVED = "shell://move"; // Position
inline constexpr std::string_view FOCUS = "shell://focus"; // null
inline constexpr std::string_view BLUR = "shell://blur"; // null
inline constexpr std::string_view SCALE_CHANGED = "shell://scale-change"; // {scaleFactor, size}
inline constexpr std::string_view THEME_CHANGED = "shell://theme-changed"; // "light" | "dark"
inline constexpr std::string_view CLOSE_REQUESTED = "shell://close-requested"; // {requestId}
inline constexpr std::string_view DESTROYED = "shell://destroyed"; // null
inline constexpr std::string_view DRAG_ENTER = "shell://drag-enter"; // {paths, position}
inline constexpr std::string_view DRAG_OVER = "shell://drag-over"; // {paths, position}
inline constexpr std::string_view DRAG_DROP = "shell://drag-drop"; // {paths, position}
inline constexpr std::string_view DRAG_LEAVE = "shell://drag-leave"; // null
} // namespace window_event

// Delivers one event to the listeners of the window `window_label`;
// `payload_json` is compact JSON text.
using WindowEventSink = std::function<void(std::string_view window_label, std::string_view event, std::string payload_json)>;

} // namespace orv::host
