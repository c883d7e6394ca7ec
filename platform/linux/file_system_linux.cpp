#include "platform/file_system.hpp"

#include "platform/linux/fd_io_linux.hpp"
#include "platform/linux/temp_name_linux.hpp"
#include "platform/linux/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>

namespace orv::platform {

namespace {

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

IoResult<void> fsync_folder(const std::string& folder)
{
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return IoFailure(last_os_error());
    return {};
}

struct TempFile {
    UniqueFd fd;
    std::string path;
};

IoResult<TempFile> create_temp_beside(const SplitPath& target)
{
    constexpr int ATTEMPTS = 8;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        std::string name = linux_detail::random_temp_name("." + target.name);
        if (name.empty())
            return IoFailure(last_os_error());
        std::string path = target.folder + '/' + name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return TempFile { UniqueFd(fd), std::move(path) };
        if (errno != EEXIST)
            return IoFailure(last_os_error());
    }
    return IoFailure(os_error(EEXIST));
}

// Writes, flushes and closes the temporary file; the caller removes it when
// this fails.
IoResult<void> fill_temp(TempFile& temp, std::span<const std::uint8_t> bytes)
{
    if (!linux_detail::write_all(temp.fd.get(), bytes) || ::fsync(temp.fd.get()) != 0)
        return IoFailure(last_os_error());
    if (temp.fd.release_and_close() != 0)
        return IoFailure(last_os_error());
    return {};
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

IoResult<Bytes> read_file(const NativePath& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return IoFailure(last_os_error());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return IoFailure(last_os_error());

    Bytes bytes(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0);
    ssize_t got = linux_detail::read_full(fd.get(), bytes.data(), bytes.size());
    if (got < 0)
        return IoFailure(last_os_error());
    bytes.resize(static_cast<std::size_t>(got));

    // The file may have grown since fstat, or have no size of its own: read
    // on until the end.
    std::array<std::uint8_t, 16384> chunk {};
    for (;;) {
        ssize_t more = linux_detail::read_full(fd.get(), chunk.data(), chunk.size());
        if (more < 0)
            return IoFailure(last_os_error());
        if (more == 0)
            return bytes;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + more);
    }
}

IoResult<void> write_file_atomic(const NativePath& path, std::span<const std::uint8_t> bytes)
{
    SplitPath target = split_last_component(path.native());
    auto temp = create_temp_beside(target);
    if (!temp)
        return IoFailure(temp.error());

    auto filled = fill_temp(*temp, bytes);
    if (filled && ::rename(temp->path.c_str(), path.c_str()) != 0)
        filled = IoFailure(last_os_error());
    if (!filled) {
        ::unlink(temp->path.c_str());
        return filled;
    }
    // The new content is in place; without this flush the rename itself may
    // not survive a crash.
    return fsync_folder(target.folder);
}

IoResult<void> create_dir_all(const NativePath& path)
{
    const std::string& text = path.native();
    if (text.empty())
        return {};
    if (::mkdir(text.c_str(), 0777) == 0)
        return {};
    int error = errno;
    if (error == ENOENT) {
        std::string parent = parent_of(text);
        if (parent.empty())
            return IoFailure(os_error(error));
        auto above = create_dir_all(NativePath(parent));
        if (!above)
            return above;
        if (::mkdir(text.c_str(), 0777) == 0)
            return {};
        error = errno;
    }
    if (is_directory(text))
        return {};
    return IoFailure(os_error(error));
}

} // namespace orv::platform
