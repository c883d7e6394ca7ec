#pragma once

// Where an event is sent, and which events a listener hears.

#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace orv::plugins {

struct EventTarget {
    enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

    Kind kind { Kind::Any };
    std::string label; // for AnyLabel, Window, Webview and WebviewWindow; empty otherwise

    static EventTarget any() { return { Kind::Any, {} }; }
    static EventTarget app() { return { Kind::App, {} }; }
    static EventTarget window(std::string label) { return { Kind::Window, std::move(label) }; }
    static EventTarget webview(std::string label) { return { Kind::Webview, std::move(label) }; }

    friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// Whether an event sent to `sent_to` reaches a listener that listens on
// `listener`. Any, on either side, matches everything; AnyLabel matches
// every target of that label; App only App; Window and Webview their own
// kind of the same label, and WebviewWindow (the window and the webview of
// one label) either of them.
[[nodiscard]] bool target_matches(const EventTarget& listener, const EventTarget& sent_to);

// A target as pages write it: {"kind":"Any"}, {"kind":"AnyLabel","label":…},
// {"kind":"App"}, {"kind":"Window","label":…}, {"kind":"Webview","label":…}
// or {"kind":"WebviewWindow","label":…}. The error is the reason for an
// argument error.
[[nodiscard]] Result<EventTarget> event_target_from_json(const nlohmann::json& value);

// An event name is not empty and holds only ASCII letters, digits, '-', '/',
// ':' and '_'. The error says so, naming the event.
[[nodiscard]] Result<void> check_event_name(std::string_view name);

} // namespace orv::plugins
