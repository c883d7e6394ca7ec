#include "framework/acl/runtime_authority.hpp"

namespace orv::acl {
namespace {

bool context_matches(const ExecutionContext& context, const CallOrigin& origin)
{
    if (std::holds_alternative<LocalContext>(context))
        return std::holds_alternative<LocalOrigin>(origin);
    const auto* remote = std::get_if<RemoteOrigin>(&origin);
    return remote && std::get<RemoteContext>(context).url.test(remote->origin);
}

bool any_matches(const std::vector<glob::GlobPattern>& patterns, std::string_view label)
{
    for (const auto& pattern : patterns)
        if (pattern.matches(label))
            return true;
    return false;
}

bool entry_matches(const ResolvedAccessEntry& entry, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin)
{
    return context_matches(entry.context, origin)
        && (any_matches(entry.webviews, webview_label) || any_matches(entry.windows, window_label));
}

bool any_entry_matches(const std::vector<ResolvedAccessEntry>& entries, std::string_view window_label,
    std::string_view webview_label, const CallOrigin& origin)
{
    for (const auto& entry : entries)
        if (entry_matches(entry, window_label, webview_label, origin))
            return true;
    return false;
}

} // namespace

const ResolvedScope* ScopeStore::command_scope(std::uint64_t id) const
{
    auto it = m_command_scopes.find(id);
    return it == m_command_scopes.end() ? nullptr : &it->second;
}

RuntimeAuthority::RuntimeAuthority(ManifestTable manifests, ResolvedTable resolved)
    : m_manifests(std::move(manifests))
    , m_allowed(std::move(resolved.allowed))
    , m_denied(std::move(resolved.denied))
    , m_scopes(std::move(resolved.command_scopes), std::move(resolved.global_scopes))
    , m_has_app_manifest(resolved.has_app_manifest)
{
}

RuntimeAuthority new_runtime_authority(ManifestTable manifests, ResolvedTable resolved)
{
    return RuntimeAuthority(std::move(manifests), std::move(resolved));
}

std::optional<std::vector<ResolvedAccessEntry>> resolve_command_access(const RuntimeAuthority& authority,
    std::string_view command, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin)
{
    if (auto denied = authority.denied_commands().find(command); denied != authority.denied_commands().end())
        if (any_entry_matches(denied->second, window_label, webview_label, origin))
            return std::nullopt;
    auto allowed = authority.allowed_commands().find(command);
    if (allowed == authority.allowed_commands().end())
        return std::nullopt;
    std::vector<ResolvedAccessEntry> granting;
    for (const auto& entry : allowed->second)
        if (entry_matches(entry, window_label, webview_label, origin))
            granting.push_back(entry);
    if (granting.empty())
        return std::nullopt;
    return granting;
}

bool grants_origin(const RuntimeAuthority& authority, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin)
{
    for (const auto& [command, entries] : authority.allowed_commands()) {
        if (!any_entry_matches(entries, window_label, webview_label, origin))
            continue;
        auto denied = authority.denied_commands().find(command);
        if (denied == authority.denied_commands().end()
            || !any_entry_matches(denied->second, window_label, webview_label, origin))
            return true;
    }
    return false;
}

} // namespace orv::acl
