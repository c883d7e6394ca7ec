#include "platform/file_system.hpp"

#include "platform/linux/fd_io_linux.hpp"
#include "platform/linux/locked_temp_linux.hpp"
#include "platform/linux/retry_linux.hpp"
#include "platform/linux/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>

namespace orv::platform {

namespace {

using linux_detail::retry_interrupted;
using linux_detail::UniqueFd;

struct SplitPath {
    std::string folder;
    std::string name;
};

SplitPath split_last_component(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return { ".", path };
    return { slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1) };
}

// The path without its last component and the separators before it; empty
// when there is nothing above it.
std::string parent_of(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return path == "/" ? std::string() : std::string("/");
    path.resize(slash);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool is_directory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

UniqueFd open_folder(const std::string& folder)
{
    return UniqueFd(retry_interrupted([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
}

IoResult<void> fsync_fd(int fd)
{
    if (retry_interrupted([&] { return ::fsync(fd); }) != 0)
        return IoFailure(last_os_error());
    return {};
}

IoResult<void> fsync_folder(const std::string& folder)
{
    UniqueFd fd = open_folder(folder);
    if (!fd.valid())
        return IoFailure(last_os_error());
    return fsync_fd(fd.get());
}

// A new folder's entry is in its parent: flushing the parent keeps the
// folder, and what is saved in it, across a power cut.
IoResult<void> flush_into_parent(const std::string& folder)
{
    std::string parent = parent_of(folder);
    return fsync_folder(parent.empty() ? std::string(".") : parent);
}

IoError error_of_kind(IoErrorKind kind, std::string message)
{
    return IoError { std::nullopt, std::move(message), kind };
}

IoResult<void> fill_temp(int fd, std::span<const std::uint8_t> bytes)
{
    if (!linux_detail::write_all(fd, bytes))
        return IoFailure(last_os_error());
    return fsync_fd(fd);
}

} // namespace

IoResult<FileMetadata> file_metadata(const NativePath& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return IoFailure(last_os_error());
    return FileMetadata { S_ISDIR(info.st_mode), static_cast<std::uint64_t>(info.st_size) };
}

bool is_regular_file(const NativePath& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

IoResult<Bytes> read_file(const NativePath& path, std::uint64_t max_size)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer; whatever it is,
    // it is refused below before a byte is read.
    UniqueFd fd(retry_interrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
    if (!fd.valid())
        return IoFailure(last_os_error());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return IoFailure(last_os_error());
    if (S_ISDIR(info.st_mode))
        return IoFailure(os_error(EISDIR));
    if (!S_ISREG(info.st_mode))
        return IoFailure(error_of_kind(IoErrorKind::NotAFile, "Not a regular file"));
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_size)
        return IoFailure(error_of_kind(IoErrorKind::TooLarge, "File too large to read"));

    Bytes bytes(static_cast<std::size_t>(size));
    ssize_t got = linux_detail::read_full(fd.get(), bytes.data(), bytes.size());
    if (got < 0)
        return IoFailure(last_os_error());
    bytes.resize(static_cast<std::size_t>(got));

    // The file may have grown since fstat, or have no size of its own (as
    // in /proc): read on until the end, and no further than the limit.
    std::array<std::uint8_t, 16384> chunk {};
    for (;;) {
        ssize_t more = linux_detail::read_full(fd.get(), chunk.data(), chunk.size());
        if (more < 0)
            return IoFailure(last_os_error());
        if (more == 0)
            return bytes;
        if (bytes.size() + static_cast<std::uint64_t>(more) > max_size)
            return IoFailure(error_of_kind(IoErrorKind::TooLarge, "File too large to read"));
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + more);
    }
}

IoResult<void> write_file_atomic(const NativePath& path, std::span<const std::uint8_t> bytes)
{
    SplitPath target = split_last_component(path.native());
    UniqueFd folder = open_folder(target.folder);
    if (!folder.valid())
        return IoFailure(last_os_error());
    const std::string stem = "." + target.name;
    linux_detail::remove_abandoned_temps(folder.get(), { stem });

    linux_detail::LockedTemp temp;
    if (!linux_detail::create_locked_temp(folder.get(), stem, 0666, temp))
        return IoFailure(last_os_error());
    // The lock stays until the temporary name is gone: renamed, or removed
    // here after a failure.
    auto filled = fill_temp(temp.fd.get(), bytes);
    if (filled
        && retry_interrupted([&] { return ::renameat(folder.get(), temp.name.c_str(), folder.get(), target.name.c_str()); }) != 0)
        filled = IoFailure(last_os_error());
    if (!filled) {
        ::unlinkat(folder.get(), temp.name.c_str(), 0);
        return filled;
    }
    // The content was flushed before the rename, so closing cannot lose it.
    temp.fd = UniqueFd();
    // Without this flush the rename itself may not survive a crash.
    return fsync_fd(folder.get());
}

IoResult<void> create_dir_all(const NativePath& path)
{
    const std::string& text = path.native();
    if (text.empty())
        return {};
    auto make = [&] { return retry_interrupted([&] { return ::mkdir(text.c_str(), 0777); }); };
    if (make() == 0)
        return flush_into_parent(text);
    int error = errno;
    if (error == ENOENT) {
        std::string parent = parent_of(text);
        if (parent.empty())
            return IoFailure(os_error(error));
        auto above = create_dir_all(NativePath(parent));
        if (!above)
            return above;
        if (make() == 0)
            return flush_into_parent(text);
        error = errno;
    }
    if (is_directory(text))
        return {};
    return IoFailure(os_error(error));
}

} // namespace orv::platform
