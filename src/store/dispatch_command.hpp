#pragma once

#include "framework/ipc/invocation.hpp"

namespace orv::store {

// The application's command handler: runs load_shop_db, save_shop_db,
// persist_shop_db, list_shop_orgs and local_data_dir. True when the name is
// one of them and the call has been answered exactly once; false, without an
// answer, for any other name. Keeps nothing between calls. Only running out
// of memory escapes it, and that ends the process.
bool dispatch_command(ipc::Invocation& invocation) noexcept;

} // namespace orv::store
