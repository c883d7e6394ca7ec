// Start-up over a configuration whose manifest cannot be built: the process
// ends before any window exists, with the construction thread's panic
// report, start-up's own line and exit code 101.

#include "framework/url/url.hpp"
#include "src/context.hpp"
#include "src/lib.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text as a POSIX extended regular expression that matches only itself.
std::string literally(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

TEST(StartUpDeathTest, AManifestThatCannotBeBuiltEndsStartUpWith101)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    orv::app::ConfigTables broken = orv::generated_config();
    broken.dev_url = "http://127.0.0.1:99999/";
    auto description = orv::url::parse_url(broken.dev_url);
    ASSERT_FALSE(description);

    std::string report = literally("thread 'app-context-gen' panicked at src/lib.cpp:") + "[0-9]+:[0-9]+:\n"
        + literally("unexpected error result while building the manifest: " + description.error() + "\n"
            + "the generated application context creation panicked\n")
        + "$";
    EXPECT_EXIT(orv::run_with(broken), testing::ExitedWithCode(101), report);
}

} // namespace
