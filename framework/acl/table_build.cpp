#include "framework/acl/table_source.hpp"

namespace orv::acl::source {
namespace {

std::vector<std::string> texts(Names names)
{
    return { names.begin(), names.end() };
}

Result<std::vector<glob::GlobPattern>> globs(Names names)
{
    std::vector<glob::GlobPattern> patterns;
    patterns.reserve(names.size());
    for (auto name : names) {
        auto pattern = glob::new_glob_pattern(name);
        if (!pattern)
            return make_error(pattern.error());
        patterns.push_back(std::move(*pattern));
    }
    return patterns;
}

Result<ResolvedAccessEntry> build_entry(const Entry& source)
{
    auto windows = globs(source.windows);
    if (!windows)
        return make_error(windows.error());
    auto webviews = globs(source.webviews);
    if (!webviews)
        return make_error(webviews.error());
    if (source.context == ContextKind::Local)
        return ResolvedAccessEntry { std::nullopt, std::move(*windows), std::move(*webviews), LocalContext {} };
    auto remote = parse_url_pattern(source.remote_url);
    if (!remote)
        return make_error(remote.error());
    return ResolvedAccessEntry { std::nullopt, std::move(*windows), std::move(*webviews), RemoteContext { std::move(*remote) } };
}

Result<CommandTable> build_commands(std::span<const Command> commands)
{
    CommandTable table;
    for (const auto& command : commands) {
        std::vector<ResolvedAccessEntry> entries;
        entries.reserve(command.entries.size());
        for (const auto& source : command.entries) {
            auto entry = build_entry(source);
            if (!entry)
                return make_error(entry.error());
            entries.push_back(std::move(*entry));
        }
        table.insert_or_assign(table.end(), std::string(command.name), std::move(entries));
    }
    return table;
}

AclManifest build_manifest(const Manifest& source)
{
    AclManifest manifest;
    if (source.default_set)
        manifest.default_set = PermissionSet { std::string(source.default_set->identifier),
            std::string(source.default_set->description), texts(source.default_set->members) };
    for (const auto& permission : source.permissions) {
        PermissionRecord record;
        record.identifier = permission.identifier;
        record.allowed_commands = texts(permission.allowed);
        record.denied_commands = texts(permission.denied);
        manifest.permissions.insert_or_assign(manifest.permissions.end(), record.identifier, std::move(record));
    }
    return manifest;
}

} // namespace

ManifestTable build_manifest_table(std::span<const Manifest> manifests)
{
    ManifestTable table;
    for (const auto& source : manifests)
        table.insert_or_assign(table.end(), std::string(source.key), build_manifest(source));
    return table;
}

Result<ResolvedTable> build_resolved_table(const Tables& tables)
{
    auto allowed = build_commands(tables.allowed);
    if (!allowed)
        return make_error(allowed.error());
    auto denied = build_commands(tables.denied);
    if (!denied)
        return make_error(denied.error());
    return ResolvedTable { std::move(*allowed), std::move(*denied), {}, {}, tables.has_app_manifest };
}

} // namespace orv::acl::source
