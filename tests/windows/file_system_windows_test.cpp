#include "platform/file_system.hpp"

#include "tests/windows/running_under_wine.hpp"
#include "tests/windows/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace orv::testing {
namespace {

namespace fs = std::filesystem;
using platform::IoErrorKind;

class FileSystemWindows : public ScratchFolder {
protected:
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
};

TEST_F(FileSystemWindows, AtomicWriteCreatesThenReplacesAndLeavesNoTemporaryFile)
{
    fs::path target = folder() / "shop.db";
    for (std::string_view content : { "first", "second, longer than the first", "", "x" }) {
        ASSERT_TRUE(platform::write_file_atomic(target, bytes_of(content)).has_value()) << content;
        EXPECT_EQ(read_bytes(target), content);
        EXPECT_EQ(entries(), std::vector<std::string> { "shop.db" });
    }
}

TEST_F(FileSystemWindows, AtomicWriteOverAFolderFailsAndKeepsTheFolder)
{
    fs::path target = folder() / "shop.db";
    fs::create_directories(target / "inside");
    auto written = platform::write_file_atomic(target, bytes_of("new"));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().os_code, std::optional<int>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(entries(), std::vector<std::string> { "shop.db" });
}

TEST_F(FileSystemWindows, AtomicWriteIntoAMissingFolderFailsAndCreatesNothing)
{
    auto written = platform::write_file_atomic(folder() / "missing" / "shop.db", bytes_of("new"));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, IoErrorKind::NotFound);
    EXPECT_TRUE(entries().empty());
}

// A reader that holds the file open without sharing deletion keeps the
// replacement out; the earlier content stays whole and our temporary file
// goes away.
TEST_F(FileSystemWindows, AtomicWriteThatCannotReplaceKeepsTheEarlierFile)
{
    fs::path target = folder() / "shop.db";
    write_bytes(target, "earlier");
    HANDLE reader = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    auto written = platform::write_file_atomic(target, bytes_of("new content"));
    ::CloseHandle(reader);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(read_bytes(target), "earlier");

    auto names = entries();
    if (running_under_wine()) {
        // Wine's ReplaceFileW makes an empty "rfXXXX.tmp" of its own beside
        // the file and leaves it there when it fails; Windows leaves nothing.
        auto wine_leftover = [](const std::string& name) { return name.starts_with("rf") && name.ends_with(".tmp"); };
        EXPECT_EQ(std::count_if(names.begin(), names.end(), wine_leftover), 1);
        std::erase_if(names, wine_leftover);
    }
    EXPECT_EQ(names, std::vector<std::string> { "shop.db" });
}

TEST_F(FileSystemWindows, ReadGivesTheWholeFileOrTheFailure)
{
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    write_bytes(folder() / "big", big);
    auto read = platform::read_file(folder() / "big");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::string(read->begin(), read->end()), big);

    auto missing = platform::read_file(folder() / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);

    fs::create_directory(folder() / "sub");
    auto of_folder = platform::read_file(folder() / "sub");
    ASSERT_FALSE(of_folder.has_value());
    EXPECT_EQ(of_folder.error().os_code, std::optional<int>(ERROR_ACCESS_DENIED));
}

TEST_F(FileSystemWindows, MetadataTellsFoldersFromFiles)
{
    write_bytes(folder() / "file", "12345");
    fs::create_directory(folder() / "sub");
    auto file = platform::file_metadata(folder() / "file");
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(file->is_directory);
    EXPECT_EQ(file->size, 5u);
    auto sub = platform::file_metadata(folder() / "sub");
    ASSERT_TRUE(sub.has_value());
    EXPECT_TRUE(sub->is_directory);
    EXPECT_EQ(platform::file_metadata(folder() / "missing").error().kind, IoErrorKind::NotFound);

    EXPECT_TRUE(platform::is_regular_file(folder() / "file"));
    EXPECT_FALSE(platform::is_regular_file(folder() / "sub"));
    EXPECT_FALSE(platform::is_regular_file(folder() / "missing"));
}

TEST_F(FileSystemWindows, CreateDirAllMakesEveryMissingFolder)
{
    fs::path deep = folder() / "a" / "b" / "c";
    ASSERT_TRUE(platform::create_dir_all(deep).has_value());
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(platform::create_dir_all(deep).has_value());
    // Forward slashes and a final separator are folders all the same.
    ASSERT_TRUE(platform::create_dir_all(platform::NativePath(folder().native() + L"/d/e\\")).has_value());
    EXPECT_TRUE(fs::is_directory(folder() / "d" / "e"));
}

TEST_F(FileSystemWindows, CreateDirAllFailsWhereAFileStands)
{
    write_bytes(folder() / "file", "x");
    auto over = platform::create_dir_all(folder() / "file");
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().os_code, std::optional<int>(ERROR_ALREADY_EXISTS));

    // The missing folders are made from the top down, so the failure is that
    // of making the file's own name a folder.
    auto below = platform::create_dir_all(folder() / "file" / "a" / "b");
    ASSERT_FALSE(below.has_value());
    EXPECT_EQ(below.error().os_code, std::optional<int>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(read_bytes(folder() / "file"), "x");
}

} // namespace
} // namespace orv::testing
