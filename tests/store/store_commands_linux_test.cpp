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
    const std::string own_key = read_bytes(key_file());

    fs::remove(key_file());
    EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT);
    EXPECT_FALSE(fs::exists(key_file()));

    write_bytes(key_file(), std::string(32, '\x5a'));
    fs::permissions(key_file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT);

    write_bytes(key_file(), own_key);
    EXPECT_EQ(answer_json(load("org")), "YWJjZA==");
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
