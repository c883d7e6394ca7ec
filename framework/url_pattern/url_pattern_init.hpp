#pragma once

// "process a URLPatternInit" of the URL Pattern Standard.

#include "base/result.hpp"
#include "framework/url_pattern/url_pattern.hpp"

namespace orv::url::detail {

enum class InitType : unsigned char { Pattern, Url };

// For InitType::Url every component starts as the empty string; for
// InitType::Pattern as absent.
Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type);

} // namespace orv::url::detail
