#include "src/store/store_paths.hpp"

#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"
#include "src/store/org_id.hpp"
#include "src/store/store_texts.hpp"

namespace orv::store {

using platform::join_path;
using platform::path_from_text;

Result<platform::NativePath> find_store_root()
{
    auto roaming = platform::roaming_app_data_dir();
    if (!roaming)
        return make_error(std::string(COULD_NOT_RESOLVE_APP_DATA));
    return join_path(*roaming, path_from_text(STORE_FOLDER_NAME));
}

Result<platform::NativePath> shop_db_path(std::string_view org_id)
{
    if (!is_safe_org_id(org_id))
        return make_error(std::string(INVALID_ORG_ID));
    auto root = find_store_root();
    if (!root)
        return root;
    platform::NativePath org_folder = join_path(*root, path_from_text(org_id));
    if (auto created = platform::create_dir_all(org_folder); !created)
        return make_error(platform::io_error_to_text(created.error()));
    return join_path(org_folder, path_from_text(SNAPSHOT_FILE_NAME));
}

} // namespace orv::store
