#pragma once

#include "framework/ipc/call_request.hpp"
#include "framework/ipc/invocation.hpp"
#include "framework/ipc/plugin_router.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace orv::ipc {

// The access check of one call: true when the tables allow it. `origin` is
// what the engine reported (nothing when it reported none); deciding what an
// absent, "null" or unparsable origin means is the check's job.
using AccessCheck = std::function<bool(std::string_view command, const std::optional<std::string>& origin,
    std::string_view window_label, std::string_view webview_label)>;

enum class CallOutcome {
    Dropped, // wrong or missing invoke key: no answer at all, the body unread
    Answered, // the resolver has been given exactly one answer
};

// The command bridge: decides a call from its head (key, origin, access),
// then reads and decodes its body and hands it to the command handler or to
// the plugin of its name. Runs on the main thread, one call at a time.
class Bridge {
public:
    Bridge(std::string invoke_key, AccessCheck access, CommandHandler handler, PluginRouter plugins);

    CallOutcome handle(const CallHead& head, const BodyReader& read_body, Resolver resolver) const;

    // The transport says so once for every document that has gone; the
    // plugins' observers hear it.
    void document_gone(const DocumentRef& gone) const { m_plugins.document_gone(gone); }

    [[nodiscard]] const std::string& invoke_key() const { return m_invoke_key; }

private:
    std::string m_invoke_key;
    AccessCheck m_access;
    CommandHandler m_handler;
    PluginRouter m_plugins;
};

std::string not_allowed_error(std::string_view command);

} // namespace orv::ipc
