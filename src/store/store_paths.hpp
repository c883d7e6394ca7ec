#pragma once

#include "base/result.hpp"
#include "platform/path.hpp"

#include <string_view>

namespace orv::store {

inline constexpr std::string_view STORE_FOLDER_NAME = "Orvinel";
inline constexpr std::string_view SNAPSHOT_FILE_NAME = "shop.db";

// The roaming data folder joined with "Orvinel". Creates nothing and asks
// nothing of the disk; fails with "Could not resolve AppData".
[[nodiscard]] Result<platform::NativePath> find_store_root();

// The path of the organisation's "shop.db", after making sure its folder
// (and every folder above it) exists. The identifier is checked first; a
// refused one touches nothing.
[[nodiscard]] Result<platform::NativePath> shop_db_path(std::string_view org_id);

} // namespace orv::store
