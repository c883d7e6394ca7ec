#include "platform/known_folders.hpp"

#include "tests/windows/running_under_wine.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orv::platform {
namespace {

TEST(KnownFoldersWindows, RoamingFolderOfTheCurrentUser)
{
    auto roaming = roaming_app_data_dir();
    ASSERT_TRUE(roaming.has_value());
    if (testing::running_under_wine()) {
        const char* user = std::getenv("USERNAME");
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(path_to_text_lossy(*roaming), std::string("C:\\users\\") + user + "\\AppData\\Roaming");
    } else {
        EXPECT_TRUE(path_to_text_lossy(*roaming).ends_with("\\AppData\\Roaming"));
    }
}

} // namespace
} // namespace orv::platform
