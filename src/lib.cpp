#include "src/lib.hpp"

#include "framework/app/app.hpp"
#include "framework/host/panic.hpp"
#include "framework/host/thread.hpp"
#include "src/context.hpp"
#include "src/store/dispatch_command.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <source_location>

namespace orv {
namespace {

// The thread that creates the generated application context; the name fits
// the system's 15-byte limit.
constexpr const char* CONTEXT_THREAD_NAME = "app-context-gen";
// Building the manifest needs a very large stack frame.
constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

app::AppManifest build_manifest(const app::ConfigTables& config, assets::EmbeddedAssetTable assets,
    std::source_location where)
{
    try {
        return build_context(config, assets);
    } catch (const ContextError& error) {
        rt::panic(std::string("unexpected error result while building the manifest: ") + error.what(), where);
    }
}

} // namespace

void shell_main()
{
    run();
}

void run()
{
    run_with(generated_config());
}

void run_with(const app::ConfigTables& config)
{
    auto builder = app::AppBuilder::default_builder();
    builder.invoke_handler(store::dispatch_command);

    assets::EmbeddedAssetTable assets = embedded_asset_table();

    std::optional<app::AppManifest> manifest;
    auto constructor = rt::spawn_thread(rt::ThreadOptions { CONTEXT_THREAD_NAME, CONTEXT_THREAD_STACK },
        [&manifest, &config, assets] { manifest.emplace(build_manifest(config, assets, std::source_location::current())); });
    if (!constructor)
        rt::panic("unable to create thread with 8MiB stack: " + constructor.error());
    if (constructor->join() == rt::JoinResult::Panicked) {
        std::fputs("the generated application context creation panicked\n", stderr);
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(rt::PANIC_EXIT_CODE);
    }

    auto application = std::move(builder).build(std::move(*manifest));
    if (!application)
        rt::panic("error while running the application: " + application.error());
    std::move(*application).run();
}

} // namespace orv
