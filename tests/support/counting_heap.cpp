// Global allocation functions that count the bytes live while counting is
// on. An executable that links this file has them in place of the library's.
#include "tests/support/counting_heap.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace orv::testing {

bool g_counting = false;
std::size_t g_live = 0;
std::size_t g_peak = 0;

} // namespace orv::testing

using orv::testing::g_counting;
using orv::testing::g_live;
using orv::testing::g_peak;

namespace {

// Only allocations made while counting are counted, and only their frees
// are subtracted: memory that existed before (the payload the command was
// handed) can neither raise nor lower the figure.
struct alignas(16) BlockHeader {
    std::size_t size;
    bool counted;
};
static_assert(sizeof(BlockHeader) == 16);

void* allocate(std::size_t size)
{
    void* raw = std::malloc(sizeof(BlockHeader) + size);
    if (!raw)
        throw std::bad_alloc();
    auto* header = static_cast<BlockHeader*>(raw);
    header->size = size;
    header->counted = g_counting;
    if (g_counting) {
        g_live += size;
        g_peak = std::max(g_peak, g_live);
    }
    return header + 1;
}

void release(void* block) noexcept
{
    if (!block)
        return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    if (header->counted)
        g_live -= header->size;
    std::free(header);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
