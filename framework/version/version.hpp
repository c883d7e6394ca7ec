#pragma once

// Version numbers: major.minor.patch with optional pre-release and build
// parts, as semantic versioning defines them.

#include "base/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::version {

struct Version {
    std::uint64_t major { 0 }, minor { 0 }, patch { 0 };
    std::string pre_release; // empty when absent, without the '-'
    std::string build; // empty when absent, without the '+'
};

Result<Version> parse_version(std::string_view text);

} // namespace orv::version
