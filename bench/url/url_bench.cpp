// Compiling a remote-origin pattern as the access check does, and matching
// an origin against it. Start-up compiles about two hundred of these.

#include "framework/acl/resolved.hpp"
#include "framework/url_pattern/url_pattern.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace {

using namespace orv::url;

// The pattern exactly as the access check compiles it.
orv::Result<UrlPattern> compile_origin_pattern(std::string_view text)
{
    auto remote = orv::acl::parse_url_pattern(text);
    if (!remote)
        return orv::make_error(remote.error());
    return remote->pattern();
}

UrlPattern shop_pattern()
{
    auto pattern = compile_origin_pattern("http://127.0.0.1:*");
    if (!pattern) {
        std::cerr << pattern.error() << "\n";
        std::abort();
    }
    return std::move(*pattern);
}

void BM_CompileShopPattern(benchmark::State& state)
{
    for (auto _ : state) {
        auto pattern = compile_origin_pattern("http://127.0.0.1:*");
        benchmark::DoNotOptimize(pattern);
    }
}
BENCHMARK(BM_CompileShopPattern);

void BM_MatchOrigin(benchmark::State& state)
{
    const UrlPattern pattern = shop_pattern();
    bool matched = false;
    for (auto _ : state) {
        matched = pattern.test("http://127.0.0.1:3000");
        benchmark::DoNotOptimize(matched);
    }
    if (!matched)
        state.SkipWithError("the origin did not match");
}
BENCHMARK(BM_MatchOrigin);

// The same match on an already parsed URL, to show the share of parsing.
void BM_MatchParsedOrigin(benchmark::State& state)
{
    const UrlPattern pattern = shop_pattern();
    const Url url = *parse_url("http://127.0.0.1:3000");
    for (auto _ : state) {
        bool matched = pattern.test(url);
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_MatchParsedOrigin);

void BM_ParseOrigin(benchmark::State& state)
{
    for (auto _ : state) {
        auto url = parse_url("http://127.0.0.1:3000");
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_ParseOrigin);

} // namespace

BENCHMARK_MAIN();
