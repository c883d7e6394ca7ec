#include "framework/plugins/window/close_answer.hpp"

#include "framework/acl/call_check.hpp"
#include "framework/ipc/arguments.hpp"

namespace orv::plugins {

namespace {

// The part of the command's name after the plugin's.
std::string_view command_part()
{
    std::string_view name = acl::CLOSE_ANSWER_COMMAND;
    return name.substr(name.find('|') + 1);
}

} // namespace

std::string close_answer_plugin_name()
{
    std::string_view name = acl::CLOSE_ANSWER_COMMAND;
    name.remove_prefix(ipc::PLUGIN_PREFIX.size());
    return std::string(name.substr(0, name.find('|')));
}

CommandTable close_answer_commands(host::CloseGuard& guard)
{
    CommandTable table;
    table.emplace(std::string(command_part()), [&guard](ipc::Invocation& invocation) {
        std::string_view command = command_part();
        auto id = ipc::read_string_argument(command, "requestId", invocation);
        if (!id) {
            invocation.resolver.reject(std::move(id.error()));
            return;
        }
        auto go_on = ipc::read_bool_argument(command, "goOn", invocation);
        if (!go_on) {
            invocation.resolver.reject(std::move(go_on.error()));
            return;
        }
        if (auto settled = guard.answer(invocation.caller.window_label, *id, *go_on); !settled) {
            invocation.resolver.reject(std::move(settled.error()));
            return;
        }
        invocation.resolver.resolve_json("null");
    });
    return table;
}

} // namespace orv::plugins
