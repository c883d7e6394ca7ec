#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

namespace orv::testing {
namespace {

namespace fs = std::filesystem;

const std::string NOT_A_SNAPSHOT = "Shop database is not a Orvinel encrypted snapshot";
const std::string COULD_NOT_DECRYPT = "Windows DPAPI could not decrypt the shop database";
const std::string INVALID_ORG_ID = "Organisation identifier must be a single plain folder name";

class StoreCommands : public TempHome {
protected:
    static CallResult save(std::string_view org_id, std::string_view base64)
    {
        return call_command("save_shop_db", nlohmann::json { { "orgId", org_id }, { "dataBase64", base64 } });
    }

    static CallResult with_org_id(const char* command, std::string_view org_id)
    {
        return call_command(command, nlohmann::json { { "orgId", org_id } });
    }

    static CallResult load(std::string_view org_id) { return with_org_id("load_shop_db", org_id); }

    fs::path snapshot(std::string_view org_id) const { return store_root() / org_id / "shop.db"; }

    // Everything in the organisation's folder, to show that a failed save
    // leaves no temporary file behind.
    std::vector<std::string> folder_entries(std::string_view org_id) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(store_root() / org_id))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(StoreCommands, LoadOfANeverSavedOrganisationIsNullAndLeavesItsFolder)
{
    auto result = load("org-17");
    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_EQ(result.text, "null");
    EXPECT_TRUE(fs::is_directory(store_root() / "org-17"));
    EXPECT_TRUE(fs::is_empty(store_root() / "org-17"));
}

TEST_F(StoreCommands, SaveThenLoadAnswersTheCanonicalText)
{
    struct Case {
        std::string_view saved;
        std::string_view loaded;
    };
    const Case cases[] = {
        { "YWJjZA==", "\"YWJjZA==\"" },
        { "YWJjZA", "\"YWJjZA==\"" },
        { "YW Jj\r\nZA", "\"YWJjZA==\"" },
        { "QR==", "\"QQ==\"" },
        { "", "null" },
        { " \n==", "null" },
    };
    for (const auto& c : cases) {
        auto saved = save("org", c.saved);
        ASSERT_TRUE(saved.ok()) << saved.text;
        EXPECT_EQ(saved.text, "{\"path\":\"" + snapshot("org").string() + "\"}");
        EXPECT_EQ(read_bytes(snapshot("org")).substr(0, 7), "OVENC1\n");
        auto loaded = load("org");
        ASSERT_TRUE(loaded.ok()) << loaded.text;
        EXPECT_EQ(loaded.text, c.loaded) << c.saved;
    }
}

TEST_F(StoreCommands, SavedSnapshotIsNotStoredInTheClear)
{
    // {"secret":"shop data that must not be readable"}
    ASSERT_TRUE(save("org", "eyJzZWNyZXQiOiJzaG9wIGRhdGEgdGhhdCBtdXN0IG5vdCBiZSByZWFkYWJsZSJ9").ok());
    std::string file = read_bytes(snapshot("org"));
    EXPECT_EQ(file.find("secret"), std::string::npos);
    EXPECT_EQ(answer_json(load("org")), "eyJzZWNyZXQiOiJzaG9wIGRhdGEgdGhhdCBtdXN0IG5vdCBiZSByZWFkYWJsZSJ9");
}

// The file forms that load_shop_db meets on disk, as fixed bytes.
TEST_F(StoreCommands, LoadReadsBothFileFormsAndRefusesAnythingElse)
{
    struct Case {
        const char* name;
        std::string content;
        bool ok;
        std::string answer; // the JSON answer, or the error text
    };
    const Case cases[] = {
        { "empty file", "", true, "null" },
        { "older plain form", "{}", true, "\"e30=\"" },
        { "single brace", "{", true, "\"ew==\"" },
        { "plain form, not JSON", "{not json", true, "\"e25vdCBqc29u\"" },
        { "blank before the brace", " {}", false, NOT_A_SNAPSHOT },
        { "JSON array", "[]", false, NOT_A_SNAPSHOT },
        { "byte order mark", "\xEF\xBB\xBF{}", false, NOT_A_SNAPSHOT },
        { "magic with CR LF", "OVENC1\r\n", false, NOT_A_SNAPSHOT },
        { "magic of version 2", "OVENC2\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", false, NOT_A_SNAPSHOT },
        { "magic alone", "OVENC1\n", false, COULD_NOT_DECRYPT },
        { "magic and garbage", "OVENC1\n" + std::string(80, 'x'), false, COULD_NOT_DECRYPT },
    };
    fs::create_directories(store_root() / "org");
    for (const auto& c : cases) {
        write_bytes(snapshot("org"), c.content);
        auto result = load("org");
        EXPECT_EQ(result.kind == ipc::AnswerKind::Success, c.ok) << c.name;
        EXPECT_EQ(result.text, c.answer) << c.name;
        EXPECT_EQ(read_bytes(snapshot("org")), c.content) << c.name;
    }
    for (std::size_t length = 1; length < 7; ++length) {
        write_bytes(snapshot("org"), std::string("OVENC1\n").substr(0, length));
        EXPECT_EQ(load("org").text, NOT_A_SNAPSHOT) << length;
    }
}

TEST_F(StoreCommands, DamagedSnapshotsFailWithTheDecryptTextOnly)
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

TEST_F(StoreCommands, SnapshotOfAnotherKeyOrWithoutKeyFailsAndMakesNoKey)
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

TEST_F(StoreCommands, LoadPassesOnEveryFailureButAbsence)
{
    fs::create_directories(store_root() / "folder" / "shop.db");
    EXPECT_EQ(load("folder").text, "Is a directory (os error 21)");

    fs::create_directories(store_root() / "loop");
    fs::create_symlink("shop.db", snapshot("loop"));
    EXPECT_EQ(load("loop").text, "Too many levels of symbolic links (os error 40)");

    fs::create_directories(store_root() / "dangling");
    fs::create_symlink("missing", snapshot("dangling"));
    EXPECT_EQ(load("dangling").text, "null");
}

TEST_F(StoreCommands, FailedSaveKeepsTheEarlierSnapshot)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    const std::string earlier = read_bytes(snapshot("org"));

    auto refused = save("org", "YWJj-ZA==");
    EXPECT_EQ(refused.text, "Invalid base64");
    EXPECT_EQ(read_bytes(snapshot("org")), earlier);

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

TEST_F(StoreCommands, SaveOverAFolderNamedShopDbFailsAndLeavesNoTemporaryFile)
{
    fs::create_directories(snapshot("org"));
    EXPECT_EQ(save("org", "YWJjZA==").text, "Is a directory (os error 21)");
    EXPECT_EQ(folder_entries("org"), std::vector<std::string> { "shop.db" });
    EXPECT_TRUE(fs::is_directory(snapshot("org")));
}

TEST_F(StoreCommands, InvalidBase64LeavesTheFolderAndWritesNothing)
{
    EXPECT_EQ(save("fresh", "YW-J").text, "Invalid base64");
    EXPECT_TRUE(fs::is_directory(store_root() / "fresh"));
    EXPECT_TRUE(fs::is_empty(store_root() / "fresh"));
}

TEST_F(StoreCommands, PersistAnswersTheSavePathAndCreatesNoFile)
{
    auto first = with_org_id("persist_shop_db", "org-17");
    auto second = with_org_id("persist_shop_db", "org-17");
    ASSERT_TRUE(first.ok()) << first.text;
    EXPECT_EQ(first.text, second.text);
    EXPECT_EQ(answer_json(first)["path"], snapshot("org-17").string());
    EXPECT_TRUE(fs::is_empty(store_root() / "org-17"));
    EXPECT_EQ(save("org-17", "YQ==").text, first.text);
}

TEST_F(StoreCommands, ListNamesTheFoldersThatHoldASnapshotFile)
{
    auto empty = call_json("list_shop_orgs", "{}");
    EXPECT_EQ(empty.text, "[]");
    EXPECT_FALSE(fs::exists(store_root()));

    fs::create_directories(store_root() / "with file");
    write_bytes(store_root() / "with file" / "shop.db", "{}");
    fs::create_directories(store_root() / "empty");
    fs::create_directories(store_root() / "folder named shop.db" / "shop.db");
    write_bytes(store_root() / "plain file", "x");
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

TEST_F(StoreCommands, ListPassesOnAStoreRootThatCannotBeListed)
{
    fs::create_directories(data_home());
    write_bytes(store_root(), "not a folder");
    EXPECT_EQ(call_json("list_shop_orgs", "{}").text, "Not a directory (os error 20)");
}

TEST_F(StoreCommands, ListPassesOnAStoreRootThatCannotBeExamined)
{
    fs::create_directories(data_home());
    fs::create_symlink("Orvinel", store_root());
    EXPECT_EQ(call_json("list_shop_orgs", "{}").text, "Too many levels of symbolic links (os error 40)");
}

TEST_F(StoreCommands, LocalDataDirAnswersTheStoreRootAndCreatesNothing)
{
    auto result = call_json("local_data_dir", "{}");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(answer_json(result), store_root().string());
    EXPECT_FALSE(fs::exists(data_home()));

    ::setenv("XDG_DATA_HOME", (data_home().string() + "/").c_str(), 1);
    EXPECT_EQ(answer_json(call_json("local_data_dir", "{}")), store_root().string());
}

TEST_F(StoreCommands, EveryCommandNeedsTheRoamingFolder)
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

TEST_F(StoreCommands, RefusedIdentifiersTouchNothing)
{
    const std::string_view refused[] = { "", ".", "..", "a\\b", "\\a", "a\\", "..\\x", "a/b", "/a", "a/", "../x", "C:", "C:x", "a:b",
        std::string_view("a\0b", 3), "org.", "org ", "CON", "con.txt", "Nul", "aux.tar.gz", "COM1", "lpt9.db" };
    for (std::string_view org_id : refused) {
        for (const char* command : { "load_shop_db", "persist_shop_db" }) {
            auto result = with_org_id(command, org_id);
            EXPECT_EQ(result.kind, ipc::AnswerKind::Error) << org_id;
            EXPECT_EQ(result.text, INVALID_ORG_ID) << org_id;
        }
        EXPECT_EQ(save(org_id, "YQ==").text, INVALID_ORG_ID) << org_id;
    }
    EXPECT_FALSE(fs::exists(data_home()));

    for (std::string_view org_id : { "a.b", "org 17", ".x", "caf\xC3\xA9", "CONSOLE", "COM0", "COM10", "LPT", "con-x", " lead" })
        EXPECT_TRUE(with_org_id("persist_shop_db", org_id).ok()) << org_id;
}

TEST_F(StoreCommands, FolderThatCannotBeCreatedGivesTheSystemText)
{
    fs::create_directories(store_root());
    write_bytes(store_root() / "taken", "a file");
    EXPECT_EQ(with_org_id("persist_shop_db", "taken").text, "File exists (os error 17)");
    EXPECT_EQ(with_org_id("persist_shop_db", std::string(300, 'x')).text, "File name too long (os error 36)");

    ::setenv("XDG_DATA_HOME", (root() / "elsewhere").c_str(), 1);
    fs::create_directories(root() / "elsewhere");
    write_bytes(root() / "elsewhere" / "Orvinel", "a file");
    EXPECT_EQ(load("org").text, "Not a directory (os error 20)");
}

} // namespace
} // namespace orv::testing
