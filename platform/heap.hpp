#pragma once

// How the process's heap treats freed memory. Only Linux programs (the
// shell's window host, the benchmarks) set it: there is no Windows
// implementation.

namespace orv::platform {

// Keeps freed memory in the heap, up to 1 GiB, instead of handing large
// blocks back to the system. A large call (a snapshot of tens of MiB) passes
// through several buffers of its size; by default each of them is mapped
// anew and unmapped on free, so every call pays first-touch page faults
// again, about 230 ms per 64 MiB in a virtual machine, more than the work
// done in them. Kept, the next large call reuses the memory.
void keep_freed_memory();

} // namespace orv::platform

namespace orv::platform {

// Hands the freed memory that keep_freed_memory keeps back to the system,
// once the large calls that reuse it are over.
void give_back_freed_memory();

} // namespace orv::platform
