#pragma once

// The counters of tests/support/counting_heap.cpp, which replaces the global
// allocation functions: an executable that links it counts its heap.

#include <cstddef>

namespace orv::testing {

// Only allocations made while counting are counted, and only their frees
// are subtracted: memory that existed before can neither raise nor lower the
// figure.
extern bool g_counting;
extern std::size_t g_live;
extern std::size_t g_peak;

} // namespace orv::testing
