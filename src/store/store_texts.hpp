#pragma once

#include <string_view>

// The store's fixed answer texts; the page may compare against them, so they
// never change.
namespace orv::store {

inline constexpr std::string_view COULD_NOT_RESOLVE_APP_DATA = "Could not resolve AppData";
inline constexpr std::string_view INVALID_BASE64 = "Invalid base64";
inline constexpr std::string_view COULD_NOT_ENCRYPT = "Windows DPAPI could not encrypt the shop database";
inline constexpr std::string_view COULD_NOT_DECRYPT = "Windows DPAPI could not decrypt the shop database";
inline constexpr std::string_view NOT_A_SNAPSHOT = "Shop database is not a Orvinel encrypted snapshot";
inline constexpr std::string_view SNAPSHOT_TOO_LARGE = "Shop database snapshot is too large to protect (4 GiB or more)";
inline constexpr std::string_view PROTECTED_FILE_TOO_LARGE = "Shop database file is too large to unprotect (4 GiB or more)";
inline constexpr std::string_view SNAPSHOT_NOT_A_FILE = "Shop database file is not a regular file";
inline constexpr std::string_view INVALID_ORG_ID = "Organisation identifier must be a single plain folder name";

} // namespace orv::store
