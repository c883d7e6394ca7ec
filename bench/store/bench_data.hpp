#pragma once

#include "base/result.hpp"

#include <cstring>
#include <random>

namespace orv::bench {

inline constexpr std::int64_t SMALL = 64 << 10;
inline constexpr std::int64_t LARGE = 64 << 20;

// Incompressible bytes, as a real snapshot's protected form would be.
inline Bytes random_bytes(std::size_t size)
{
    Bytes bytes(size);
    std::mt19937_64 random(size);
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

} // namespace orv::bench
