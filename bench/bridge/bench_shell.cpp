// The shell as the bridge benchmarks run it: the shipping start-up, plus two
// commands of its own that answer their argument `text` as it came:
// "bench_echo" the way load_shop_db answers its snapshot (a string answer,
// the text moved out of the arguments as save_shop_db takes it), and
// "bench_echo_json" as a JSON value that nlohmann writes, the dearer way
// that an echo first measured. The shipping program has neither.
#include "framework/acl/runtime_authority.hpp"
#include "framework/app/app.hpp"
#include "framework/host/panic.hpp"
#include "framework/ipc/arguments.hpp"
#include "src/context.hpp"
#include "src/store/dispatch_command.hpp"

namespace {

constexpr const char* ECHO_COMMAND = "bench_echo";
constexpr const char* JSON_ECHO_COMMAND = "bench_echo_json";

bool bench_dispatch(orv::ipc::Invocation& call)
{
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

// The manifest's authority with the echo commands granted as local_data_dir is.
void grant_echo(orv::app::AppManifest& manifest)
{
    const auto& authority = manifest.runtime_authority;
    orv::acl::ResolvedTable resolved;
    resolved.allowed = authority.allowed_commands();
    resolved.denied = authority.denied_commands();
    resolved.has_app_manifest = authority.has_app_manifest();
    for (const char* command : { ECHO_COMMAND, JSON_ECHO_COMMAND })
        resolved.allowed.insert_or_assign(command, resolved.allowed.at("local_data_dir"));
    manifest.runtime_authority = orv::acl::new_runtime_authority(authority.manifests(), std::move(resolved));
}

void bench_main()
{
    auto builder = orv::app::AppBuilder::default_builder();
    builder.invoke_handler(bench_dispatch);
    orv::app::AppManifest manifest = orv::build_context(orv::embedded_asset_table());
    grant_echo(manifest);
    auto application = std::move(builder).build(std::move(manifest));
    if (!application)
        orv::rt::panic("error while running the application: " + application.error());
    std::move(*application).run();
}

} // namespace

int main()
{
    return orv::rt::start(bench_main);
}
