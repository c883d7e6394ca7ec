// build_context against tables whose development URL does not parse.

#include "src/context.hpp"

#include "orv_generated/app_config.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BrokenContext, FailsWithTheParsersDescription)
{
    ASSERT_TRUE(orv::generated::TEST_BROKEN_MANIFEST);
    auto expected = orv::url::parse_url(orv::generated::DEV_URL);
    ASSERT_FALSE(expected);
    try {
        orv::build_context(orv::embedded_asset_table());
        FAIL() << "the manifest was built";
    } catch (const orv::ContextError& error) {
        EXPECT_EQ(std::string(error.what()), expected.error());
    }
}

} // namespace
