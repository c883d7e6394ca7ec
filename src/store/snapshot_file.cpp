#include "src/store/snapshot_file.hpp"

#include "platform/data_protection.hpp"
#include "src/store/store_texts.hpp"

#include <algorithm>

namespace orv::store {

Result<Bytes> protect_snapshot(std::span<const std::uint8_t> plain)
{
    if (plain.size() >= PROTECTION_LIMIT)
        return make_error(std::string(SNAPSHOT_TOO_LARGE));
    auto file = platform::protect_for_current_user(SNAPSHOT_MAGIC, plain);
    if (!file)
        return make_error(std::string(COULD_NOT_ENCRYPT));
    return std::move(*file);
}

Result<Bytes> unprotect_snapshot(std::span<const std::uint8_t> content)
{
    if (content.size() >= SNAPSHOT_MAGIC.size() && std::equal(SNAPSHOT_MAGIC.begin(), SNAPSHOT_MAGIC.end(), content.begin())) {
        auto blob = content.subspan(SNAPSHOT_MAGIC.size());
        if (blob.size() >= PROTECTION_LIMIT)
            return make_error(std::string(PROTECTED_FILE_TOO_LARGE));
        auto plain = platform::unprotect_for_current_user(blob);
        if (!plain)
            return make_error(std::string(COULD_NOT_DECRYPT));
        return std::move(*plain);
    }
    if (!content.empty() && content.front() == '{')
        return Bytes(content.begin(), content.end());
    return make_error(std::string(NOT_A_SNAPSHOT));
}

} // namespace orv::store
