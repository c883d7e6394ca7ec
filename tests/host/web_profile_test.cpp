// The webview's website data lands in the data home the store uses, also
// where GLib's own lookup would differ (a relative XDG_DATA_HOME, which the
// XDG rules say to ignore, would put it under the working directory).

#include "framework/host/linux/web_profile.hpp"
#include "platform/known_folders.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class WebProfile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orv-profile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_old_cwd = fs::current_path();
        fs::current_path(m_root);
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
            const char* value = std::getenv(name);
            m_saved.push_back({ name, value ? std::optional<std::string>(value) : std::nullopt });
        }
    }
    void TearDown() override
    {
        fs::current_path(m_old_cwd);
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path m_root;
    fs::path m_old_cwd;
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

struct ProfileCase {
    const char* name;
    const char* xdg_data_home; // nullptr: unset; "@" stands for the test's root folder
    const char* xdg_cache_home;
    const char* expected_data; // under the root
    const char* expected_cache;
};

std::string under_root(const fs::path& root, const char* value)
{
    std::string text(value);
    return text.starts_with('@') ? root.string() + text.substr(1) : text;
}

TEST_F(WebProfile, DataAndCacheFollowTheStoresXdgRules)
{
    const ProfileCase cases[] = {
        { "absolute_homes", "@/data", "@/cache", "/data/app/webview", "/cache/app/webview" },
        { "relative_homes", "relative/dir", "relative/cache", "/home/.local/share/app/webview",
            "/home/.cache/app/webview" },
        { "empty_homes", "", "", "/home/.local/share/app/webview", "/home/.cache/app/webview" },
        { "unset", nullptr, nullptr, "/home/.local/share/app/webview", "/home/.cache/app/webview" },
    };
    for (const auto& c : cases) {
        ::setenv("HOME", (m_root / "home").c_str(), 1);
        c.xdg_data_home ? ::setenv("XDG_DATA_HOME", under_root(m_root, c.xdg_data_home).c_str(), 1)
                        : ::unsetenv("XDG_DATA_HOME");
        c.xdg_cache_home ? ::setenv("XDG_CACHE_HOME", under_root(m_root, c.xdg_cache_home).c_str(), 1)
                         : ::unsetenv("XDG_CACHE_HOME");

        auto folders = orv::host::linux_gtk::web_data_folders("app");
        ASSERT_TRUE(folders) << c.name;
        EXPECT_EQ(folders->data, m_root.string() + c.expected_data) << c.name;
        EXPECT_EQ(folders->cache, m_root.string() + c.expected_cache) << c.name;
        auto store_home = orv::platform::roaming_app_data_dir();
        ASSERT_TRUE(store_home) << c.name;
        EXPECT_TRUE(folders->data.starts_with(store_home->string() + "/")) << c.name << ": the store uses " << *store_home;
        EXPECT_TRUE(fs::is_empty(m_root)) << c.name << ": the lookup creates nothing";
    }
}

TEST_F(WebProfile, NoDataHomeWithoutAnAbsoluteHome)
{
    ::unsetenv("HOME");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_FALSE(orv::host::linux_gtk::web_data_folders("app"));
    ::setenv("HOME", "relative", 1);
    EXPECT_FALSE(orv::host::linux_gtk::web_data_folders("app"));
}

TEST_F(WebProfile, CacheBesideTheDataWithoutACacheHome)
{
    ::unsetenv("HOME");
    ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    auto folders = orv::host::linux_gtk::web_data_folders("app");
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->cache, m_root.string() + "/data/app/webview/cache");
}

} // namespace
