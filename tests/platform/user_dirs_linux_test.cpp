#include "platform/user_dirs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace orv::testing {
namespace {

namespace fs = std::filesystem;
using platform::UserDir;
using platform::user_dir;

// GLib reads the folders once per process, so the fake home is made before
// any test runs (see main) and holds for all of them.
fs::path g_root;

fs::path home() { return g_root / "home"; }

std::optional<std::string> text(UserDir which)
{
    auto path = user_dir(which);
    return path ? std::optional<std::string>(path->native()) : std::nullopt;
}

TEST(UserDirs, BaseDirectoriesComeFromTheXdgVariables)
{
    EXPECT_EQ(text(UserDir::Home), home().native());
    EXPECT_EQ(text(UserDir::Config), (g_root / "config").native());
    EXPECT_EQ(text(UserDir::Data), (g_root / "data").native());
    EXPECT_EQ(text(UserDir::LocalData), (g_root / "data").native());
    EXPECT_EQ(text(UserDir::Cache), (g_root / "cache").native());
    EXPECT_EQ(text(UserDir::Font), (g_root / "data" / "fonts").native());
    EXPECT_EQ(text(UserDir::Temp), (g_root / "tmp").native());
}

TEST(UserDirs, UserDirectoriesAreTheOnesSetAndNoOthers)
{
    EXPECT_EQ(text(UserDir::Audio), (home() / "Tunes").native());
    EXPECT_EQ(text(UserDir::Document), (home() / "Papers").native());
    EXPECT_EQ(text(UserDir::Download), "/srv/incoming");
    for (UserDir unset : { UserDir::Picture, UserDir::Public, UserDir::Template, UserDir::Video })
        EXPECT_EQ(text(unset), std::nullopt) << static_cast<int>(unset);
    // Looking did not make them.
    EXPECT_FALSE(fs::exists(home() / "Tunes"));
    EXPECT_FALSE(fs::exists(home() / "Papers"));
}

TEST(UserDirs, TheRuntimeDirectoryIsOnlyAnAbsoluteXdgRuntimeDir)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "/run/user/4242", "/run/user/4242" },
        { "run/user/4242", std::nullopt },
        { "", std::nullopt },
        { nullptr, std::nullopt },
    };
    for (const auto& [value, expected] : cases) {
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(text(UserDir::Runtime), expected) << (value ? value : "(unset)");
    }
}

TEST(UserDirs, TheProgramsFolderIsWhereThisProgramIs)
{
    fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(text(UserDir::Executable), program.parent_path().native());
    EXPECT_EQ(text(UserDir::Resource), program.parent_path().native());
}

} // namespace
} // namespace orv::testing

int main(int argc, char** argv)
{
    using orv::testing::g_root;
    ::testing::InitGoogleTest(&argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-dirs-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    g_root = pattern;
    for (const char* dir : { "home", "config", "data", "cache", "tmp" })
        std::filesystem::create_directory(g_root / dir);
    ::setenv("HOME", (g_root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_root / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (g_root / "cache").c_str(), 1);
    ::setenv("TMPDIR", (g_root / "tmp").c_str(), 1);
    std::ofstream(g_root / "config" / "user-dirs.dirs") << "# written by the test\n"
                                                           "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n"
                                                           "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                           "XDG_DOWNLOAD_DIR=\"/srv/incoming\"\n";
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
    return result;
}
