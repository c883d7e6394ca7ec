#include "src/store/store_commands.hpp"

#include "src/store/store_paths.hpp"

namespace orv::store {

CommandAnswer persist_shop_db(std::string_view org_id)
{
    auto path = shop_db_path(org_id);
    if (!path)
        return make_error(std::move(path.error()));
    return path_answer(platform::path_to_text_lossy(*path));
}

} // namespace orv::store
