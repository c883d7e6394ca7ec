#include "tests/platform/store_sandbox.hpp"
#include "tests/store/call_command.hpp"
#include "tests/windows/system_data_protection.hpp"

#include <gtest/gtest.h>

#include <algorithm>

// The folder names that Windows gives to identifiers ending with a dot or a
// blank: it drops the final dots and blanks of the last name of a path, but
// of a name with more path after it only one final dot.
namespace orv::testing {
namespace {

namespace fs = std::filesystem;

class OrgFolderNamesWindows : public StoreSandbox {
protected:
    static CallResult save(std::string_view org_id, std::string_view base64)
    {
        return call_command("save_shop_db", nlohmann::json { { "orgId", org_id }, { "dataBase64", base64 } });
    }

    static CallResult load(std::string_view org_id) { return call_command("load_shop_db", nlohmann::json { { "orgId", org_id } }); }

    // The folders in the store root, by the names that the system lists.
    std::vector<std::string> folders() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(store_root()))
            names.push_back(text_of(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Earlier versions accepted "Acme Inc." and Windows kept its snapshot in
// the folder "Acme Inc"; the identifier reaches it still, and saves there.
TEST_F(OrgFolderNamesWindows, SnapshotOfAnEarlierVersionInTheFolderWithoutTheDotIsReachable)
{
    fs::create_directories(store_root() / "Acme Inc");
    std::string blob = system_protect("{\"orders\":[1]}");
    ASSERT_FALSE(blob.empty());
    write_bytes(store_root() / "Acme Inc" / "shop.db", "OVENC1\n" + blob);

    auto loaded = load("Acme Inc.");
    ASSERT_TRUE(loaded.ok()) << loaded.text;
    EXPECT_EQ(answer_json(loaded), "eyJvcmRlcnMiOlsxXX0=");

    ASSERT_TRUE(save("Acme Inc.", "e30=").ok());
    EXPECT_EQ(answer_json(load("Acme Inc.")), "e30=");
    EXPECT_EQ(folders(), std::vector<std::string> { "Acme Inc" });
    EXPECT_EQ(answer_json(call_json("list_shop_orgs", "{}")), nlohmann::json::array({ "Acme Inc" }));
}

// Without care the folder would be made as "Trail" while the snapshot's
// path leads into "Trail ", which does not exist: a load would find nothing
// and every save would fail.
TEST_F(OrgFolderNamesWindows, FolderGetsTheNameThatThePathsInsideItLeadTo)
{
    struct Case {
        std::string_view org_id;
        std::string_view folder;
    };
    // The folder's name is checked in the listing: a path that holds it is
    // read by the same rule and would find it whatever it is called.
    const Case cases[] = {
        { "Trail ", "Trail " },
        { "Dots..", "Dots." },
        { "Dot. ", "Dot. " },
        { "Blank .", "Blank " },
    };
    for (const auto& c : cases) {
        auto saved = save(c.org_id, "YQ==");
        ASSERT_TRUE(saved.ok()) << "[" << c.org_id << "]: " << saved.text;
        EXPECT_EQ(answer_json(load(c.org_id)), "YQ==") << "[" << c.org_id << "]";
    }
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.emplace_back(c.folder);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folders(), expected);
}

} // namespace
} // namespace orv::testing
