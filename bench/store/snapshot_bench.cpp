#include "bench/store/bench_data.hpp"
#include "src/store/snapshot_file.hpp"

#include <benchmark/benchmark.h>

namespace orv::bench {
namespace {

// Bytes processed: the snapshot's plain bytes.
void BM_ProtectSnapshot(benchmark::State& state)
{
    Bytes plain = random_bytes(static_cast<std::size_t>(state.range(0)));
    warm_up([&] { return store::protect_snapshot(plain); });
    for (auto _ : state) {
        auto file = store::protect_snapshot(plain);
        if (!file) {
            state.SkipWithError("protect_snapshot failed");
            break;
        }
        benchmark::DoNotOptimize(file->data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProtectSnapshot)->Arg(LARGE)->Unit(benchmark::kMillisecond);

void BM_UnprotectSnapshot(benchmark::State& state)
{
    auto file = store::protect_snapshot(random_bytes(static_cast<std::size_t>(state.range(0))));
    if (!file) {
        state.SkipWithError("protect_snapshot failed");
        return;
    }
    warm_up([&] { return store::unprotect_snapshot(*file); });
    for (auto _ : state) {
        auto plain = store::unprotect_snapshot(*file);
        if (!plain) {
            state.SkipWithError("unprotect_snapshot failed");
            break;
        }
        benchmark::DoNotOptimize(plain->data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnprotectSnapshot)->Arg(LARGE)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orv::bench
