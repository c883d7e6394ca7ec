#pragma once

// Records of the access-control manifests: permissions, permission sets and
// the manifest table. Every table keyed by text is an ordered map compared
// byte by byte; lists keep their stored order; absent is not empty.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv::acl {

enum class TargetPlatform { Windows, Linux, MacOS, Android, IOS };

struct PermissionRecord {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<nlohmann::json>> allowed_scope;
    std::optional<std::vector<nlohmann::json>> denied_scope;
    std::optional<std::vector<TargetPlatform>> platforms;
    std::optional<std::uint64_t> version; // positive when present
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    // A bare identifier names a permission or set of the same manifest;
    // "manifest-key:identifier" names one of another manifest.
    std::vector<std::string> members;
};

struct AclManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, PermissionRecord> permissions;
    std::map<std::string, PermissionSet> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

using ManifestTable = std::map<std::string, AclManifest>;

// Key of the application's own manifest.
inline constexpr std::string_view APP_MANIFEST_KEY = "__app-acl__";

} // namespace orv::acl
