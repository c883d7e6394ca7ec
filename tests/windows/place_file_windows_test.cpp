#include "platform/windows/place_file_windows.hpp"

#include "platform/windows/unique_handle_windows.hpp"
#include "tests/windows/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace orv::platform::windows_detail {
namespace {

namespace fs = std::filesystem;

class PlaceFileWindows : public orv::testing::ScratchFolder {
protected:
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static FileIdentity identity_of_path(const fs::path& path)
    {
        UniqueHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(file.valid());
        auto identity = identity_of(file.get());
        EXPECT_TRUE(identity.has_value());
        return identity.value_or(FileIdentity {});
    }
};

// What a failed ReplaceFileW or MoveFileExW can leave on disk, and what must
// remain of it afterwards: never less than one whole snapshot.
TEST_F(PlaceFileWindows, AfterAFailedPlacementWhatIsOnDiskDecides)
{
    enum class Before { Nothing, EarlierFile };
    enum class Left { AsItWas, EarlierFileTakenAway, EarlierFileUnderAnotherName, TempAlreadyInPlace };
    struct Case {
        const char* name;
        Before before;
        Left left;
        bool another_process_holds_temp;
        bool ok;
        std::vector<std::string> entries_after;
        std::optional<std::string> shop_db_after;
    };
    const Case cases[] = {
        { "replace failed before touching anything", Before::EarlierFile, Left::AsItWas, false, false, { "shop.db" }, "old" },
        { "replace took the earlier file away (1176)", Before::EarlierFile, Left::EarlierFileTakenAway, false, true, { "shop.db" }, "new" },
        { "replace left the earlier file under another name (1177)", Before::EarlierFile, Left::EarlierFileUnderAnotherName, false,
            true, { "moved-aside", "shop.db" }, "new" },
        { "our file is in place after all", Before::EarlierFile, Left::TempAlreadyInPlace, false, true, { "shop.db" }, "new" },
        { "a first save whose move failed", Before::Nothing, Left::AsItWas, false, false, {}, std::nullopt },
        { "only copy held by another process for longer than the wait", Before::EarlierFile, Left::EarlierFileTakenAway, true, false,
            { "~temp.tmp" }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder()))
            fs::remove_all(entry.path());
        fs::path target = folder() / "shop.db";
        fs::path temp = folder() / "~temp.tmp";
        if (c.before == Before::EarlierFile)
            write_bytes(target, "old");
        write_bytes(temp, "new");
        FileIdentity temp_identity = identity_of_path(temp);
        switch (c.left) {
        case Left::AsItWas:
            break;
        case Left::EarlierFileTakenAway:
            fs::remove(target);
            break;
        case Left::EarlierFileUnderAnotherName:
            fs::rename(target, folder() / "moved-aside");
            break;
        case Left::TempAlreadyInPlace:
            fs::rename(temp, target);
            break;
        }
        UniqueHandle holder;
        if (c.another_process_holds_temp)
            holder = UniqueHandle(
                ::CreateFileW(temp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));

        auto settled = settle_failed_placement(temp.native(), temp_identity, target.native(), c.before == Before::EarlierFile,
            ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        holder = UniqueHandle();

        EXPECT_EQ(settled.has_value(), c.ok);
        if (!settled) {
            EXPECT_EQ(settled.error().os_code, std::optional<int>(ERROR_UNABLE_TO_MOVE_REPLACEMENT));
        }
        EXPECT_EQ(entries(), c.entries_after);
        if (c.shop_db_after) {
            EXPECT_EQ(read_bytes(target), *c.shop_db_after);
        }
        if (fs::exists(temp)) {
            EXPECT_EQ(read_bytes(temp), "new");
        }
        if (fs::exists(folder() / "moved-aside")) {
            EXPECT_EQ(read_bytes(folder() / "moved-aside"), "old");
        }
    }
}

} // namespace
} // namespace orv::platform::windows_detail
