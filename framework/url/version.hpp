#pragma once

// Contract of the version-number parser. The URL area owns this header.

#include "base/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::url {

struct Version {
    std::uint64_t major { 0 }, minor { 0 }, patch { 0 };
    std::string pre_release; // empty when absent
    std::string build; // empty when absent
};

Result<Version> parse_version(std::string_view text);

} // namespace orv::url
