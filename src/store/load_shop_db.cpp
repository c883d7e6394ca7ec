#include "src/store/store_commands.hpp"

#include "platform/file_system.hpp"
#include "src/store/base64.hpp"
#include "src/store/snapshot_file.hpp"
#include "src/store/store_paths.hpp"
#include "src/store/store_texts.hpp"

namespace orv::store {

namespace {

// A file too large to unprotect is refused from its size alone, and one that
// could make the shell wait (a FIFO) or read for ever (a device) is not
// opened for reading at all.
std::string read_failure_text(const platform::IoError& error)
{
    switch (error.kind) {
    case platform::IoErrorKind::TooLarge:
        return std::string(PROTECTED_FILE_TOO_LARGE);
    case platform::IoErrorKind::NotAFile:
        return std::string(SNAPSHOT_NOT_A_FILE);
    case platform::IoErrorKind::NotFound:
    case platform::IoErrorKind::Other:
        break;
    }
    return platform::io_error_to_text(error);
}

} // namespace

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

    auto content = platform::read_file(*path, MAX_SNAPSHOT_FILE_SIZE);
    if (!content)
        return make_error(read_failure_text(content.error()));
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
