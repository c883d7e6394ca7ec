#pragma once

#include "src/context.hpp"

namespace orv::test {

// The application's manifest, built once for the whole test program.
inline const AppManifest& manifest()
{
    static const AppManifest built = build_context(embedded_asset_table());
    return built;
}

inline const acl::RuntimeAuthority& authority() { return manifest().runtime_authority; }

} // namespace orv::test
