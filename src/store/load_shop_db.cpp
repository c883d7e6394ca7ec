#include "src/store/store_commands.hpp"

#include "platform/file_system.hpp"
#include "src/store/base64.hpp"
#include "src/store/snapshot_file.hpp"
#include "src/store/store_paths.hpp"

namespace orv::store {

CommandAnswer load_shop_db(std::string_view org_id)
{
    auto path = shop_db_path(org_id);
    if (!path)
        return make_error(std::move(path.error()));

    // Only a snapshot that is not there is "no snapshot". Any other failure
    // to examine it is reported: answering null would let the page start
    // afresh and save over a snapshot that is merely unreachable for now.
    auto metadata = platform::file_metadata(*path);
    if (!metadata) {
        if (metadata.error().kind == platform::IoErrorKind::NotFound)
            return json_null();
        return make_error(platform::io_error_to_text(metadata.error()));
    }

    auto content = platform::read_file(*path);
    if (!content)
        return make_error(platform::io_error_to_text(content.error()));
    if (content->empty())
        return json_null();

    auto plain = unprotect_snapshot(*content);
    if (!plain)
        return make_error(std::move(plain.error()));
    Bytes().swap(*content);
    if (plain->empty())
        return json_null();
    // Base64 is ASCII: the page gets it as a string without quotes or a parse.
    return ipc::Answer::string(encode_base64(*plain));
}

} // namespace orv::store
