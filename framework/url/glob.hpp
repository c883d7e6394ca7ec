#pragma once

// Contract of the label glob patterns. The URL area owns this header.

#include "base/result.hpp"

#include <string_view>

namespace orv::url {

class GlobPattern {
public:
    // Case-sensitive: '*', '?', '[...]', '[!...]', '**'.
    [[nodiscard]] bool matches(std::string_view label) const;
};

Result<GlobPattern> new_glob_pattern(std::string_view text);

} // namespace orv::url
