// The decision rules on small tables of our own: denied entries, webview
// labels, and which calls are subject to the answer at all.

#include "framework/acl/call_check.hpp"
#include "framework/acl/table_source.hpp"

#include <gtest/gtest.h>

namespace {

using namespace orv::acl;
namespace src = orv::acl::source;

constexpr std::string_view MAIN[] = { "main" };
constexpr std::string_view PANELS[] = { "panel-*" };
constexpr src::Entry LOCAL_IN_MAIN[] = { { MAIN, {}, src::ContextKind::Local, "" } };
constexpr src::Entry PANEL_WEBVIEWS[] = { { {}, PANELS, src::ContextKind::Local, "" } };
constexpr src::Entry REMOTE_IN_MAIN[] = { { MAIN, {}, src::ContextKind::Remote, "http://localhost:*" } };
constexpr src::Command ALLOWED[] = {
    { "local_only", LOCAL_IN_MAIN },
    { "panel_only", PANEL_WEBVIEWS },
    { "plugin:x|run", REMOTE_IN_MAIN },
    { "remote_too", REMOTE_IN_MAIN },
};
constexpr src::Command DENIED[] = { { "remote_too", REMOTE_IN_MAIN } };

RuntimeAuthority make(bool has_app_manifest, std::span<const src::Command> denied = {})
{
    auto resolved = src::build_resolved_table(src::Tables { {}, ALLOWED, denied, has_app_manifest });
    EXPECT_TRUE(resolved) << resolved.error();
    return new_runtime_authority({}, std::move(*resolved));
}

CallOrigin localhost() { return RemoteOrigin { *orv::url::parse_url("http://localhost:3000") }; }

TEST(AuthorityRules, WebviewPatternGrantsWhateverTheWindow)
{
    auto authority = make(true);
    EXPECT_TRUE(check_call(authority, "panel_only", "any-window", "panel-7", LocalOrigin {}).allowed);
    EXPECT_FALSE(check_call(authority, "panel_only", "panel-7", "main", LocalOrigin {}).allowed);
}

TEST(AuthorityRules, LocalContextDoesNotCoverRemoteCalls)
{
    auto authority = make(true);
    EXPECT_TRUE(check_call(authority, "local_only", "main", "main", LocalOrigin {}).allowed);
    EXPECT_FALSE(check_call(authority, "local_only", "main", "main", localhost()).allowed);
}

TEST(AuthorityRules, AMatchingDeniedEntryWins)
{
    auto open = make(true);
    EXPECT_TRUE(check_call(open, "remote_too", "main", "main", localhost()).allowed);
    auto closed = make(true, DENIED);
    auto decision = check_call(closed, "remote_too", "main", "main", localhost());
    EXPECT_FALSE(decision.allowed);
    EXPECT_EQ(decision.error, "Command remote_too not allowed by ACL");
    EXPECT_FALSE(resolve_command_access(closed, "remote_too", "main", "main", localhost()));
}

TEST(AuthorityRules, WithoutAnAppManifestOnlyLocalAppCommandsPassUnchecked)
{
    auto authority = make(false);
    auto unchecked = check_call(authority, "not_in_table", "main", "main", LocalOrigin {});
    EXPECT_TRUE(unchecked.allowed);
    EXPECT_TRUE(unchecked.granting.empty());
    EXPECT_FALSE(check_call(authority, "not_in_table", "main", "main", localhost()).allowed);
    EXPECT_FALSE(check_call(authority, "plugin:x|other", "main", "main", LocalOrigin {}).allowed);
    EXPECT_FALSE(check_call(authority, "plugin:x|run", "main", "main", LocalOrigin {}).allowed);
    EXPECT_TRUE(check_call(authority, "plugin:x|run", "main", "main", localhost()).allowed);
}

TEST(AuthorityRules, WithAnAppManifestEveryCallIsChecked)
{
    auto authority = make(true);
    EXPECT_FALSE(check_call(authority, "not_in_table", "main", "main", LocalOrigin {}).allowed);
}

TEST(AuthorityRules, AnUncompilablePatternFailsTheBuild)
{
    static constexpr std::string_view bad[] = { "[unclosed" };
    static constexpr src::Entry entry[] = { { bad, {}, src::ContextKind::Local, "" } };
    static constexpr src::Command command[] = { { "c", entry } };
    EXPECT_FALSE(src::build_resolved_table(src::Tables { {}, command, {}, true }));
    static constexpr src::Entry remote[] = { { MAIN, {}, src::ContextKind::Remote, "http://local(host" } };
    static constexpr src::Command remote_command[] = { { "c", remote } };
    EXPECT_FALSE(src::build_resolved_table(src::Tables { {}, remote_command, {}, true }));
}

} // namespace
