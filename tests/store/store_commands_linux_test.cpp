#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

// The store commands in what only Linux has: the key file of its data
// protection, symbolic links, names that are not UTF-8, the file-size limit
// and the environment variables behind the roaming folder.
namespace orv::testing {
namespace {

namespace fs = std::filesystem;

const std::string COULD_NOT_DECRYPT = "Windows DPAPI could not decrypt the shop database";

class StoreCommandsLinux : public TempHome {
protected:
    static CallResult save(std::string_view org_id, std::string_view base64)
    {
        return call_command("save_shop_db", nlohmann::json { { "orgId", org_id }, { "dataBase64", base64 } });
    }

    static CallResult load(std::string_view org_id)
    {
        return call_command("load_shop_db", nlohmann::json { { "orgId", org_id } });
    }

    fs::path snapshot(std::string_view org_id) const { return store_root() / org_id / "shop.db"; }

    std::vector<std::string> folder_entries(std::string_view org_id) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(store_root() / org_id))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(StoreCommandsLinux, DamagedSnapshotsFailWithTheDecryptTextOnly)
{
    ASSERT_TRUE(save("org", "c2hvcCBkYXRhYmFzZSBjb250ZW50").ok());
    const std::string good = read_bytes(snapshot("org"));
    // Version byte, key identifier, nonce, ciphertext, tag; then truncations.
    for (std::size_t offset : { 7u, 8u, 23u, 24u, 47u, 48u, 60u, static_cast<unsigned>(good.size() - 1) }) {
        std::string damaged = good;
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0x01);
        write_bytes(snapshot("org"), damaged);
        EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT) << offset;
    }
    for (std::size_t cut : { 1u, 16u, 17u, static_cast<unsigned>(good.size() - 8) }) {
        write_bytes(snapshot("org"), good.substr(0, good.size() - cut));
        EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT) << cut;
    }
    write_bytes(snapshot("org"), good);
    EXPECT_EQ(answer_json(load("org")), "c2hvcCBkYXRhYmFzZSBjb250ZW50");
}

TEST_F(StoreCommandsLinux, SnapshotOfAnotherKeyOrWithoutKeyFailsAndMakesNoKey)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    const std::string own_key = read_bytes(current_key_file());
    const auto key_names = key_folder_entries();

    for (const auto& name : key_names)
        fs::remove(key_folder() / name);
    EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT);
    EXPECT_TRUE(key_folder_entries().empty());

    write_bytes(current_key_file(), std::string(32, '\x5a'));
    fs::permissions(current_key_file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT);

    // Back under either of its names, the key opens its snapshot again.
    for (const auto& name : key_names) {
        write_bytes(key_folder() / name, own_key);
        fs::permissions(key_folder() / name, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(answer_json(load("org")), "YWJjZA==") << name;
        if (name != "current.key")
            fs::remove(key_folder() / name);
    }
}

// The key folder is lost (deleted, or only the store restored from a
// backup), a save makes a new key, and the old key comes back later beside
// the new one: both snapshots open, and the save never overwrote the old one.
TEST_F(StoreCommandsLinux, ASnapshotWhoseKeyIsLostIsKeptAsideAndOpensWhenTheKeyComesBack)
{
    struct Restore {
        const char* name;
        // Puts the backed-up key folder `backup` back into `folder`.
        void (*restore)(const fs::path& backup, const fs::path& folder);
    };
    const Restore restores[] = {
        { "every file of the backup, over the new ones", [](const fs::path& backup, const fs::path& folder) {
             fs::copy(backup, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
         } },
        { "only the files that are missing", [](const fs::path& backup, const fs::path& folder) {
             fs::copy(backup, folder, fs::copy_options::recursive | fs::copy_options::skip_existing);
         } },
    };
    for (const auto& r : restores) {
        SCOPED_TRACE(r.name);
        fs::remove_all(data_home());
        ASSERT_TRUE(save("org", "YWJjZA==").ok()); // "abcd"
        const std::string first = read_bytes(snapshot("org"));
        const fs::path backup = root() / "key-backup";
        fs::remove_all(backup);
        fs::copy(key_folder(), backup);
        fs::remove_all(key_folder());

        ASSERT_TRUE(save("org", "eHl6").ok()); // "xyz"
        const std::string second = read_bytes(snapshot("org"));
        EXPECT_EQ(answer_json(load("org")), "eHl6");
        auto entries = folder_entries("org");
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], "shop.db");
        ASSERT_TRUE(entries[1].starts_with("shop.db.needs-key-")) << entries[1];
        const fs::path kept = store_root() / "org" / entries[1];
        EXPECT_EQ(read_bytes(kept), first);
        EXPECT_EQ(answer_json(call_json("list_shop_orgs", "{}")), nlohmann::json::array({ "org" }));

        // A later save under the new key replaces the new snapshot only.
        ASSERT_TRUE(save("org", "eHl6").ok());
        EXPECT_EQ(folder_entries("org").size(), 2u);

        r.restore(backup, key_folder());
        EXPECT_EQ(answer_json(load("org")), "eHl6");
        fs::rename(store_root() / "org" / "shop.db", root() / "second.db");
        fs::rename(kept, snapshot("org"));
        EXPECT_EQ(answer_json(load("org")), "YWJjZA==");
        fs::rename(root() / "second.db", snapshot("org"));
        EXPECT_EQ(answer_json(load("org")), "eHl6");
    }
}

// A user of the first release loses snapshot.key; the snapshot made with it
// is kept, and opens once that file is back beside the new key.
TEST_F(StoreCommandsLinux, ASnapshotOfTheFirstReleasesKeyIsKeptWhenThatKeyIsLost)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    turn_into_first_release_key_folder();
    const std::string old_key = read_bytes(first_release_key_file());
    const std::string first = read_bytes(snapshot("org"));
    ASSERT_EQ(answer_json(load("org")), "YWJjZA==");

    fs::remove(first_release_key_file());
    ASSERT_TRUE(save("org", "eHl6").ok());
    auto entries = folder_entries("org");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(read_bytes(store_root() / "org" / entries[1]), first);

    write_bytes(first_release_key_file(), old_key);
    fs::permissions(first_release_key_file(), fs::perms::owner_read | fs::perms::owner_write);
    // The new key stays the current one.
    ASSERT_TRUE(save("org", "eHl6").ok());
    EXPECT_EQ(answer_json(load("org")), "eHl6");
    EXPECT_EQ(folder_entries("org").size(), 2u);
    fs::rename(store_root() / "org" / entries[1], snapshot("org"));
    EXPECT_EQ(answer_json(load("org")), "YWJjZA==");
}

// Only a protected file whose key is missing is kept: a damaged one of a
// kept key, the older plain form and an empty file are replaced as before.
TEST_F(StoreCommandsLinux, OnlySnapshotsOfAMissingKeyAreKeptAside)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    std::string damaged = read_bytes(snapshot("org"));
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    for (const std::string& earlier : { damaged, std::string("{}"), std::string() }) {
        write_bytes(snapshot("org"), earlier);
        ASSERT_TRUE(save("org", "eHl6").ok());
        EXPECT_EQ(folder_entries("org"), std::vector<std::string> { "shop.db" });
    }
    // A blob of an unknown layout names no key that is kept.
    write_bytes(snapshot("org"), std::string("OVENC1\n\x02") + std::string(60, 'x'));
    ASSERT_TRUE(save("org", "eHl6").ok());
    EXPECT_EQ(folder_entries("org"), (std::vector<std::string> { "shop.db", "shop.db.needs-key-unknown" }));
}

TEST_F(StoreCommandsLinux, LoadFollowsLinksAndPassesOnTheirFailures)
{
    fs::create_directories(store_root() / "loop");
    fs::create_symlink("shop.db", snapshot("loop"));
    EXPECT_EQ(load("loop").text, "Too many levels of symbolic links (os error 40)");

    fs::create_directories(store_root() / "dangling");
    fs::create_symlink("missing", snapshot("dangling"));
    EXPECT_EQ(load("dangling").text, "null");
}

TEST_F(StoreCommandsLinux, FailedProtectionOrWriteKeepsTheEarlierSnapshot)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    const std::string earlier = read_bytes(snapshot("org"));

    fs::permissions(key_folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(save("org", "eHl6").text, "Windows DPAPI could not encrypt the shop database");
    EXPECT_EQ(read_bytes(snapshot("org")), earlier);
    fs::permissions(key_folder(), fs::perms::owner_all);

    // A write that the system cuts short: the file-size limit stops it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved_limit {};
    ::getrlimit(RLIMIT_FSIZE, &saved_limit);
    rlimit small = saved_limit;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto cut_short = save("org", std::string(8000, 'A'));
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    EXPECT_EQ(cut_short.text, "File too large (os error 27)");
    EXPECT_EQ(read_bytes(snapshot("org")), earlier);
    EXPECT_EQ(folder_entries("org"), std::vector<std::string> { "shop.db" });
    EXPECT_EQ(answer_json(load("org")), "YWJjZA==");
}

TEST_F(StoreCommandsLinux, ListFollowsLinksAndSkipsNamesThatAreNotUtf8)
{
    fs::create_directories(store_root() / "with file");
    write_bytes(store_root() / "with file" / "shop.db", "{}");
    fs::create_directories(store_root() / "not utf8 \xff");
    write_bytes(store_root() / "not utf8 \xff" / "shop.db", "{}");
    fs::create_directories(store_root() / "linked");
    fs::create_symlink(store_root() / "with file" / "shop.db", store_root() / "linked" / "shop.db");
    fs::create_directories(store_root() / "Dangling");
    fs::create_symlink("nowhere", store_root() / "Dangling" / "shop.db");

    auto listed = call_json("list_shop_orgs", "{}");
    ASSERT_TRUE(listed.ok()) << listed.text;
    auto names = answer_json(listed).get<std::vector<std::string>>();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "linked", "with file" }));
}

TEST_F(StoreCommandsLinux, ListPassesOnAStoreRootThatCannotBeExamined)
{
    fs::create_directories(data_home());
    fs::create_symlink("Orvinel", store_root());
    EXPECT_EQ(call_json("list_shop_orgs", "{}").text, "Too many levels of symbolic links (os error 40)");
}

TEST_F(StoreCommandsLinux, EveryUnusableEnvironmentLeavesTheRoamingFolderUnresolved)
{
    struct Environment {
        const char* xdg_data_home; // nullptr: unset
        const char* home;
    };
    const Environment unusable[] = { { nullptr, nullptr }, { "", "" }, { "relative/data", "relative/home" }, { "", nullptr } };
    for (const auto& environment : unusable) {
        environment.xdg_data_home ? ::setenv("XDG_DATA_HOME", environment.xdg_data_home, 1) : ::unsetenv("XDG_DATA_HOME");
        environment.home ? ::setenv("HOME", environment.home, 1) : ::unsetenv("HOME");
        for (const char* command : { "load_shop_db", "save_shop_db", "persist_shop_db", "list_shop_orgs", "local_data_dir" }) {
            auto result = call_json(command, R"({"orgId":"org","dataBase64":"YQ=="})");
            EXPECT_EQ(result.kind, ipc::AnswerKind::Error) << command;
            EXPECT_EQ(result.text, "Could not resolve AppData") << command;
        }
    }
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(StoreCommandsLinux, FindingTheStoreRootCreatesNoDataHome)
{
    ASSERT_TRUE(call_json("local_data_dir", "{}").ok());
    ASSERT_TRUE(call_json("list_shop_orgs", "{}").ok());
    EXPECT_FALSE(fs::exists(data_home()));
}

} // namespace
} // namespace orv::testing
