#include "platform/heap.hpp"

#include <malloc.h>

namespace orv::platform {

void keep_freed_memory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

} // namespace orv::platform
