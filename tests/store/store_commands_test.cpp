#include "tests/platform/platform_error_texts.hpp"
#include "tests/platform/store_sandbox.hpp"
#include "tests/store/call_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>

// The store commands against a real roaming folder, real files and the
// platform's real data protection; the same cases on every platform.
namespace orv::testing {
namespace {

namespace fs = std::filesystem;

const std::string NOT_A_SNAPSHOT = "Shop database is not a Orvinel encrypted snapshot";
const std::string COULD_NOT_DECRYPT = "Windows DPAPI could not decrypt the shop database";
const std::string INVALID_ORG_ID = "Organisation identifier must be a single plain folder name";

class StoreCommands : public StoreSandbox {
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

    fs::path org_folder(std::string_view org_id) const { return store_root() / path_of(org_id); }
    fs::path snapshot(std::string_view org_id) const { return org_folder(org_id) / "shop.db"; }

    // Everything in the organisation's folder, to show that a failed save
    // leaves no temporary file behind.
    std::vector<std::string> folder_entries(std::string_view org_id) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(org_folder(org_id)))
            names.push_back(text_of(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(StoreCommands, LoadOfANeverSavedOrganisationIsNullAndLeavesItsFolder)
{
    auto result = load("org-17");
    ASSERT_TRUE(result.ok()) << result.text;
    EXPECT_EQ(result.text, "null");
    EXPECT_TRUE(fs::is_directory(org_folder("org-17")));
    EXPECT_TRUE(fs::is_empty(org_folder("org-17")));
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
        ASSERT_TRUE(saved.ok()) << c.saved << ": " << saved.text;
        EXPECT_EQ(answer_json(saved), nlohmann::json({ { "path", text_of(snapshot("org")) } }));
        EXPECT_EQ(read_bytes(snapshot("org")).substr(0, 7), "OVENC1\n");
        auto loaded = load("org");
        ASSERT_TRUE(loaded.ok()) << loaded.text;
        EXPECT_EQ(json_or_error_text(loaded), c.loaded) << c.saved;
        // A snapshot's text reaches the page as a string value, unquoted.
        EXPECT_EQ(loaded.kind, c.loaded == "null" ? ipc::AnswerKind::Json : ipc::AnswerKind::String) << c.saved;
    }
    EXPECT_EQ(folder_entries("org"), std::vector<std::string> { "shop.db" });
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
    fs::create_directories(org_folder("org"));
    for (const auto& c : cases) {
        write_bytes(snapshot("org"), c.content);
        auto result = load("org");
        EXPECT_EQ(result.kind != ipc::AnswerKind::Error, c.ok) << c.name;
        EXPECT_EQ(json_or_error_text(result), c.answer) << c.name;
        EXPECT_EQ(read_bytes(snapshot("org")), c.content) << c.name;
    }
    for (std::size_t length = 1; length < 7; ++length) {
        write_bytes(snapshot("org"), std::string("OVENC1\n").substr(0, length));
        EXPECT_EQ(load("org").text, NOT_A_SNAPSHOT) << length;
    }
}

TEST_F(StoreCommands, SnapshotWithItsLastByteChangedFailsWithTheDecryptText)
{
    ASSERT_TRUE(save("org", "c2hvcCBkYXRhYmFzZSBjb250ZW50").ok());
    const std::string good = read_bytes(snapshot("org"));
    std::string damaged = good;
    damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
    write_bytes(snapshot("org"), damaged);
    EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT);
    write_bytes(snapshot("org"), good.substr(0, good.size() - 1));
    EXPECT_EQ(load("org").text, COULD_NOT_DECRYPT);
    write_bytes(snapshot("org"), good);
    EXPECT_EQ(answer_json(load("org")), "c2hvcCBkYXRhYmFzZSBjb250ZW50");
}

TEST_F(StoreCommands, LoadOfAFolderNamedShopDbGivesTheReadFailure)
{
    fs::create_directories(snapshot("folder"));
    EXPECT_EQ(load("folder").text, platform_error_texts().reading_a_folder);
}

TEST_F(StoreCommands, InvalidBase64KeepsTheEarlierSnapshot)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    const std::string earlier = read_bytes(snapshot("org"));
    EXPECT_EQ(save("org", "YWJj-ZA==").text, "Invalid base64");
    EXPECT_EQ(read_bytes(snapshot("org")), earlier);
    EXPECT_EQ(answer_json(load("org")), "YWJjZA==");
}

TEST_F(StoreCommands, SaveOverAFolderNamedShopDbFailsAndLeavesNoTemporaryFile)
{
    fs::create_directories(snapshot("org") / "inside");
    EXPECT_EQ(save("org", "YWJjZA==").text, platform_error_texts().replacing_a_folder_with_a_file);
    EXPECT_EQ(folder_entries("org"), std::vector<std::string> { "shop.db" });
    EXPECT_TRUE(fs::is_directory(snapshot("org") / "inside"));
}

TEST_F(StoreCommands, InvalidBase64LeavesTheFolderAndWritesNothing)
{
    EXPECT_EQ(save("fresh", "YW-J").text, "Invalid base64");
    EXPECT_TRUE(fs::is_directory(org_folder("fresh")));
    EXPECT_TRUE(fs::is_empty(org_folder("fresh")));
}

TEST_F(StoreCommands, PersistAnswersTheSavePathAndCreatesNoFile)
{
    auto first = with_org_id("persist_shop_db", "org-17");
    auto second = with_org_id("persist_shop_db", "org-17");
    ASSERT_TRUE(first.ok()) << first.text;
    EXPECT_EQ(first.text, second.text);
    EXPECT_EQ(answer_json(first)["path"], text_of(snapshot("org-17")));
    EXPECT_TRUE(fs::is_empty(org_folder("org-17")));
    EXPECT_EQ(save("org-17", "YQ==").text, first.text);
}

TEST_F(StoreCommands, ListNamesTheFoldersThatHoldASnapshotFile)
{
    auto empty = call_json("list_shop_orgs", "{}");
    EXPECT_EQ(empty.text, "[]");
    EXPECT_FALSE(fs::exists(store_root()));

    fs::create_directories(store_root() / "with file");
    write_bytes(store_root() / "with file" / "shop.db", "{}");
    fs::create_directories(store_root() / "Mixed Case");
    write_bytes(store_root() / "Mixed Case" / "shop.db", "");
    fs::create_directories(store_root() / path_of("caf\xC3\xA9"));
    write_bytes(store_root() / path_of("caf\xC3\xA9") / "shop.db", "x");
    fs::create_directories(store_root() / "empty");
    fs::create_directories(store_root() / "folder named shop.db" / "shop.db");
    write_bytes(store_root() / "plain file", "x");

    auto listed = call_json("list_shop_orgs", "{}");
    ASSERT_TRUE(listed.ok()) << listed.text;
    auto names = answer_json(listed).get<std::vector<std::string>>();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "Mixed Case", "caf\xC3\xA9", "with file" }));
}

TEST_F(StoreCommands, ListPassesOnAStoreRootThatCannotBeListed)
{
    fs::create_directories(roaming());
    write_bytes(store_root(), "not a folder");
    EXPECT_EQ(call_json("list_shop_orgs", "{}").text, platform_error_texts().listing_a_file);
}

TEST_F(StoreCommands, LocalDataDirAnswersTheStoreRootAndCreatesNothing)
{
    auto result = call_json("local_data_dir", "{}");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(answer_json(result), text_of(store_root()));
    EXPECT_FALSE(fs::exists(store_root()));

    // A roaming folder given with a final separator gets no second one.
    fs::path with_separator = roaming() / "";
    set_roaming(with_separator);
    EXPECT_EQ(answer_json(call_json("local_data_dir", "{}")), text_of(with_separator) + "Orvinel");
}

TEST_F(StoreCommands, EveryCommandNeedsTheRoamingFolder)
{
    make_roaming_unavailable();
    for (const char* command : { "load_shop_db", "save_shop_db", "persist_shop_db", "list_shop_orgs", "local_data_dir" }) {
        auto result = call_json(command, R"({"orgId":"org","dataBase64":"YQ=="})");
        EXPECT_EQ(result.kind, ipc::AnswerKind::Error) << command;
        EXPECT_EQ(result.text, "Could not resolve AppData") << command;
    }
}

TEST_F(StoreCommands, RefusedIdentifiersTouchNothing)
{
    const std::string_view refused[] = { "", ".", "..", "...", "a\\b", "\\a", "a\\", "..\\x", "a/b", "/a", "a/", "../x", "C:", "C:x",
        "a:b", std::string_view("a\0b", 3), "CON", "con.txt", "Nul", "aux.tar.gz", "COM1", "lpt9.db", "CONIN$", "conout$.log", "COM0",
        "LPT\xC2\xB9", "con .x", "PRN " };
    for (std::string_view org_id : refused) {
        for (const char* command : { "load_shop_db", "persist_shop_db" }) {
            auto result = with_org_id(command, org_id);
            EXPECT_EQ(result.kind, ipc::AnswerKind::Error) << org_id;
            EXPECT_EQ(result.text, INVALID_ORG_ID) << org_id;
        }
        EXPECT_EQ(save(org_id, "YQ==").text, INVALID_ORG_ID) << org_id;
    }
    EXPECT_FALSE(fs::exists(store_root()));

    for (std::string_view org_id : { "a.b", "org 17", ".x", "caf\xC3\xA9", "CONSOLE", "COM10", "LPT", "con-x", " lead", "...x" }) {
        auto persisted = with_org_id("persist_shop_db", org_id);
        ASSERT_TRUE(persisted.ok()) << org_id << ": " << persisted.text;
        EXPECT_EQ(answer_json(persisted)["path"], text_of(snapshot(org_id)));
        EXPECT_TRUE(fs::is_directory(org_folder(org_id))) << org_id;
    }
}

// A final dot or blank belongs to the identifier like any other character:
// each of these organisations keeps a snapshot of its own.
TEST_F(StoreCommands, IdentifiersEndingWithADotOrABlankSaveAndLoad)
{
    const std::pair<std::string_view, std::string_view> saved[] = {
        { "Acme Inc.", "QWNtZSBJbmMu" },
        { "Acme Inc ", "QWNtZSBJbmMg" },
        { "Acme Inc. ", "QWNtZSBJbmMuIA==" },
        { "Dots..", "RG90cy4u" },
    };
    for (auto [org_id, data] : saved) {
        auto result = save(org_id, data);
        ASSERT_TRUE(result.ok()) << "[" << org_id << "]: " << result.text;
        EXPECT_EQ(answer_json(result), nlohmann::json({ { "path", text_of(snapshot(org_id)) } }));
        EXPECT_EQ(with_org_id("persist_shop_db", org_id).text, result.text);
    }
    for (auto [org_id, data] : saved)
        EXPECT_EQ(answer_json(load(org_id)), data) << "[" << org_id << "]";
}

TEST_F(StoreCommands, FolderThatCannotBeCreatedGivesTheSystemText)
{
    fs::create_directories(store_root());
    write_bytes(store_root() / "taken", "a file");
    EXPECT_EQ(with_org_id("persist_shop_db", "taken").text, platform_error_texts().creating_a_folder_where_a_file_is);
    EXPECT_EQ(with_org_id("persist_shop_db", std::string(300, 'x')).text,
        platform_error_texts().creating_a_folder_with_a_300_character_name);

    fs::create_directories(scratch() / "elsewhere");
    set_roaming(scratch() / "elsewhere");
    write_bytes(store_root(), "a file");
    EXPECT_EQ(load("org").text, platform_error_texts().creating_a_folder_below_a_file);
}

} // namespace
} // namespace orv::testing
