#include "platform/data_protection.hpp"

#include "tests/platform/temp_home.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::platform {
namespace {

namespace fs = std::filesystem;

const Bytes PLAIN { 's', 'h', 'o', 'p' };
const Bytes NO_PREFIX {};

unsigned mode_of(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The key identifier that a blob names, in the hex of the key file names.
std::string key_id_hex(const Bytes& file, std::size_t prefix_size)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = prefix_size + 1; i < prefix_size + 17; ++i) {
        text += HEX[file[i] >> 4];
        text += HEX[file[i] & 0xF];
    }
    return text;
}

class DataProtection : public testing::TempHome { };

TEST_F(DataProtection, ProtectMakesAPrivateKeyOutsideTheStore)
{
    auto blob = protect_for_current_user(Bytes { 'P', 'X' }, PLAIN);
    ASSERT_TRUE(blob);
    EXPECT_EQ((*blob)[0], 'P');
    EXPECT_EQ((*blob)[1], 'X');
    EXPECT_EQ(mode_of(key_folder()), 0700u);
    EXPECT_EQ(mode_of(current_key_file()), 0600u);
    EXPECT_EQ(fs::file_size(current_key_file()), 32u);
    EXPECT_FALSE(fs::exists(store_root()));
    // The current key and the same key under its identifier, which the blob
    // names; no temporary file stays behind.
    const std::string id_file = key_id_hex(*blob, 2) + ".key";
    std::vector<std::string> expected { "current.key", id_file };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(key_folder_entries(), expected);
    EXPECT_EQ(read_bytes(key_folder() / id_file), read_bytes(current_key_file()));
    // Two files, not two links of one: a backup restored in place over one
    // of them leaves the other as it was.
    EXPECT_FALSE(fs::equivalent(key_folder() / id_file, current_key_file()));

    auto plain = unprotect_for_current_user(std::span(*blob).subspan(2));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, PLAIN);
}

TEST_F(DataProtection, UnprotectNeverMakesAKey)
{
    auto blob = protect_for_current_user(NO_PREFIX, PLAIN);
    ASSERT_TRUE(blob);
    fs::remove_all(key_folder());
    EXPECT_FALSE(unprotect_for_current_user(*blob));
    EXPECT_FALSE(fs::exists(key_folder()));
    // The next protect makes a new key, and the old blob stays unreadable.
    ASSERT_TRUE(protect_for_current_user(NO_PREFIX, PLAIN));
    EXPECT_FALSE(unprotect_for_current_user(*blob));
}

// A key that others could read or swap is never used, for either direction,
// and is never replaced by a new one.
TEST_F(DataProtection, RefusesAKeyThatIsNotPrivate)
{
    auto blob = protect_for_current_user(NO_PREFIX, PLAIN);
    ASSERT_TRUE(blob);
    // One key file, so that spoiling it leaves no other name for the key.
    turn_into_first_release_key_folder();
    const fs::path key_file = first_release_key_file();
    const std::string key = read_bytes(key_file);

    struct Case {
        const char* name;
        void (*spoil)(const fs::path& folder, const fs::path& file);
    };
    const Case cases[] = {
        { "folder readable by the group", [](const fs::path& folder, const fs::path&) { ::chmod(folder.c_str(), 0750); } },
        { "file readable by others", [](const fs::path&, const fs::path& file) { ::chmod(file.c_str(), 0604); } },
        { "file too short", [](const fs::path&, const fs::path& file) { fs::resize_file(file, 31); } },
        { "file is a link", [](const fs::path& folder, const fs::path& file) {
             fs::rename(file, folder / "real.key");
             fs::create_symlink(folder / "real.key", file);
         } },
        { "folder is a link", [](const fs::path& folder, const fs::path&) {
             fs::rename(folder, folder.string() + "-real");
             fs::create_symlink(folder.string() + "-real", folder);
         } },
    };
    for (const auto& c : cases) {
        c.spoil(key_folder(), key_file);
        EXPECT_FALSE(unprotect_for_current_user(*blob)) << c.name;
        EXPECT_FALSE(protect_for_current_user(NO_PREFIX, PLAIN)) << c.name;

        fs::remove_all(key_folder());
        fs::remove_all(key_folder().string() + "-real");
        fs::create_directory(key_folder());
        fs::permissions(key_folder(), fs::perms::owner_all);
        write_bytes(key_file, key);
        fs::permissions(key_file, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(unprotect_for_current_user(*blob)) << c.name;
    }
}

TEST_F(DataProtection, RefusesAKeyOfAnotherOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the key file away";
    auto blob = protect_for_current_user(NO_PREFIX, PLAIN);
    ASSERT_TRUE(blob);
    for (const auto& name : key_folder_entries())
        ASSERT_EQ(::chown((key_folder() / name).c_str(), 65534, 65534), 0);
    EXPECT_FALSE(unprotect_for_current_user(*blob));
    for (const auto& name : key_folder_entries())
        ASSERT_EQ(::chown((key_folder() / name).c_str(), 0, 0), 0);
    ASSERT_TRUE(unprotect_for_current_user(*blob));
    ASSERT_EQ(::chown(key_folder().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(unprotect_for_current_user(*blob));
}

// Processes that protect their first snapshot at the same moment all end up
// with the one key that won.
TEST_F(DataProtection, ConcurrentFirstProtectsShareOneKey)
{
    constexpr int WRITERS = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < WRITERS; ++i) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto blob = protect_for_current_user(NO_PREFIX, PLAIN);
            if (!blob)
                ::_exit(1);
            write_bytes(root() / ("blob" + std::to_string(i)), std::string(blob->begin(), blob->end()));
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < WRITERS; ++i) {
        std::string blob = read_bytes(root() / ("blob" + std::to_string(i)));
        auto plain = unprotect_for_current_user(Bytes(blob.begin(), blob.end()));
        ASSERT_TRUE(plain) << i;
        EXPECT_EQ(*plain, PLAIN);
    }
    EXPECT_EQ(key_folder_entries().size(), 2u);
}

} // namespace
} // namespace orv::platform
