#pragma once

#include "base/result.hpp"

#include <benchmark/benchmark.h>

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

// One untimed call first, so that the heap already holds mapped memory of
// the size the call returns; otherwise a run of one or two iterations (the
// 64 MiB cases) is dominated by first-touch page faults.
template <class Call>
void warm_up(Call call)
{
    auto result = call();
    benchmark::DoNotOptimize(&result);
}

} // namespace orv::bench
