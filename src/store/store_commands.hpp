#pragma once

#include "src/store/command_answer.hpp"

#include <string>
#include <string_view>

// The bodies of the five store commands. Each runs its steps in a fixed
// order, looks at the disk anew and keeps nothing once it has answered.
namespace orv::store {

// The snapshot as base64 text, or null when the organisation has none.
[[nodiscard]] CommandAnswer load_shop_db(std::string_view org_id);

// Takes the base64 text by value so that it can be released as soon as it
// is decoded.
[[nodiscard]] CommandAnswer save_shop_db(std::string_view org_id, std::string data_base64);

[[nodiscard]] CommandAnswer persist_shop_db(std::string_view org_id);

// The organisations whose folder holds a "shop.db", in listing order.
[[nodiscard]] CommandAnswer list_shop_orgs();

[[nodiscard]] CommandAnswer local_data_dir();

} // namespace orv::store
