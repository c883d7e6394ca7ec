// Start-up and per-call costs of the manifest: building it, deciding a call,
// serving the start page.

#include "framework/acl/call_check.hpp"
#include "framework/assets/origin.hpp"
#include "framework/assets/serve.hpp"
#include "src/context.hpp"

#include <benchmark/benchmark.h>

namespace {

const orv::app::AppManifest& manifest()
{
    static const orv::app::AppManifest built = orv::build_context(orv::embedded_asset_table());
    return built;
}

void BM_BuildContext(benchmark::State& state)
{
    for (auto _ : state) {
        auto built = orv::build_context(orv::embedded_asset_table());
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildContext)->Unit(benchmark::kMillisecond);

// arg 0: an allowed call from the shop page; arg 1: a refused one.
void BM_CheckCall(benchmark::State& state)
{
    const auto& authority = manifest().runtime_authority;
    bool allowed = state.range(0) == 0;
    orv::acl::CallOrigin origin = orv::acl::RemoteOrigin {
        *orv::url::parse_url(allowed ? "http://127.0.0.1:3000" : "https://127.0.0.1:3000") };
    for (auto _ : state) {
        auto decision = orv::acl::check_call(authority, "load_shop_db", "main", "main", origin);
        if (decision.allowed != allowed)
            state.SkipWithError("unexpected decision");
        benchmark::DoNotOptimize(decision);
    }
}
BENCHMARK(BM_CheckCall)->Arg(0)->Arg(1)->ArgName("refused")->Unit(benchmark::kNanosecond);

void BM_ServeStartPage(benchmark::State& state)
{
    const auto& built = manifest();
    const std::string own_origin = orv::assets::own_origin(built.config.names.scheme);
    for (auto _ : state) {
        auto response = orv::assets::serve_asset_request(built.assets, built.config.app.security.csp, own_origin,
            "orvinel://localhost/index.html");
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_ServeStartPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
