#include "platform/dir_listing.hpp"

#include "tests/windows/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace orv::testing {
namespace {

namespace fs = std::filesystem;

class DirListingWindows : public ScratchFolder {
protected:
    static platform::IoResult<std::vector<std::wstring>> list(const fs::path& path)
    {
        auto listing = platform::DirListing::open(path);
        if (!listing)
            return platform::IoFailure(listing.error());
        std::vector<std::wstring> names;
        for (;;) {
            auto entry = listing->next();
            if (!entry)
                return platform::IoFailure(entry.error());
            if (!*entry)
                return names;
            names.push_back((*entry)->native());
        }
    }
};

TEST_F(DirListingWindows, GivesEveryEntryButDotAndDotDot)
{
    fs::create_directory(folder() / "Folder");
    write_bytes(folder() / "file.txt", "x");
    write_bytes(folder() / L"caf\u00E9", "x");
    auto names = list(folder());
    ASSERT_TRUE(names.has_value());
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::wstring> { L"Folder", L"caf\u00E9", L"file.txt" }));
}

TEST_F(DirListingWindows, EmptyFolderGivesNothing)
{
    auto names = list(folder());
    ASSERT_TRUE(names.has_value());
    EXPECT_TRUE(names->empty());
    // Asking again after the end stays at the end.
    auto listing = platform::DirListing::open(folder());
    ASSERT_TRUE(listing.has_value());
    for (int call = 0; call < 2; ++call) {
        auto entry = listing->next();
        ASSERT_TRUE(entry.has_value());
        EXPECT_FALSE(entry->has_value());
    }
}

TEST_F(DirListingWindows, MissingFolderOrAFileIsAFailure)
{
    auto missing = list(folder() / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, platform::IoErrorKind::NotFound);

    write_bytes(folder() / "file", "x");
    EXPECT_FALSE(list(folder() / "file").has_value());
}

} // namespace
} // namespace orv::testing
