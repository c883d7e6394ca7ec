#include "framework/assets/origin.hpp"
#include "framework/ipc/access_gate.hpp"
#include "src/context.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orv::ipc {
namespace {

TEST(CallOrigin, TakesOnlyWhatTheEngineReportsAsAnOrigin)
{
    const std::string own = assets::own_origin(generated_config().scheme);
    struct Case {
        std::optional<std::string> reported;
        const char* expect; // "local", "remote" or "none"
    };
    const Case cases[] {
        { std::nullopt, "none" },
        { "", "none" },
        { "null", "none" },
        { own, "local" },
        { own + "/", "none" },
        { "http://127.0.0.1:3000", "remote" },
        { "http://localhost", "remote" },
        { "http://127.0.0.1:3000/index.html", "none" },
        { "http://user@127.0.0.1:3000", "none" },
        { "not a url", "none" },
    };
    for (const auto& c : cases) {
        auto origin = call_origin_from_reported(c.reported, own);
        std::string got = !origin ? "none" : std::holds_alternative<acl::LocalOrigin>(*origin) ? "local" : "remote";
        EXPECT_EQ(got, c.expect) << c.reported.value_or("<absent>");
    }
}

TEST(AccessCheck, DecidesWithTheManifestsAuthority)
{
    app::AppManifest manifest = build_context(embedded_asset_table());
    const std::string own = assets::own_origin(manifest.config.names.scheme);
    AccessCheck check = make_access_check(manifest.runtime_authority, own);
    struct Case {
        const char* command;
        std::optional<std::string> origin;
        const char* window;
        bool allowed;
    };
    const Case cases[] {
        { "load_shop_db", own, "main", true },
        { "load_shop_db", "http://127.0.0.1:3000", "main", true },
        { "local_data_dir", "http://localhost:8080", "main", true },
        { "load_shop_db", "http://127.0.0.2:3000", "main", false },
        { "load_shop_db", "https://127.0.0.1:3000", "main", false },
        { "load_shop_db", "null", "main", false },
        { "load_shop_db", std::nullopt, "main", false },
        { "load_shop_db", "http://127.0.0.1:3000", "other", false },
        { "Load_shop_db", "http://127.0.0.1:3000", "main", false },
        { "plugin:tray|new", "http://127.0.0.1:3000", "main", true },
        { "plugin:window|close", "http://127.0.0.1:3000", "main", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.command, c.origin, c.window, c.window), c.allowed)
            << c.command << " from " << c.origin.value_or("<absent>") << " in " << c.window;
}

} // namespace
} // namespace orv::ipc
