#include "platform/protected_file.hpp"

#include "platform/linux/blob_head_linux.hpp"
#include "platform/linux/fd_io_linux.hpp"
#include "platform/linux/key_file_linux.hpp"
#include "platform/linux/retry_linux.hpp"
#include "platform/linux/unique_fd.hpp"
#include "platform/linux/warn_once_linux.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace orv::platform {

namespace {

using linux_detail::retry_interrupted;
using linux_detail::UniqueFd;

constexpr int MAX_KEPT_COPIES = 1000;

struct Folder {
    std::string path;
    std::string name;
};

Folder split(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return { ".", path };
    return { slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1) };
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Links the open file in under `base`, or `base`-N when that is taken by
// another file; a name that already is this file (an earlier save that
// stopped before its rename) is enough.
IoResult<std::string> link_beside(int folder_fd, const std::string& name, const struct stat& file, const std::string& base)
{
    for (int copy = 1; copy <= MAX_KEPT_COPIES; ++copy) {
        std::string kept = copy == 1 ? base : base + "-" + std::to_string(copy);
        if (retry_interrupted([&] { return ::linkat(folder_fd, name.c_str(), folder_fd, kept.c_str(), 0); }) == 0)
            return kept;
        if (errno != EEXIST)
            return IoFailure(last_os_error());
        struct stat there {};
        if (::fstatat(folder_fd, kept.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && same_file(there, file))
            return kept;
    }
    return IoFailure(os_error(EEXIST));
}

} // namespace

IoResult<void> keep_if_no_key_opens(
    const NativePath& path, std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> replacement)
{
    UniqueFd file(
        retry_interrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
    // A file that cannot be looked at might be a snapshot of a lost key: the
    // save fails rather than replace it unseen. Nothing there, a link (the
    // rename replaces the link, not its target) or something that is not a
    // regular file is no snapshot to keep.
    if (!file.valid()) {
        if (errno == ENOENT || errno == ELOOP)
            return {};
        return IoFailure(last_os_error());
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return IoFailure(last_os_error());
    if (!S_ISREG(info.st_mode))
        return {};

    std::array<std::uint8_t, 64> head {};
    const std::size_t wanted = prefix.size() + linux_detail::BLOB_HEAD_SIZE;
    if (wanted > head.size())
        return {};
    ssize_t got = linux_detail::read_full(file.get(), head.data(), wanted);
    if (got < 0)
        return IoFailure(last_os_error());
    if (got < static_cast<ssize_t>(prefix.size()) || !std::equal(prefix.begin(), prefix.end(), head.begin()))
        return {};

    auto blob = std::span<const std::uint8_t>(head).subspan(prefix.size(), static_cast<std::size_t>(got) - prefix.size());
    // A key that could not be looked for fails the save: replacing would
    // risk the snapshot, and keeping a copy on every such save would fill
    // the disk. A key that is missing, or there and refused, keeps it.
    auto id = linux_detail::blob_key_id(blob);
    // The replacement was just made with a key read from the key folder: a
    // blob of that key needs no look-up (the common case, one key).
    if (id && replacement.size() >= prefix.size()
        && linux_detail::blob_key_id(replacement.subspan(prefix.size())) == id)
        return {};
    if (id) {
        auto lookup = linux_detail::look_up_kept_key(*id, true);
        if (lookup.key)
            return {};
        if (lookup.failure != 0)
            return IoFailure(os_error(lookup.failure));
    }

    std::string needs = id ? linux_detail::key_id_text(*id) : std::string("unknown");
    // Rare: the folder is opened only now.
    Folder where = split(path.native());
    UniqueFd folder(retry_interrupted([&] { return ::open(where.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.valid())
        return IoFailure(last_os_error());
    auto kept = link_beside(folder.get(), where.name, info, where.name + ".needs-key-" + needs);
    if (!kept)
        return IoFailure(kept.error());
    if (retry_interrupted([&] { return ::fsync(folder.get()); }) != 0)
        return IoFailure(last_os_error());
    linux_detail::warn_once(path.native() + " was made with key " + needs + ", which is not in "
        + linux_detail::key_folder_path().value_or(NativePath()).native() + "; it is kept as " + where.path + "/" + *kept);
    return {};
}

} // namespace orv::platform
