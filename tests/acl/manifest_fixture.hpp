#pragma once

#include "src/context.hpp"

#include "orv_generated/app_config.hpp"

#include <gtest/gtest.h>

namespace orv::test {

// The application's manifest, built once for the whole test program.
inline const AppManifest& manifest()
{
    static const AppManifest built = build_context(embedded_asset_table());
    return built;
}

inline const acl::RuntimeAuthority& authority() { return manifest().runtime_authority; }

// Tests of the program's own tables; a test build whose manifest is made to
// fail has none to test.
class BuiltManifest : public testing::Test {
protected:
    void SetUp() override
    {
        if (generated::TEST_BROKEN_MANIFEST)
            GTEST_SKIP() << "built with ORV_TEST_BROKEN_MANIFEST";
    }
};

} // namespace orv::test
