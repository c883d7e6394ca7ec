#include "platform/known_folders.hpp"

#include "tests/platform/temp_home.hpp"

#include <gtest/gtest.h>

namespace orv::platform {
namespace {

class KnownFolders : public testing::TempHome { };

TEST_F(KnownFolders, RoamingFolderFollowsTheXdgRules)
{
    struct Case {
        const char* xdg_data_home; // nullptr: unset
        const char* home;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        { "/data/home", "/users/u", "/data/home" },
        { "/data/home/", "/users/u", "/data/home/" },
        { nullptr, "/users/u", "/users/u/.local/share" },
        { "", "/users/u", "/users/u/.local/share" },
        { "relative", "/users/u/", "/users/u/.local/share" },
        { "", "", std::nullopt },
        { nullptr, nullptr, std::nullopt },
        { "relative", "relative", std::nullopt },
    };
    for (const auto& c : cases) {
        c.xdg_data_home ? ::setenv("XDG_DATA_HOME", c.xdg_data_home, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        auto found = roaming_app_data_dir();
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.xdg_data_home << " " << c.home;
        if (found) {
            EXPECT_EQ(found->native(), *c.expected);
        }
    }
}

TEST_F(KnownFolders, LookupCreatesNothing)
{
    auto found = roaming_app_data_dir();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, data_home());
    EXPECT_FALSE(std::filesystem::exists(data_home()));
}

} // namespace
} // namespace orv::platform
