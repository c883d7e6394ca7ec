// The shell as the bridge benchmarks run it: the shipping start-up, plus
// commands of its own. The shipping program has none of them.
//   bench_echo {text}                answers `text` as it came, the way
//                                    load_shop_db answers its snapshot (a
//                                    string answer, the text moved out of
//                                    the arguments as save_shop_db takes it)
//   bench_echo_json {text}           the same as a JSON value that nlohmann
//                                    writes, the dearer way an echo first
//                                    measured
//   bench_emit_later {event, afterMs} answers {nowUs}, the wall clock then;
//                                    `afterMs` later native code emits
//                                    `event` to every listener with the
//                                    payload {sentUs}, the wall clock just
//                                    before the emission (both µs since the
//                                    epoch, g_get_real_time)
#include "framework/app/app.hpp"
#include "framework/host/panic.hpp"
#include "framework/ipc/arguments.hpp"
#include "src/store/dispatch_command.hpp"
#include "tests/support/shell_with_commands.hpp"

#include <glib.h>

#include <memory>

namespace {

constexpr const char* ECHO_COMMAND = "bench_echo";
constexpr const char* EMIT_COMMAND = "bench_emit_later";
constexpr const char* JSON_ECHO_COMMAND = "bench_echo_json";
constexpr const char* COMMANDS[] = { ECHO_COMMAND, JSON_ECHO_COMMAND, EMIT_COMMAND };

struct LaterEmit {
    std::shared_ptr<orv::plugins::EventHub> events;
    std::string event;
};

gboolean emit_now(gpointer data)
{
    std::unique_ptr<LaterEmit> later(static_cast<LaterEmit*>(data));
    nlohmann::json payload { { "sentUs", g_get_real_time() } };
    later->events->emit_from_native(orv::plugins::EventTarget::any(), later->event, payload.dump());
    return G_SOURCE_REMOVE;
}

// The emission starts from the main loop on its own, after the answer has
// gone: what the page measures is native code reaching its listener, not
// a call of its own coming back.
void emit_later(const std::shared_ptr<orv::plugins::EventHub>& events, orv::ipc::Invocation& call)
{
    auto event = orv::ipc::read_string_argument(call.command, "event", call);
    auto after_ms = orv::ipc::read_u32_argument(call.command, "afterMs", call);
    if (!event || !after_ms) {
        call.resolver.reject(std::move(!event ? event.error() : after_ms.error()));
        return;
    }
    if (auto name = orv::plugins::check_event_name(*event); !name) {
        call.resolver.reject(std::move(name.error()));
        return;
    }
    g_timeout_add(*after_ms, emit_now, new LaterEmit { events, std::move(*event) });
    call.resolver.resolve_json(nlohmann::json { { "nowUs", g_get_real_time() } }.dump());
}

bool bench_dispatch(const std::shared_ptr<orv::plugins::EventHub>& events, orv::ipc::Invocation& call)
{
    if (call.command == EMIT_COMMAND) {
        emit_later(events, call);
        return true;
    }
    bool as_json = call.command == JSON_ECHO_COMMAND;
    if (call.command != ECHO_COMMAND && !as_json)
        return orv::store::dispatch_command(call);
    auto text = orv::ipc::read_string_argument(call.command, "text", call);
    call.payload = nlohmann::json();
    if (!text)
        call.resolver.reject(std::move(text.error()));
    else if (as_json)
        call.resolver.resolve_json(nlohmann::json(std::move(*text)).dump());
    else
        call.resolver.resolve_string(std::move(*text));
    return true;
}

void bench_main()
{
    auto builder = orv::app::AppBuilder::default_builder();
    builder.invoke_handler(
        [events = builder.events()](orv::ipc::Invocation& call) { return bench_dispatch(events, call); });
    orv::support::run_with_commands(std::move(builder), COMMANDS);
}

} // namespace

int main()
{
    return orv::rt::start(bench_main);
}
