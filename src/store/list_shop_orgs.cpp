#include "src/store/store_commands.hpp"

#include "platform/dir_listing.hpp"
#include "platform/file_system.hpp"
#include "src/store/store_paths.hpp"

#include <vector>

namespace orv::store {

using platform::join_path;

CommandAnswer list_shop_orgs()
{
    auto root = find_store_root();
    if (!root)
        return make_error(std::move(root.error()));
    // Only a store root that is not there means "no organisations"; any
    // other failure to examine it is reported, so the page never takes an
    // unreachable store for an empty one.
    auto metadata = platform::file_metadata(*root);
    if (!metadata) {
        if (metadata.error().kind == platform::IoErrorKind::NotFound)
            return json_string_list({});
        return make_error(platform::io_error_to_text(metadata.error()));
    }

    auto listing = platform::DirListing::open(*root);
    if (!listing)
        return make_error(platform::io_error_to_text(listing.error()));

    const platform::NativePath snapshot_name = platform::path_from_text(SNAPSHOT_FILE_NAME);
    std::vector<std::string> names;
    for (;;) {
        auto entry = listing->next();
        if (!entry)
            return make_error(platform::io_error_to_text(entry.error()));
        if (!*entry)
            break;
        const platform::NativePath& name = **entry;
        if (!platform::is_regular_file(join_path(join_path(*root, name), snapshot_name)))
            continue;
        if (auto text = platform::name_to_text(name))
            names.push_back(std::move(*text));
    }
    return json_string_list(names);
}

} // namespace orv::store
