#include "framework/plugins/event/event_hub.hpp"

#include <utility>
#include <vector>

namespace orv::plugins {

namespace {

std::string event_message(std::string_view event, std::uint64_t id, std::string_view payload_json)
{
    // The name passed check_event_name: it needs no escaping.
    std::string json;
    json.reserve(payload_json.size() + event.size() + 48);
    json += R"({"event":")";
    json += event;
    json += R"(","id":)";
    json += std::to_string(id);
    json += R"(,"payload":)";
    json += payload_json;
    json += '}';
    return json;
}

} // namespace

void EventHub::emit_from_native(const EventTarget& target, std::string_view event, std::string_view payload_json)
{
    if (!check_event_name(event))
        return; // a framework name that does not pass is a fault of ours, not the page's
    deliver(event, &target, payload_json);
}

bool EventHub::has_listener(std::string_view window_label, std::string_view event) const
{
    const EventTarget window { EventTarget::Kind::Window, std::string(window_label) };
    for (const auto& [id, listener] : m_listeners) {
        if (listener.event == event && target_matches(listener.target, window))
            return true;
    }
    return false;
}

Result<std::uint64_t> EventHub::listen(const ipc::DocumentRef& caller, std::string event, EventTarget target, std::uint32_t handler)
{
    if (auto name = check_event_name(event); !name)
        return make_error(std::move(name.error()));
    adopt_document(caller);
    std::uint64_t id = m_next_id++;
    m_listeners.emplace(id, Listener { std::move(event), std::move(target), handler, caller });
    return id;
}

Result<void> EventHub::unlisten(const ipc::DocumentRef& caller, std::string_view event, std::uint64_t listener_id)
{
    if (auto name = check_event_name(event); !name)
        return make_error(std::move(name.error()));
    adopt_document(caller);
    auto found = m_listeners.find(listener_id);
    // Another document's listener is as unknown to this one as an id never
    // given: the error does not tell them apart.
    if (found == m_listeners.end() || found->second.document.document_id != caller.document_id
        || found->second.document.webview_label != caller.webview_label)
        return make_error("event listener " + std::to_string(listener_id) + " not found");
    if (found->second.event != event)
        return make_error("event listener " + std::to_string(listener_id) + " listens to `" + found->second.event
            + "`, not to `" + std::string(event) + "`");
    m_listeners.erase(found);
    return {};
}

void EventHub::emit(std::string_view event, std::string_view payload_json) { deliver(event, nullptr, payload_json); }

void EventHub::emit_to(const EventTarget& target, std::string_view event, std::string_view payload_json)
{
    deliver(event, &target, payload_json);
}

void EventHub::forget_document(std::uint64_t document_id)
{
    std::erase_if(m_listeners, [&](const auto& entry) { return entry.second.document.document_id == document_id; });
    std::erase_if(m_webview_documents, [&](const auto& entry) { return entry.second == document_id; });
}

void EventHub::adopt_document(const ipc::DocumentRef& caller)
{
    auto [at, added] = m_webview_documents.try_emplace(caller.webview_label, caller.document_id);
    if (added || at->second == caller.document_id)
        return;
    std::uint64_t gone = at->second;
    at->second = caller.document_id;
    std::erase_if(m_listeners, [&](const auto& entry) {
        return entry.second.document.document_id == gone && entry.second.document.webview_label == caller.webview_label;
    });
}

void EventHub::deliver(std::string_view event, const EventTarget* target, std::string_view payload_json) const
{
    // The messages are made first and pushed after: a push that reaches back
    // into the hub (a fake page in a test, a synchronous transport) must not
    // find the listeners half walked.
    struct Delivery {
        std::shared_ptr<ipc::PagePush> push;
        std::uint32_t handler;
        std::string json;
    };
    std::vector<Delivery> deliveries;
    for (const auto& [id, listener] : m_listeners) {
        if (listener.event != event || !listener.document.push)
            continue;
        if (target && !target_matches(listener.target, *target))
            continue;
        deliveries.push_back({ listener.document.push, listener.handler, event_message(event, id, payload_json) });
    }
    for (auto& d : deliveries)
        d.push->push(d.handler, std::move(d.json));
}

} // namespace orv::plugins
