#include "framework/assets/origin.hpp"
#include "framework/ipc/navigation_gate.hpp"
#include "src/context.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv::ipc {
namespace {

TEST(DocumentOrigin, NamesTheOwnOriginAndTupleOriginsOnly)
{
    const std::string own = assets::own_origin(generated_config().scheme);
    struct Case {
        const char* url;
        const char* origin; // nullptr: none
    };
    const Case cases[] {
        { "orvinel://localhost/", "orvinel://localhost" },
        { "orvinel://localhost/index.html?x#y", "orvinel://localhost" },
        { "orvinel://localhost:8080/", nullptr },
        { "orvinel://other/", nullptr },
        { "orvinel://user@localhost/", nullptr },
        { "http://127.0.0.1:3000/shop?x", "http://127.0.0.1:3000" },
        { "http://127.0.0.1:80/", "http://127.0.0.1" },
        { "HTTP://LOCALHOST:4000", "http://localhost:4000" },
        { "blob:http://127.0.0.1:3000/0b7e", "http://127.0.0.1:3000" },
        { "about:blank", nullptr },
        { "data:text/html,<p>x", nullptr },
        { "file:///etc/passwd", nullptr },
        { "javascript:alert(1)", nullptr },
        { "not a url", nullptr },
    };
    for (const auto& c : cases) {
        auto origin = document_origin(c.url, own);
        EXPECT_EQ(origin.value_or("<none>"), c.origin ? c.origin : "<none>") << c.url;
    }
}

TEST(TopLevel, OnlyTheOwnOriginAndOriginsTheTablesGrant)
{
    app::AppManifest manifest = build_context(embedded_asset_table());
    const std::string own = assets::own_origin(generated_config().scheme);
    struct Case {
        const char* url;
        const char* window;
        bool allowed;
    };
    const Case cases[] {
        { "orvinel://localhost/", "main", true },
        { "http://127.0.0.1:3000/", "main", true },
        { "http://127.0.0.1:4000/landed.html", "main", true },
        { "http://127.0.0.1/", "main", true },
        { "http://localhost:5173/app", "main", true },
        { "http://127.1:3000/", "main", true }, // the same host, spelt as the URL Standard allows
        { "http://127.0.0.2:3001/foreign.html", "main", false },
        { "https://127.0.0.1:3000/", "main", false },
        { "http://[::1]:3000/", "main", false },
        { "http://127.0.0.1.example.com/", "main", false },
        { "http://evil.example/", "main", false },
        { "about:blank", "main", false },
        { "data:text/html,x", "main", false },
        { "file:///home/", "main", false },
        { "orvinel://localhost:1/", "main", false },
        // The tables grant nothing to another window, so it may show only
        // the application's own pages.
        { "http://127.0.0.1:3000/", "other", false },
        { "orvinel://localhost/", "other", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(may_be_top_level(manifest.runtime_authority, own, c.window, c.url), c.allowed)
            << c.url << " in " << c.window;
}

} // namespace
} // namespace orv::ipc
