#pragma once

#include "src/context.hpp"

#include <gtest/gtest.h>

namespace orv::test {

// The application's manifest, built once for the whole test program.
inline const app::AppManifest& manifest()
{
    static const app::AppManifest built = build_context(embedded_asset_table());
    return built;
}

inline const acl::RuntimeAuthority& authority() { return manifest().runtime_authority; }

// Tests of the program's own tables.
class BuiltManifest : public testing::Test { };

} // namespace orv::test
