#include "src/store/store_commands.hpp"

#include "src/store/store_paths.hpp"

namespace orv::store {

CommandAnswer local_data_dir()
{
    auto root = find_store_root();
    if (!root)
        return make_error(std::move(root.error()));
    return ipc::Answer::json(json_string(platform::path_to_text_lossy(*root)));
}

} // namespace orv::store
