// What the command bridge decides for calls, against the program's tables.

#include "framework/acl/call_check.hpp"

#include "manifest_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace orv::acl;
using orv::test::authority;

class CallDecision : public orv::test::BuiltManifest { };

CallOrigin remote(std::string_view origin)
{
    auto url = orv::url::parse_url(origin);
    EXPECT_TRUE(url) << origin;
    return RemoteOrigin { std::move(*url) };
}

std::vector<std::string> granted_commands()
{
    std::vector<std::string> names;
    for (const auto& [name, entries] : authority().allowed_commands())
        names.push_back(name);
    return names;
}

const std::vector<std::string_view> ALLOWED_ORIGINS { "http://127.0.0.1:3000", "http://127.0.0.1",
    "http://127.0.0.1:80", "http://127.0.0.1:8080", "http://127.0.0.1:65535", "http://localhost:3000",
    "http://localhost", "http://localhost:1" };

const std::vector<std::string_view> REFUSED_ORIGINS { "https://127.0.0.1:3000", "https://localhost:3000",
    "http://[::1]:3000", "http://127.0.0.2:3000", "http://127.255.255.254:3000", "http://10.0.0.1:3000",
    "http://127.0.0.1.evil.example:3000", "http://localhost.evil.example:3000", "http://evil-localhost:3000",
    "http://127.0.0.10:3000", "ws://127.0.0.1:3000", "http://localhost@evil.example:3000",
    "http://shop.example:3000" };

TEST_F(CallDecision, EveryGrantedCommandFromMainLocallyAndOnLoopbackHttp)
{
    for (const auto& command : granted_commands()) {
        std::size_t grants = command.starts_with("plugin:event|") ? 2 : 1;
        auto local = check_call(authority(), command, "main", "main", LocalOrigin {});
        EXPECT_TRUE(local.allowed) << command;
        EXPECT_EQ(local.granting.size(), grants) << command;
        EXPECT_TRUE(local.error.empty());
        for (auto origin : ALLOWED_ORIGINS) {
            auto decision = check_call(authority(), command, "main", "main", remote(origin));
            EXPECT_TRUE(decision.allowed) << command << " from " << origin;
            EXPECT_EQ(decision.granting.size(), grants) << command << " from " << origin;
        }
    }
}

TEST_F(CallDecision, GrantingEntriesAreTheMatchingOnes)
{
    auto decision = check_call(authority(), "load_shop_db", "main", "main", remote("http://localhost:5173"));
    ASSERT_EQ(decision.granting.size(), 1U);
    const auto* context = std::get_if<RemoteContext>(&decision.granting[0].context);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->url.text(), "http://localhost:*");
    auto listen = check_call(authority(), "plugin:event|listen", "main", "main", LocalOrigin {});
    ASSERT_EQ(listen.granting.size(), 2U);
    EXPECT_TRUE(std::holds_alternative<LocalContext>(listen.granting[1].context));
}

TEST_F(CallDecision, OtherOriginsAreRefusedForEveryCommand)
{
    for (const auto& command : granted_commands())
        for (auto origin : REFUSED_ORIGINS) {
            auto decision = check_call(authority(), command, "main", "main", remote(origin));
            EXPECT_FALSE(decision.allowed) << command << " from " << origin;
            EXPECT_TRUE(decision.granting.empty());
            EXPECT_EQ(decision.error, "Command " + command + " not allowed by ACL");
        }
}

TEST_F(CallDecision, OtherWindowsAreRefusedEvenWhenTheWebviewIsCalledMain)
{
    for (const auto& command : granted_commands())
        for (std::string_view window : { "Main", "main2", "", "other", " main", "mai" }) {
            EXPECT_FALSE(check_call(authority(), command, window, "main", LocalOrigin {}).allowed) << command << " in " << window;
            EXPECT_FALSE(check_call(authority(), command, window, "main", remote("http://127.0.0.1:3000")).allowed);
        }
}

struct RefusedName {
    const char* name;
    std::string_view command;
};

// Names the case in test listings, which would otherwise show its bytes.
void PrintTo(const RefusedName& c, std::ostream* os) { *os << testing::PrintToString(c.command); }

class UngrantedCommand : public testing::TestWithParam<RefusedName> { };

TEST_P(UngrantedCommand, IsRefusedNamingItAsSent)
{
    std::string expected = "Command " + std::string(GetParam().command) + " not allowed by ACL";
    for (const CallOrigin& origin : { CallOrigin { LocalOrigin {} }, remote("http://127.0.0.1:3000") }) {
        auto decision = check_call(authority(), GetParam().command, "main", "main", origin);
        EXPECT_FALSE(decision.allowed);
        EXPECT_EQ(decision.error, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, UngrantedCommand,
    testing::Values(RefusedName { "window_close", "plugin:window|close" },
        RefusedName { "window_start_dragging", "plugin:window|start_dragging" },
        RefusedName { "window_set_title", "plugin:window|set_title" },
        RefusedName { "webview_print", "plugin:webview|print" },
        RefusedName { "app_hide", "plugin:app|app_hide" },
        RefusedName { "capital_letter", "Load_shop_db" },
        RefusedName { "upper_case", "LOAD_SHOP_DB" },
        RefusedName { "plugin_upper_case", "plugin:Window|title" },
        RefusedName { "prefix_upper_case", "PLUGIN:window|title" },
        RefusedName { "trailing_blank", "load_shop_db " },
        RefusedName { "unknown", "delete_everything" },
        RefusedName { "empty", "" },
        RefusedName { "unknown_plugin", "plugin:fs|read_file" },
        RefusedName { "embedded_nul", std::string_view("load_shop_db\0x", 14) }),
    [](const auto& info) { return info.param.name; });

TEST_F(CallDecision, SomeNeighboursOfRefusedCommandsAreGranted)
{
    EXPECT_TRUE(check_call(authority(), "plugin:window|internal_toggle_maximize", "main", "main", LocalOrigin {}).allowed);
    EXPECT_TRUE(check_call(authority(), "plugin:tray|new", "main", "main", LocalOrigin {}).allowed);
    EXPECT_TRUE(check_call(authority(), "plugin:window|activity_name", "main", "main", LocalOrigin {}).allowed);
}

TEST_F(CallDecision, ChannelFetchIsNeverRefused)
{
    EXPECT_EQ(CHANNEL_FETCH_COMMAND.size(), 30U);
    for (std::string_view window : { "main", "other" }) {
        auto decision = check_call(authority(), CHANNEL_FETCH_COMMAND, window, window, remote("https://elsewhere.example"));
        EXPECT_TRUE(decision.allowed);
        EXPECT_TRUE(decision.granting.empty());
    }
}

} // namespace
