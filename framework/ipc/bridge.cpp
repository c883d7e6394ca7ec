#include "framework/ipc/bridge.hpp"

#include "framework/ipc/invoke_key.hpp"
#include "framework/ipc/payload_decode.hpp"

namespace orv::ipc {

std::string not_allowed_error(std::string_view command)
{
    return "Command " + std::string(command) + " not allowed by ACL";
}

Bridge::Bridge(std::string invoke_key, AccessCheck access, CommandHandler handler, PluginRouter plugins)
    : m_invoke_key(std::move(invoke_key))
    , m_access(std::move(access))
    , m_handler(std::move(handler))
    , m_plugins(std::move(plugins))
{
}

CallOutcome Bridge::handle(const CallHead& head, const BodyReader& read_body, Resolver resolver) const
{
    if (!invoke_key_matches(m_invoke_key, head.invoke_key))
        return CallOutcome::Dropped;

    // Everything up to here is decided from the head alone: a refused call
    // never has its body read, let alone run.
    if (!m_access || !m_access(head.command, head.origin, head.window_label, head.webview_label)) {
        resolver.reject(not_allowed_error(head.command));
        return CallOutcome::Answered;
    }
    if (head.body_kind == BodyKind::Unknown) {
        resolver.reject("unsupported payload in the call of command " + head.command);
        return CallOutcome::Answered;
    }

    auto payload = decode_payload(head.command, head.body_kind, read_body ? read_body() : std::string {});
    if (!payload) {
        resolver.reject(std::move(payload.error()));
        return CallOutcome::Answered;
    }

    Invocation invocation { head.command, std::move(*payload), std::move(resolver),
        DocumentRef { head.window_label, head.webview_label, head.document_id, head.push } };
    if (invocation.command.starts_with(PLUGIN_PREFIX)) {
        m_plugins.route(invocation);
    } else if (!m_handler || !m_handler(invocation)) {
        invocation.resolver.reject("Command " + invocation.command + " not found");
    }
    // A handler that took the call but forgot to answer must not leave the
    // page waiting for ever.
    if (!invocation.resolver.answered())
        invocation.resolver.reject("Command " + invocation.command + " gave no answer");
    return CallOutcome::Answered;
}

} // namespace orv::ipc
