#include "tests/support/shell_with_commands.hpp"

#include "framework/acl/runtime_authority.hpp"
#include "framework/host/panic.hpp"
#include "src/context.hpp"

namespace orv::support {
namespace {

void grant_as_local_data_dir(app::AppManifest& manifest, std::span<const char* const> commands)
{
    const auto& authority = manifest.runtime_authority;
    acl::ResolvedTable resolved;
    resolved.allowed = authority.allowed_commands();
    resolved.denied = authority.denied_commands();
    resolved.has_app_manifest = authority.has_app_manifest();
    for (const char* command : commands)
        resolved.allowed.insert_or_assign(command, resolved.allowed.at("local_data_dir"));
    manifest.runtime_authority = acl::new_runtime_authority(authority.manifests(), std::move(resolved));
}

} // namespace

void run_with_commands(app::AppBuilder&& builder, std::span<const char* const> commands)
{
    app::AppManifest manifest = build_context(embedded_asset_table());
    grant_as_local_data_dir(manifest, commands);
    auto application = std::move(builder).build(std::move(manifest));
    if (!application)
        rt::panic("error while running the application: " + application.error());
    std::move(*application).run();
}

} // namespace orv::support
