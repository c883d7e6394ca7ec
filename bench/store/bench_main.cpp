#include "platform/heap.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    // Every call under test returns a fresh buffer of up to 85 MiB. By
    // default glibc maps each one anew and unmaps it on free, so each
    // iteration would also measure first-touch page faults, which cost about
    // 230 ms per 64 MiB in this virtual machine, more than the work itself.
    // Keep freed memory in the heap so that the codecs are measured, as
    // memcpy is, on memory that is already mapped.
    orv::platform::keep_freed_memory();

    // The snapshot benchmarks protect for the current user, which keeps a
    // key in the user's data home: give them a data home of their own.
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}
