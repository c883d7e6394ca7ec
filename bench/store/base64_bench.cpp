#include "bench/store/bench_data.hpp"
#include "src/store/base64.hpp"

#include <benchmark/benchmark.h>

#include <cstring>

namespace orv::bench {
namespace {

// The yardstick: copying the same number of bytes.
void BM_Memcpy(benchmark::State& state)
{
    auto size = static_cast<std::size_t>(state.range(0));
    Bytes source = random_bytes(size);
    Bytes target(size);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(SMALL)->Arg(LARGE);

// Bytes processed: the plain bytes read.
void BM_Base64Encode(benchmark::State& state)
{
    Bytes plain = random_bytes(static_cast<std::size_t>(state.range(0)));
    warm_up([&] { return store::encode_base64(plain); });
    for (auto _ : state) {
        std::string text = store::encode_base64(plain);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Encode)->Arg(SMALL)->Arg(LARGE);

// Bytes processed: the text read, which is as long as the memcpy buffer.
void BM_Base64Decode(benchmark::State& state)
{
    auto size = static_cast<std::size_t>(state.range(0));
    std::string text = store::encode_base64(random_bytes(size / 4 * 3));
    warm_up([&] { return store::decode_base64(text); });
    for (auto _ : state) {
        auto bytes = store::decode_base64(text);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Base64Decode)->Arg(SMALL)->Arg(LARGE);

// A line feed after every 76 characters, as MIME writers wrap base64.
void BM_Base64DecodeWithWhitespace(benchmark::State& state)
{
    auto size = static_cast<std::size_t>(state.range(0));
    std::string clean = store::encode_base64(random_bytes(size / 77 * 76 / 4 * 3));
    std::string text;
    text.reserve(size);
    for (std::size_t at = 0; at < clean.size(); at += 76) {
        text.append(clean, at, 76);
        text += '\n';
    }
    warm_up([&] { return store::decode_base64(text); });
    for (auto _ : state) {
        auto bytes = store::decode_base64(text);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Base64DecodeWithWhitespace)->Arg(SMALL)->Arg(LARGE);

} // namespace
} // namespace orv::bench
