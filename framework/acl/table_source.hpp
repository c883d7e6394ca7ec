#pragma once

// Constant descriptions of the access-control tables, as the build writes
// them out, and their materialisation into the records at start-up.

#include "base/result.hpp"
#include "framework/acl/records.hpp"
#include "framework/acl/resolved.hpp"

#include <span>
#include <string_view>

namespace orv::acl::source {

using Names = std::span<const std::string_view>;

struct Permission {
    std::string_view identifier;
    Names allowed;
    Names denied;
};

struct DefaultSet {
    std::string_view identifier;
    std::string_view description;
    Names members;
};

struct Manifest {
    std::string_view key;
    const DefaultSet* default_set; // null when the manifest has none
    std::span<const Permission> permissions; // sorted by identifier
};

enum class ContextKind { Local, Remote };

struct Entry {
    Names windows;
    Names webviews;
    ContextKind context;
    std::string_view remote_url; // empty for Local
};

struct Command {
    std::string_view name;
    std::span<const Entry> entries;
};

struct Tables {
    std::span<const Manifest> manifests; // sorted by key
    std::span<const Command> allowed; // sorted by name
    std::span<const Command> denied; // sorted by name
    bool has_app_manifest;
};

ManifestTable build_manifest_table(std::span<const Manifest> manifests);

// Compiles every label and origin pattern anew for each entry; the first
// pattern that does not compile is the error.
Result<ResolvedTable> build_resolved_table(const Tables& tables);

} // namespace orv::acl::source
