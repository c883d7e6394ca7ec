#include "platform/linux/key_file_linux.hpp"

#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"
#include "platform/linux/fd_io_linux.hpp"
#include "platform/linux/locked_temp_linux.hpp"
#include "platform/linux/retry_linux.hpp"
#include "platform/linux/unique_fd.hpp"
#include "platform/linux/warn_once_linux.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace orv::platform::linux_detail {

SnapshotKey::SnapshotKey(SnapshotKey&& other) noexcept : bytes(other.bytes)
{
    sodium_memzero(other.bytes.data(), other.bytes.size());
}

SnapshotKey::~SnapshotKey()
{
    sodium_memzero(bytes.data(), bytes.size());
}

KeyId SnapshotKey::id() const
{
    static constexpr char CONTEXT[] = "Orvinel snapshot key identifier";
    KeyId id {};
    crypto_generichash(id.data(), id.size(), reinterpret_cast<const unsigned char*>(CONTEXT), sizeof CONTEXT - 1,
        bytes.data(), bytes.size());
    return id;
}

std::string key_id_text(const KeyId& id)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : id) {
        text += HEX[byte >> 4];
        text += HEX[byte & 0xF];
    }
    return text;
}

namespace {

// The temporary names of key creation: this release's and the first one's.
constexpr char KEY_TEMP_STEM[] = ".key";
constexpr char FIRST_RELEASE_KEY_TEMP_STEM[] = ".snapshot.key";

std::string id_file_name(const KeyId& id)
{
    return key_id_text(id) + ".key";
}

std::string mode_text(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Empty when the entry is the user's own and no one else may use it.
std::string privacy_fault(const struct stat& info, mode_t wanted)
{
    if (info.st_uid != ::geteuid())
        return "is owned by user " + std::to_string(info.st_uid) + ", not by user " + std::to_string(::geteuid());
    if ((info.st_mode & 077) != 0)
        return "has mode " + mode_text(info.st_mode) + "; it must be " + mode_text(wanted);
    return {};
}

struct KeyFolder {
    UniqueFd fd;
    std::string path;
};

// A failure of the system (not a refusal, not a missing entry): its errno.
int system_failure(int error)
{
    return error == ENOENT || error == ELOOP || error == ENOTDIR ? 0 : error;
}

std::optional<KeyFolder> open_key_folder(const NativePath& folder, bool quiet_when_missing, int* failure = nullptr)
{
    KeyFolder opened { UniqueFd(retry_interrupted(
                           [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); })),
        folder.native() };
    if (!opened.fd.valid()) {
        if (failure)
            *failure = system_failure(errno);
        if (errno != ENOENT || !quiet_when_missing)
            warn_once(with_errno("Snapshot key folder " + opened.path + " cannot be opened"));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(opened.fd.get(), &info) != 0) {
        if (failure)
            *failure = errno;
        warn_once(with_errno("Snapshot key folder " + opened.path + " cannot be examined"));
        return std::nullopt;
    }
    if (auto fault = privacy_fault(info, 0700); !fault.empty()) {
        warn_once("Snapshot key folder " + opened.path + " " + fault);
        return std::nullopt;
    }
    return opened;
}

struct KeyRead {
    std::optional<SnapshotKey> key;
    bool missing { false };
    // The errno of a failed system call; 0 for a key that is missing or
    // refused for what it is.
    int failure { 0 };
};

// O_NONBLOCK: a FIFO in the key's place must not hold the shell.
KeyRead read_key(const KeyFolder& folder, const std::string& name, bool quiet_when_missing)
{
    const std::string path = folder.path + "/" + name;
    UniqueFd fd(retry_interrupted(
        [&] { return ::openat(folder.fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
    if (!fd.valid()) {
        int error = errno;
        bool missing = error == ENOENT;
        if (!missing || !quiet_when_missing)
            warn_once(with_errno("Snapshot key file " + path + " cannot be opened"));
        return KeyRead { std::nullopt, missing, system_failure(error) };
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        warn_once(with_errno("Snapshot key file " + path + " cannot be examined"));
        return KeyRead { std::nullopt, false, errno };
    }
    if (!S_ISREG(info.st_mode)) {
        warn_once("Snapshot key file " + path + " is not a regular file");
        return {};
    }
    if (auto fault = privacy_fault(info, 0600); !fault.empty()) {
        warn_once("Snapshot key file " + path + " " + fault);
        return {};
    }
    if (info.st_size != static_cast<off_t>(KEY_SIZE)) {
        warn_once("Snapshot key file " + path + " holds " + std::to_string(info.st_size) + " bytes, not "
            + std::to_string(KEY_SIZE));
        return {};
    }
    SnapshotKey key;
    if (ssize_t got = read_full(fd.get(), key.bytes.data(), key.bytes.size()); got != static_cast<ssize_t>(KEY_SIZE)) {
        int error = got < 0 ? errno : EIO;
        warn_once(with_errno("Snapshot key file " + path + " cannot be read"));
        return KeyRead { std::nullopt, false, error };
    }
    return KeyRead { std::move(key), false };
}

bool flush(const KeyFolder& folder)
{
    if (retry_interrupted([&] { return ::fsync(folder.fd.get()); }) == 0)
        return true;
    warn_once(with_errno("Snapshot key folder " + folder.path + " cannot be flushed"));
    return false;
}

// Writes the key under a temporary name (locked, so that a later creation
// removes it if this one is killed), flushes it and links it in as `name`.
// link() fails when `name` exists, so nobody ever reads a half-written key
// and of two processes that link at once exactly one wins. 0, or the errno.
int write_key_file(const KeyFolder& folder, const SnapshotKey& key, const char* name)
{
    LockedTemp temp;
    if (!create_locked_temp(folder.fd.get(), KEY_TEMP_STEM, 0600, temp))
        return errno;
    bool written = retry_interrupted([&] { return ::fchmod(temp.fd.get(), 0600); }) == 0 && write_all(temp.fd.get(), key.bytes)
        && retry_interrupted([&] { return ::fsync(temp.fd.get()); }) == 0;
    int error = errno;
    if (written)
        error = retry_interrupted([&] { return ::linkat(folder.fd.get(), temp.name.c_str(), folder.fd.get(), name, 0); }) == 0
            ? 0
            : errno;
    ::unlinkat(folder.fd.get(), temp.name.c_str(), 0);
    return error;
}

// A new key becomes the current key, then gets a file of its own under its
// identifier. The two are separate files, not links of one: restoring a
// backup's current.key in place must not change the key under any other
// name. Both are on disk before the key is used.
std::optional<SnapshotKey> create_key(const KeyFolder& folder)
{
    SnapshotKey key;
    crypto_aead_xchacha20poly1305_ietf_keygen(key.bytes.data());
    if (int error = write_key_file(folder, key, CURRENT_KEY_FILE_NAME); error != 0) {
        if (error == EEXIST) // another process made one first
            return std::move(read_key(folder, CURRENT_KEY_FILE_NAME, false).key);
        errno = error;
        warn_once(with_errno("A snapshot key cannot be made in " + folder.path));
        return std::nullopt;
    }
    // Without its second file the key is still found as the current key,
    // which gets that file back when a snapshot of it is opened.
    if (int error = write_key_file(folder, key, id_file_name(key.id()).c_str()); error != 0) {
        errno = error;
        warn_once(with_errno("A snapshot key cannot be filed under its identifier in " + folder.path));
    }
    if (!flush(folder))
        return std::nullopt;
    return key;
}

// Makes the key folder (0700) when it is missing and flushes its parent so
// that the folder entry is on disk before a key inside it is used.
bool ensure_key_folder(const NativePath& data_home, const NativePath& folder)
{
    if (auto made = create_dir_all(data_home); !made) {
        warn_once("Data folder " + data_home.native() + " cannot be made: " + io_error_to_text(made.error()));
        return false;
    }
    if (retry_interrupted([&] { return ::mkdir(folder.c_str(), 0700); }) != 0) {
        if (errno == EEXIST)
            return true;
        warn_once(with_errno("Snapshot key folder " + folder.native() + " cannot be made"));
        return false;
    }
    UniqueFd parent(retry_interrupted([&] { return ::open(data_home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (retry_interrupted([&] { return ::chmod(folder.c_str(), 0700); }) == 0 && parent.valid()
        && retry_interrupted([&] { return ::fsync(parent.get()); }) == 0)
        return true;
    warn_once(with_errno("Snapshot key folder " + folder.native() + " cannot be set up"));
    return false;
}

} // namespace

std::optional<NativePath> key_folder_path()
{
    auto data_home = roaming_app_data_dir();
    if (!data_home)
        return std::nullopt;
    return join_path(*data_home, KEY_FOLDER_NAME);
}

std::optional<SnapshotKey> current_key_or_new()
{
    auto data_home = roaming_app_data_dir();
    if (!data_home)
        return std::nullopt;
    NativePath folder_path = join_path(*data_home, KEY_FOLDER_NAME);
    if (!ensure_key_folder(*data_home, folder_path))
        return std::nullopt;
    auto folder = open_key_folder(folder_path, false);
    if (!folder)
        return std::nullopt;
    // A key creation that was killed leaves its temporary file, a copy of a
    // key; this small folder is tidied before every use.
    remove_abandoned_temps(folder->fd.get(), { KEY_TEMP_STEM, FIRST_RELEASE_KEY_TEMP_STEM });

    // A current key that is there but unusable is reported, never replaced:
    // a new key would leave every snapshot of the old one behind.
    for (const char* name : { CURRENT_KEY_FILE_NAME, FIRST_RELEASE_KEY_FILE_NAME }) {
        KeyRead existing = read_key(*folder, name, true);
        if (existing.key || !existing.missing)
            return std::move(existing.key);
    }
    return create_key(*folder);
}

KeptKeyLookup look_up_kept_key(const KeyId& id, bool quiet)
{
    auto folder_path = key_folder_path();
    if (!folder_path)
        return {};
    KeptKeyLookup lookup;
    auto folder = open_key_folder(*folder_path, quiet, &lookup.failure);
    if (!folder)
        return lookup;

    KeyRead by_id = read_key(*folder, id_file_name(id), true);
    if (by_id.key && by_id.key->id() == id)
        return KeptKeyLookup { std::move(by_id.key), 0 };
    lookup.failure = by_id.failure;
    // The first release's key, and a current key whose second file was lost
    // to a crash (it gets that file back).
    for (const char* name : { FIRST_RELEASE_KEY_FILE_NAME, CURRENT_KEY_FILE_NAME }) {
        KeyRead other = read_key(*folder, name, true);
        if (other.key && other.key->id() == id) {
            if (name == std::string_view(CURRENT_KEY_FILE_NAME)
                && write_key_file(*folder, *other.key, id_file_name(id).c_str()) == 0)
                flush(*folder);
            return KeptKeyLookup { std::move(other.key), 0 };
        }
        if (lookup.failure == 0)
            lookup.failure = other.failure;
    }
    // A key file of that identifier that was refused has said why already.
    if (!quiet && lookup.failure == 0 && by_id.missing)
        warn_once("No key in " + folder->path + " has the identifier " + key_id_text(id) + " that the snapshot was made with");
    return lookup;
}

std::optional<SnapshotKey> kept_key(const KeyId& id)
{
    return std::move(look_up_kept_key(id, false).key);
}

} // namespace orv::platform::linux_detail
