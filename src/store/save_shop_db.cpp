#include "src/store/store_commands.hpp"

#include "platform/file_system.hpp"
#include "platform/protected_file.hpp"
#include "platform/protected_file.hpp"
#include "src/store/base64.hpp"
#include "src/store/snapshot_file.hpp"
#include "src/store/store_paths.hpp"

namespace orv::store {

CommandAnswer save_shop_db(std::string_view org_id, std::string data_base64)
{
    // The organisation's folder is made before the text is decoded, and
    // stays when decoding or protecting fails.
    auto path = shop_db_path(org_id);
    if (!path)
        return make_error(std::move(path.error()));

    auto plain = decode_base64(data_base64);
    if (!plain)
        return make_error(std::move(plain.error()));
    std::string().swap(data_base64);

    auto file = protect_snapshot(*plain);
    if (!file)
        return make_error(std::move(file.error()));
    Bytes().swap(*plain);

    // A snapshot whose key is lost for now is kept under a name of its own,
    // never replaced: the key may come back from a backup.
    if (auto kept = platform::keep_if_no_key_opens(*path, SNAPSHOT_MAGIC, *file); !kept)
        return make_error(platform::io_error_to_text(kept.error()));
    if (auto written = platform::write_file_atomic(*path, *file); !written)
        return make_error(platform::io_error_to_text(written.error()));
    return path_answer(platform::path_to_text_lossy(*path));
}

} // namespace orv::store
