// The shell as the bridge benchmarks run it: the shipping start-up, plus one
// command of its own, "bench_echo", that answers its argument `text` as it
// came. The shipping program has no such command.
#include "framework/acl/runtime_authority.hpp"
#include "framework/app/app.hpp"
#include "framework/host/panic.hpp"
#include "src/context.hpp"
#include "src/store/dispatch_command.hpp"

namespace {

constexpr const char* ECHO_COMMAND = "bench_echo";

bool bench_dispatch(orv::ipc::Invocation& call)
{
    if (call.command != ECHO_COMMAND)
        return orv::store::dispatch_command(call);
    const auto* json = std::get_if<nlohmann::json>(&call.payload);
    if (!json || !json->is_object() || !json->contains("text") || !(*json)["text"].is_string()) {
        call.resolver.reject("bench_echo takes a string `text`");
        return true;
    }
    // A string answer, as load_shop_db gives its snapshot: the same way back.
    call.resolver.resolve_string((*json)["text"].get<std::string>());
    return true;
}

// The manifest's authority with the echo command granted as local_data_dir is.
void grant_echo(orv::app::AppManifest& manifest)
{
    const auto& authority = manifest.runtime_authority;
    orv::acl::ResolvedTable resolved;
    resolved.allowed = authority.allowed_commands();
    resolved.denied = authority.denied_commands();
    resolved.has_app_manifest = authority.has_app_manifest();
    resolved.allowed.insert_or_assign(ECHO_COMMAND, resolved.allowed.at("local_data_dir"));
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
