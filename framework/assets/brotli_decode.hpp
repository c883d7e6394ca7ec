#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <span>

namespace orv::assets {

// Decompresses a complete Brotli stream (RFC 7932).
Result<Bytes> brotli_decompress(std::span<const std::uint8_t> compressed);

} // namespace orv::assets
