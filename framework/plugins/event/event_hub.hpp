#pragma once

// The framework's events: listeners that pages register, and delivery to
// them from pages and from native code. A listener belongs to the document
// that registered it; it hears each event of its name sent to a target that
// matches its own (see target_matches). The page gets each event in the
// listener's handler (a callback number the page registered) as
//   {"event": NAME, "id": LISTENER_ID, "payload": PAYLOAD}
// through that document's PagePush.
//
// All of it runs on the main thread.

#include "base/result.hpp"
#include "framework/ipc/document.hpp"
#include "framework/plugins/event/event_target.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace orv::plugins {

class EventHub {
public:
    // ---- For native code (the window host and other plugins) ----

    // Delivers `event` with `payload_json` (compact JSON text, e.g. "null" or
    // {"width":800,"height":600}) to every listener whose target matches
    // `target`; usually EventTarget::window(label) for a window's events.
    // The name must pass check_event_name (the framework's own names, such
    // as "shell://resize", do); an event no one listens to costs nothing.
    void emit_from_native(const EventTarget& target, std::string_view event, std::string_view payload_json);

    // Whether an event `event` sent to the window `window_label` would reach
    // at least one listener: a listener on that window, on WebviewWindow or
    // AnyLabel of that label, or on Any.
    [[nodiscard]] bool has_listener(std::string_view window_label, std::string_view event) const;

    // ---- For the event plugin's commands ----

    // Registers a listener of `caller`'s document and gives its id, unique in
    // the run. The name is checked here.
    Result<std::uint64_t> listen(const ipc::DocumentRef& caller, std::string event, EventTarget target, std::uint32_t handler);

    // Removes the listener `listener_id`, which must be one of `caller`'s
    // document and listen to `event`; any other id is an error naming it.
    Result<void> unlisten(const ipc::DocumentRef& caller, std::string_view event, std::uint64_t listener_id);

    // Sends to every listener of `event` (emit), or to those whose target
    // matches `target` (emit_to).
    void emit(std::string_view event, std::string_view payload_json);
    void emit_to(const EventTarget& target, std::string_view event, std::string_view payload_json);

    // ---- Documents ----

    // The document went away (navigation, reload, a closed webview): its
    // listeners are dropped. A call from a webview's new document drops the
    // listeners of its earlier document as well, as a webview holds one
    // document at a time.
    void forget_document(std::uint64_t document_id);

    [[nodiscard]] std::size_t listener_count() const { return m_listeners.size(); }

private:
    struct Listener {
        std::string event;
        EventTarget target;
        std::uint32_t handler;
        ipc::DocumentRef document;
    };

    void adopt_document(const ipc::DocumentRef& caller);
    void deliver(std::string_view event, const EventTarget* target, std::string_view payload_json) const;

    std::map<std::uint64_t, Listener> m_listeners; // by id, so delivery keeps registration order
    std::map<std::string, std::uint64_t, std::less<>> m_webview_documents; // webview label → its current document
    std::uint64_t m_next_id { 1 };
};

} // namespace orv::plugins
