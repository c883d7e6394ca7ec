#include "framework/plugins/event/event_plugin.hpp"

#include "framework/ipc/arguments.hpp"
#include "framework/plugins/plugin_answer.hpp"

#include <utility>

namespace orv::plugins {

namespace {

Result<std::string> read_event_name(std::string_view command, ipc::Invocation& invocation)
{
    auto name = ipc::read_string_argument(command, "event", invocation);
    if (!name)
        return name;
    if (auto valid = check_event_name(*name); !valid)
        return make_error(ipc::argument_error(command, "event", valid.error()));
    return name;
}

Result<EventTarget> read_target(std::string_view command, ipc::Invocation& invocation)
{
    auto member = ipc::find_argument(command, "target", invocation);
    if (!member)
        return make_error(std::move(member.error()));
    auto target = event_target_from_json(**member);
    if (!target)
        return make_error(ipc::argument_error(command, "target", target.error()));
    return target;
}

// The payload as compact JSON text; absent is null.
Result<std::string> read_payload(std::string_view command, ipc::Invocation& invocation)
{
    auto payload = ipc::read_any_argument(command, "payload", invocation);
    if (!payload)
        return make_error(std::move(payload.error()));
    return payload->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<nlohmann::json> listen(EventHub& hub, ipc::Invocation& invocation)
{
    constexpr std::string_view command = "listen";
    auto event = read_event_name(command, invocation);
    if (!event)
        return make_error(std::move(event.error()));
    auto target = read_target(command, invocation);
    if (!target)
        return make_error(std::move(target.error()));
    auto handler = ipc::read_u32_argument(command, "handler", invocation);
    if (!handler)
        return make_error(std::move(handler.error()));
    auto id = hub.listen(invocation.caller, std::move(*event), std::move(*target), *handler);
    if (!id)
        return make_error(std::move(id.error()));
    return nlohmann::json(*id);
}

Result<nlohmann::json> unlisten(EventHub& hub, ipc::Invocation& invocation)
{
    constexpr std::string_view command = "unlisten";
    auto event = read_event_name(command, invocation);
    if (!event)
        return make_error(std::move(event.error()));
    auto id = ipc::read_u64_argument(command, "eventId", invocation);
    if (!id)
        return make_error(std::move(id.error()));
    if (auto removed = hub.unlisten(invocation.caller, *event, *id); !removed)
        return make_error(std::move(removed.error()));
    return nlohmann::json();
}

Result<nlohmann::json> emit(EventHub& hub, ipc::Invocation& invocation)
{
    constexpr std::string_view command = "emit";
    auto event = read_event_name(command, invocation);
    if (!event)
        return make_error(std::move(event.error()));
    auto payload = read_payload(command, invocation);
    if (!payload)
        return make_error(std::move(payload.error()));
    hub.emit(*event, *payload);
    return nlohmann::json();
}

Result<nlohmann::json> emit_to(EventHub& hub, ipc::Invocation& invocation)
{
    constexpr std::string_view command = "emit_to";
    auto target = read_target(command, invocation);
    if (!target)
        return make_error(std::move(target.error()));
    auto event = read_event_name(command, invocation);
    if (!event)
        return make_error(std::move(event.error()));
    auto payload = read_payload(command, invocation);
    if (!payload)
        return make_error(std::move(payload.error()));
    hub.emit_to(*target, *event, *payload);
    return nlohmann::json();
}

} // namespace

void register_event_plugin(ipc::PluginRouter& router, std::shared_ptr<EventHub> hub)
{
    router.register_plugin("event",
        {
            { "listen", answering(hub, listen) },
            { "unlisten", answering(hub, unlisten) },
            { "emit", answering(hub, emit) },
            { "emit_to", answering(hub, emit_to) },
        });
}

} // namespace orv::plugins
