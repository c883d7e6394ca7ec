#include "platform/linux/key_file_linux.hpp"

#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"
#include "platform/linux/fd_io_linux.hpp"
#include "platform/linux/temp_name_linux.hpp"
#include "platform/linux/unique_fd.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv::platform::linux_detail {

SnapshotKey::SnapshotKey(SnapshotKey&& other) noexcept : bytes(other.bytes)
{
    sodium_memzero(other.bytes.data(), other.bytes.size());
}

SnapshotKey::~SnapshotKey()
{
    sodium_memzero(bytes.data(), bytes.size());
}

namespace {

bool private_to_user(const struct stat& info)
{
    return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

struct KeyRead {
    std::optional<SnapshotKey> key;
    bool missing { false };
};

KeyRead read_key(int folder_fd)
{
    UniqueFd fd(::openat(folder_fd, KEY_FILE_NAME, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return KeyRead { std::nullopt, errno == ENOENT };
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !private_to_user(info)
        || info.st_size != static_cast<off_t>(KEY_SIZE))
        return {};
    SnapshotKey key;
    if (read_full(fd.get(), key.bytes.data(), key.bytes.size()) != static_cast<ssize_t>(KEY_SIZE))
        return {};
    return KeyRead { std::move(key), false };
}

// Writes a complete new key under a temporary name, then links it in as the
// key file. link() fails when the key file exists, so of two processes that
// start at once exactly one key wins, and nobody ever reads a half-written
// key. The key and the folder entry are on disk before the key is used.
std::optional<SnapshotKey> create_key(int folder_fd)
{
    std::string temp = random_temp_name(std::string(".") + KEY_FILE_NAME);
    if (temp.empty())
        return std::nullopt;
    UniqueFd fd(::openat(folder_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return std::nullopt;

    SnapshotKey key;
    crypto_aead_xchacha20poly1305_ietf_keygen(key.bytes.data());
    bool written = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), key.bytes) && ::fsync(fd.get()) == 0
        && fd.release_and_close() == 0;
    int linked = written ? ::linkat(folder_fd, temp.c_str(), folder_fd, KEY_FILE_NAME, 0) : -1;
    int link_error = errno;
    ::unlinkat(folder_fd, temp.c_str(), 0);

    if (linked != 0)
        return written && link_error == EEXIST ? read_key(folder_fd).key : std::nullopt;
    if (::fsync(folder_fd) != 0)
        return std::nullopt;
    return key;
}

// Makes the key folder (0700) when it is missing and flushes its parent so
// that the folder entry is on disk before a key inside it is used.
bool ensure_key_folder(const NativePath& data_home, const NativePath& folder)
{
    if (!create_dir_all(data_home))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0)
        return errno == EEXIST;
    UniqueFd parent(::open(data_home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return ::chmod(folder.c_str(), 0700) == 0 && parent.valid() && ::fsync(parent.get()) == 0;
}

} // namespace

std::optional<NativePath> key_folder_path()
{
    auto data_home = roaming_app_data_dir();
    if (!data_home)
        return std::nullopt;
    return join_path(*data_home, KEY_FOLDER_NAME);
}

std::optional<SnapshotKey> load_snapshot_key(KeyAccess access)
{
    auto data_home = roaming_app_data_dir();
    if (!data_home)
        return std::nullopt;
    NativePath folder = join_path(*data_home, KEY_FOLDER_NAME);
    if (access == KeyAccess::CreateWhenMissing && !ensure_key_folder(*data_home, folder))
        return std::nullopt;

    UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder_fd.valid())
        return std::nullopt;
    struct stat info {};
    if (::fstat(folder_fd.get(), &info) != 0 || !private_to_user(info))
        return std::nullopt;

    KeyRead existing = read_key(folder_fd.get());
    if (existing.key || !existing.missing || access != KeyAccess::CreateWhenMissing)
        return std::move(existing.key);
    return create_key(folder_fd.get());
}

} // namespace orv::platform::linux_detail
