#include "platform/dir_listing.hpp"
#include "platform/file_system.hpp"

#include "tests/platform/temp_home.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::platform {
namespace {

namespace fs = std::filesystem;

class FileSystem : public testing::TempHome { };

TEST_F(FileSystem, CreateDirAllMakesMissingParentsAndAcceptsExistingFolders)
{
    fs::path deep = root() / "a" / "b" / "c";
    ASSERT_TRUE(create_dir_all(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(create_dir_all(deep));
    EXPECT_TRUE(create_dir_all(NativePath(deep.string() + "/")));

    write_bytes(root() / "file", "x");
    auto in_the_way = create_dir_all(root() / "file");
    ASSERT_FALSE(in_the_way);
    EXPECT_EQ(io_error_to_text(in_the_way.error()), "File exists (os error 17)");
    auto under_a_file = create_dir_all(root() / "file" / "sub");
    ASSERT_FALSE(under_a_file);
    EXPECT_EQ(io_error_to_text(under_a_file.error()), "Not a directory (os error 20)");
}

TEST_F(FileSystem, AtomicWriteReplacesTheWholeFileAndLeavesNothingElse)
{
    fs::path file = root() / "shop.db";
    const Bytes longer(10000, 'a');
    const Bytes shorter { 'b', 'c' };
    ASSERT_TRUE(write_file_atomic(file, longer));
    ASSERT_TRUE(write_file_atomic(file, shorter));
    auto read = read_file(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, shorter);
    ASSERT_TRUE(write_file_atomic(file, {}));
    EXPECT_EQ(fs::file_size(file), 0u);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "home", "shop.db" }));

    auto missing_folder = write_file_atomic(root() / "missing" / "shop.db", shorter);
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error().kind, IoErrorKind::NotFound);
}

TEST_F(FileSystem, ReadFileReadsFilesThatReportNoSize)
{
    auto status = read_file("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_GT(status->size(), 0u);
    auto missing = read_file(root() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(io_error_to_text(missing.error()), "No such file or directory (os error 2)");
}

TEST_F(FileSystem, MetadataAndRegularFileFollowLinks)
{
    write_bytes(root() / "file", "abc");
    fs::create_symlink(root() / "file", root() / "link");
    fs::create_symlink(root() / "nowhere", root() / "dangling");
    EXPECT_TRUE(platform::is_regular_file(root() / "link"));
    EXPECT_FALSE(platform::is_regular_file(root() / "dangling"));
    EXPECT_FALSE(platform::is_regular_file(root() / "home"));
    auto metadata = file_metadata(root() / "link");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->size, 3u);
    EXPECT_FALSE(metadata->is_directory);
    EXPECT_EQ(file_metadata(root() / "dangling").error().kind, IoErrorKind::NotFound);
    EXPECT_EQ(file_metadata(root() / "file" / "below").error().kind, IoErrorKind::NotFound);
}

TEST_F(FileSystem, ListingGivesEveryEntryButTheDotEntries)
{
    for (const char* name : { "one", ".hidden", "three" })
        write_bytes(root() / name, "");
    auto listing = DirListing::open(root());
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    for (;;) {
        auto entry = listing->next();
        ASSERT_TRUE(entry);
        if (!*entry)
            break;
        names.push_back((*entry)->native());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { ".hidden", "home", "one", "three" }));
    EXPECT_EQ(io_error_to_text(DirListing::open(root() / "one").error()), "Not a directory (os error 20)");
}

} // namespace
} // namespace orv::platform
