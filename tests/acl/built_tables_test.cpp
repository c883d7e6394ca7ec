// The access-control tables as the program builds them.

#include "manifest_fixture.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using orv::test::authority;

class ManifestTable : public orv::test::BuiltManifest { };
class AllowedTable : public orv::test::BuiltManifest { };

std::vector<std::string> keys(const auto& map)
{
    std::vector<std::string> out;
    for (const auto& [key, value] : map)
        out.push_back(key);
    return out;
}

std::vector<std::string> split(std::string_view words)
{
    std::vector<std::string> out;
    while (!words.empty()) {
        auto blank = words.find(' ');
        out.emplace_back(words.substr(0, blank));
        words = blank == std::string_view::npos ? std::string_view {} : words.substr(blank + 1);
    }
    return out;
}

struct PluginGrant {
    std::string_view plugin;
    std::string_view commands;
};

// The granted framework commands, by plugin, each in byte order.
const PluginGrant GRANTED[] = {
    { "app", "bundle_type identifier name register_listener remove_listener supports_multiple_windows toolkit_version version" },
    { "event", "emit emit_to listen unlisten" },
    { "image", "from_bytes from_path new rgba size" },
    { "menu", "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
              "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
              "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text" },
    { "path", "basename dirname extname is_absolute join normalize resolve resolve_directory" },
    { "resources", "close" },
    { "tray", "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
              "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible" },
    { "webview", "get_all_webviews internal_toggle_devtools webview_position webview_size" },
    { "window", "activity_name available_monitors current_monitor cursor_position get_all_windows inner_position "
                "inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated is_enabled is_focused "
                "is_fullscreen is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible "
                "monitor_from_point outer_position outer_size primary_monitor scale_factor scene_identifier theme title" },
};

struct ManifestSize {
    std::string_view key;
    std::size_t commands;
    std::size_t default_members;
};

const ManifestSize SIZES[] = {
    { "core:app", 15, 8 }, { "core:event", 4, 4 }, { "core:image", 5, 5 }, { "core:menu", 22, 22 },
    { "core:path", 8, 8 }, { "core:resources", 1, 1 }, { "core:tray", 12, 12 }, { "core:webview", 18, 4 },
    { "core:window", 78, 28 },
};

TEST_F(ManifestTable, ElevenManifestsInByteOrder)
{
    EXPECT_EQ(keys(authority().manifests()),
        (std::vector<std::string> { "__app-acl__", "core", "core:app", "core:event", "core:image", "core:menu",
            "core:path", "core:resources", "core:tray", "core:webview", "core:window" }));
    std::size_t permissions = 0;
    for (const auto& [key, manifest] : authority().manifests()) {
        permissions += manifest.permissions.size();
        EXPECT_TRUE(manifest.permission_sets.empty()) << key;
        EXPECT_FALSE(manifest.global_scope_schema) << key;
    }
    EXPECT_EQ(permissions, 327U);
}

TEST_F(ManifestTable, CorePluginSizes)
{
    std::size_t commands = 0, members = 0;
    for (const auto& size : SIZES) {
        SCOPED_TRACE(size.key);
        const auto& manifest = authority().manifests().at(std::string(size.key));
        EXPECT_EQ(manifest.permissions.size(), 2 * size.commands);
        ASSERT_TRUE(manifest.default_set);
        EXPECT_EQ(manifest.default_set->members.size(), size.default_members);
        commands += size.commands;
        members += manifest.default_set->members.size();
    }
    EXPECT_EQ(commands, 163U);
    EXPECT_EQ(members, 92U);
}

TEST_F(ManifestTable, EveryCommandHasAnAllowAndADenyPermission)
{
    for (const auto& size : SIZES) {
        const auto& manifest = authority().manifests().at(std::string(size.key));
        ASSERT_TRUE(manifest.default_set);
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_EQ(manifest.default_set->description, "");
        for (const auto& [id, record] : manifest.permissions) {
            SCOPED_TRACE(std::string(size.key) + " " + id);
            EXPECT_EQ(record.identifier, id);
            EXPECT_FALSE(record.description);
            EXPECT_FALSE(record.allowed_scope);
            EXPECT_FALSE(record.denied_scope);
            EXPECT_FALSE(record.platforms);
            EXPECT_FALSE(record.version);
            bool allow = id.starts_with("allow-");
            const auto& named = allow ? record.allowed_commands : record.denied_commands;
            const auto& other = allow ? record.denied_commands : record.allowed_commands;
            ASSERT_EQ(named.size(), 1U);
            EXPECT_TRUE(other.empty());
            std::string expected_id = named[0];
            std::replace(expected_id.begin(), expected_id.end(), '_', '-');
            EXPECT_EQ(id, (allow ? "allow-" : "deny-") + expected_id);
        }
        for (const auto& member : manifest.default_set->members) {
            EXPECT_TRUE(member.starts_with("allow-")) << member;
            EXPECT_TRUE(manifest.permissions.contains(member)) << member;
        }
    }
}

TEST_F(ManifestTable, EventAndResourcesInDetail)
{
    const auto& event = authority().manifests().at("core:event");
    EXPECT_EQ(keys(event.permissions),
        (std::vector<std::string> { "allow-emit", "allow-emit-to", "allow-listen", "allow-unlisten", "deny-emit",
            "deny-emit-to", "deny-listen", "deny-unlisten" }));
    EXPECT_EQ(event.default_set->members,
        (std::vector<std::string> { "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to" }));
    const auto& resources = authority().manifests().at("core:resources");
    EXPECT_EQ(keys(resources.permissions), (std::vector<std::string> { "allow-close", "deny-close" }));
    EXPECT_EQ(resources.default_set->members, (std::vector<std::string> { "allow-close" }));
    const auto& app = authority().manifests().at("core:app");
    EXPECT_EQ(app.default_set->members,
        (std::vector<std::string> { "allow-version", "allow-name", "allow-toolkit-version", "allow-identifier",
            "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
            "allow-supports-multiple-windows" }));
}

TEST_F(ManifestTable, SharedCommandNamesAreSeparateRecords)
{
    for (auto key : { "core:image", "core:menu", "core:tray" })
        EXPECT_EQ(authority().manifests().at(key).permissions.at("allow-new").allowed_commands,
            std::vector<std::string> { "new" });
    EXPECT_NE(&authority().manifests().at("core:menu").permissions.at("allow-set-icon"),
        &authority().manifests().at("core:window").permissions.at("allow-set-icon"));
}

TEST_F(ManifestTable, ApplicationAndCoreManifests)
{
    const auto& app = authority().manifests().at("__app-acl__");
    EXPECT_FALSE(app.default_set);
    ASSERT_EQ(keys(app.permissions), std::vector<std::string> { "shop-db" });
    const auto& shop_db = app.permissions.at("shop-db");
    EXPECT_EQ(shop_db.allowed_commands,
        (std::vector<std::string> { "persist_shop_db", "save_shop_db", "load_shop_db", "list_shop_orgs",
            "local_data_dir" }));
    EXPECT_TRUE(shop_db.denied_commands.empty());
    EXPECT_FALSE(shop_db.description);
    EXPECT_FALSE(shop_db.allowed_scope);

    const auto& core = authority().manifests().at("core");
    EXPECT_TRUE(core.permissions.empty());
    ASSERT_TRUE(core.default_set);
    EXPECT_EQ(core.default_set->description, "");
    EXPECT_EQ(core.default_set->members,
        (std::vector<std::string> { "core:path:default", "core:event:default", "core:window:default",
            "core:webview:default", "core:app:default", "core:image:default", "core:resources:default",
            "core:menu:default", "core:tray:default" }));
}

TEST_F(AllowedTable, NinetySevenCommandsInByteOrder)
{
    auto names = keys(authority().allowed_commands());
    ASSERT_EQ(names.size(), 97U);
    std::vector<std::string> expected { "list_shop_orgs", "load_shop_db", "local_data_dir", "persist_shop_db" };
    for (const auto& grant : GRANTED)
        for (const auto& command : split(grant.commands))
            expected.push_back("plugin:" + std::string(grant.plugin) + "|" + command);
    expected.push_back("save_shop_db");
    EXPECT_EQ(expected.size(), 97U);
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(AllowedTable, EntriesAndTheirOrder)
{
    std::size_t window_patterns = 0, remote_patterns = 0;
    std::set<const orv::url::UrlPattern*> compiled;
    for (const auto& [name, entries] : authority().allowed_commands()) {
        SCOPED_TRACE(name);
        bool twice = name.starts_with("plugin:event|");
        ASSERT_EQ(entries.size(), twice ? 6U : 3U);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            EXPECT_FALSE(entry.scope_id);
            EXPECT_TRUE(entry.webviews.empty());
            ASSERT_EQ(entry.windows.size(), 1U);
            EXPECT_EQ(entry.windows[0].text(), "main");
            window_patterns += entry.windows.size();
            const auto* remote = std::get_if<orv::acl::RemoteContext>(&entry.context);
            switch (i % 3) {
            case 0:
                EXPECT_TRUE(std::holds_alternative<orv::acl::LocalContext>(entry.context));
                break;
            case 1:
                ASSERT_TRUE(remote);
                EXPECT_EQ(remote->url.text(), "http://127.0.0.1:*");
                break;
            case 2:
                ASSERT_TRUE(remote);
                EXPECT_EQ(remote->url.text(), "http://localhost:*");
                break;
            }
            if (remote) {
                ++remote_patterns;
                EXPECT_TRUE(compiled.insert(&remote->url.pattern()).second) << "a shared compiled pattern";
            }
        }
    }
    EXPECT_EQ(window_patterns, 303U);
    EXPECT_EQ(remote_patterns, 202U);
}

TEST_F(AllowedTable, NothingDeniedNoScopesAndTheAppFlag)
{
    EXPECT_TRUE(authority().denied_commands().empty());
    EXPECT_TRUE(authority().scopes().global_scopes().empty());
    EXPECT_EQ(authority().scopes().command_scope(0), nullptr);
    EXPECT_TRUE(authority().has_app_manifest());
}

} // namespace
