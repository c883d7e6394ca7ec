#pragma once

// The authority that decides every call over the command bridge. It is made
// once at start-up, on the manifest's construction thread, and handed to the
// main thread with the manifest; from then on it is only read, on the main
// thread, where the bridge handles every call. There is no lock: nothing
// changes it and no other thread reads it.

#include "framework/acl/records.hpp"
#include "framework/acl/resolved.hpp"

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace orv::acl {

struct LocalOrigin { };
struct RemoteOrigin {
    url::Url origin;
};
// Where a call comes from: the application's own origin, or the origin the
// webview reports for the calling page.
using CallOrigin = std::variant<LocalOrigin, RemoteOrigin>;

class ScopeStore {
public:
    ScopeStore() = default;
    ScopeStore(std::map<std::uint64_t, ResolvedScope> command_scopes, std::map<std::string, ResolvedScope> global_scopes)
        : m_command_scopes(std::move(command_scopes))
        , m_global_scopes(std::move(global_scopes))
    {
    }

    [[nodiscard]] const ResolvedScope* command_scope(std::uint64_t id) const;
    [[nodiscard]] const std::map<std::string, ResolvedScope>& global_scopes() const { return m_global_scopes; }

private:
    std::map<std::uint64_t, ResolvedScope> m_command_scopes;
    std::map<std::string, ResolvedScope> m_global_scopes;
};

class RuntimeAuthority {
public:
    RuntimeAuthority(ManifestTable manifests, ResolvedTable resolved);

    [[nodiscard]] const ManifestTable& manifests() const { return m_manifests; }
    [[nodiscard]] const CommandTable& allowed_commands() const { return m_allowed; }
    [[nodiscard]] const CommandTable& denied_commands() const { return m_denied; }
    [[nodiscard]] const ScopeStore& scopes() const { return m_scopes; }
    [[nodiscard]] bool has_app_manifest() const { return m_has_app_manifest; }

private:
    ManifestTable m_manifests;
    CommandTable m_allowed;
    CommandTable m_denied;
    ScopeStore m_scopes;
    bool m_has_app_manifest { false };
};

// Takes both tables over. Cannot fail.
RuntimeAuthority new_runtime_authority(ManifestTable manifests, ResolvedTable resolved);

// The entries that grant the call (copies, in stored order), or nothing.
std::optional<std::vector<ResolvedAccessEntry>> resolve_command_access(const RuntimeAuthority& authority,
    std::string_view command, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin);

// Whether any command is granted to a page of `origin` in the labelled
// window or webview: the origins the tables admit at all.
bool grants_origin(const RuntimeAuthority& authority, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin);

} // namespace orv::acl
