#include "tests/platform/store_sandbox.hpp"
#include "tests/store/call_command.hpp"
#include "tests/windows/system_data_protection.hpp"

#include <gtest/gtest.h>

// The protected snapshot file as a format: "OVENC1\n" and then a blob that
// the system's own calls read and write, with no description and no
// entropy, so that any program of this user can open it.
namespace orv::testing {
namespace {

namespace fs = std::filesystem;

const std::string MAGIC = "OVENC1\n";

class SnapshotFormatWindows : public StoreSandbox {
protected:
    fs::path snapshot() const { return store_root() / "org" / "shop.db"; }
};

TEST_F(SnapshotFormatWindows, SavedFileIsTheMagicAndABlobOfTheSystem)
{
    // "abcd"
    ASSERT_TRUE(call_command("save_shop_db", nlohmann::json { { "orgId", "org" }, { "dataBase64", "YWJjZA==" } }).ok());
    std::string file = read_bytes(snapshot());
    ASSERT_EQ(file.substr(0, 7), MAGIC);
    auto opened = system_unprotect(std::string_view(file).substr(7));
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.plain, "abcd");
    EXPECT_EQ(opened.description, L"");
}

TEST_F(SnapshotFormatWindows, FileMadeWithTheSystemCallsLoads)
{
    fs::create_directories(store_root() / "org");
    std::string blob = system_protect("{\"orders\":[]}");
    ASSERT_FALSE(blob.empty());
    write_bytes(snapshot(), MAGIC + blob);
    auto loaded = call_json("load_shop_db", R"({"orgId":"org"})");
    ASSERT_TRUE(loaded.ok()) << loaded.text;
    EXPECT_EQ(answer_json(loaded), "eyJvcmRlcnMiOltdfQ==");
}

// Stands in for a file of another user, whose secret this user lacks.
TEST_F(SnapshotFormatWindows, BlobBoundToAnotherSecretDoesNotLoad)
{
    fs::create_directories(store_root() / "org");
    std::string blob = system_protect("{\"orders\":[]}", "another secret");
    ASSERT_FALSE(blob.empty());
    ASSERT_TRUE(system_unprotect(blob, "another secret").ok);
    write_bytes(snapshot(), MAGIC + blob);
    EXPECT_EQ(call_json("load_shop_db", R"({"orgId":"org"})").text, "Windows DPAPI could not decrypt the shop database");
    EXPECT_EQ(read_bytes(snapshot()), MAGIC + blob);
}

} // namespace
} // namespace orv::testing
