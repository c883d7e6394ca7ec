#include "platform/linux/locked_temp_linux.hpp"

#include "platform/linux/retry_linux.hpp"
#include "platform/linux/temp_name_linux.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace orv::platform::linux_detail {

namespace {

constexpr std::string_view TEMP_SUFFIX = ".tmp";
constexpr std::size_t RANDOM_DIGITS = 16;

bool is_lower_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

void remove_if_unheld(int folder_fd, const char* name)
{
    UniqueFd fd(retry_interrupted([&] { return ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // Its maker holds the lock from creation until the file is renamed or
    // removed; getting it means nobody is writing the file.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    ::unlinkat(folder_fd, name, 0);
}

} // namespace

bool is_temp_name_of(std::string_view name, std::string_view stem)
{
    if (name.size() != stem.size() + 1 + RANDOM_DIGITS + TEMP_SUFFIX.size() || !name.starts_with(stem)
        || !name.ends_with(TEMP_SUFFIX) || name[stem.size()] != '.')
        return false;
    for (char c : name.substr(stem.size() + 1, RANDOM_DIGITS)) {
        if (!is_lower_hex(c))
            return false;
    }
    return true;
}

bool create_locked_temp(int folder_fd, std::string_view stem, unsigned mode, LockedTemp& temp)
{
    constexpr int ATTEMPTS = 8;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        std::string name = random_temp_name(std::string(stem));
        if (name.empty())
            return false;
        UniqueFd fd(retry_interrupted(
            [&] { return ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode); }));
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Another saver's tidying may have taken the file between its
        // creation and the lock: it is then no longer in the folder.
        struct stat info {};
        if (retry_interrupted([&] { return ::flock(fd.get(), LOCK_EX); }) != 0 || ::fstat(fd.get(), &info) != 0) {
            int error = errno;
            ::unlinkat(folder_fd, name.c_str(), 0);
            errno = error;
            return false;
        }
        if (info.st_nlink == 0)
            continue;
        temp = LockedTemp { std::move(fd), std::move(name) };
        return true;
    }
    errno = EEXIST;
    return false;
}

void remove_abandoned_temps(int folder_fd, std::initializer_list<std::string_view> stems)
{
    // Read straight from the folder's own descriptor: the read position is
    // of no use to the caller, and a DIR stream would cost four more calls.
    alignas(dirent64) char buffer[8192];
    for (;;) {
        ssize_t got = retry_interrupted([&] { return ::getdents64(folder_fd, buffer, sizeof buffer); });
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            for (std::string_view stem : stems) {
                if (is_temp_name_of(entry->d_name, stem)) {
                    remove_if_unheld(folder_fd, entry->d_name);
                    break;
                }
            }
        }
    }
}

} // namespace orv::platform::linux_detail
