#include "bench/store/bench_data.hpp"
#include "src/store/base64.hpp"
#include "src/store/store_commands.hpp"

#include <benchmark/benchmark.h>

namespace orv::bench {
namespace {

// A whole save_shop_db over an earlier snapshot of the same size: decoding,
// protecting, the checks around the old file, the write and its flushes.
// Bytes processed: the snapshot's plain bytes.
void BM_SaveShopDb(benchmark::State& state)
{
    const std::string text = store::encode_base64(random_bytes(static_cast<std::size_t>(state.range(0))));
    warm_up([&] { return store::save_shop_db("bench-org", text); });
    for (auto _ : state) {
        auto answer = store::save_shop_db("bench-org", text);
        if (!answer) {
            state.SkipWithError(answer.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(answer->data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveShopDb)->Arg(SMALL)->Arg(LARGE)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orv::bench
