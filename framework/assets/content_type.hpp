#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orv::assets {

// The MIME type of a served asset: from its content where the content tells,
// otherwise from the path's extension; a path ending in ".svg" is always SVG.
std::string_view content_type(std::string_view path, std::span<const std::uint8_t> content);

} // namespace orv::assets
