#include "platform/file_system.hpp"

#include "tests/windows/folder_watcher.hpp"
#include "tests/windows/running_under_wine.hpp"
#include "tests/windows/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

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

    // What every file in the folder holds.
    std::vector<std::string> contents_of_every_file() const
    {
        std::vector<std::string> contents;
        for (const auto& entry : fs::directory_iterator(folder()))
            if (entry.is_regular_file())
                contents.push_back(read_bytes(entry.path()));
        return contents;
    }

    static Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
};

// Wine's ReplaceFileW makes an empty "rfXXXX.tmp" of its own beside the file
// and leaves it there when it fails; Windows leaves nothing.
bool wine_replace_leftover(const std::string& name)
{
    return running_under_wine() && name.starts_with("rf") && name.ends_with(".tmp");
}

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

// A reader that holds "shop.db" with ordinary sharing (reading and writing,
// not deletion), as indexers and backup tools do, keeps the replacement out
// while it holds it: a save waits a moment for it, then gives up with the
// sharing violation, leaving the earlier file whole and no file of ours.
TEST_F(FileSystemWindows, AtomicWriteWaitsForAReaderOfTheFileForAMoment)
{
    struct Case {
        const char* name;
        bool reader_lets_go_during_the_save;
        bool ok;
        std::string content_after;
    };
    const Case cases[] = {
        { "reader lets go a moment after the save began", true, true, "new content" },
        { "reader holds on until the save has answered", false, false, "earlier" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder()))
            fs::remove_all(entry.path());
        fs::path target = folder() / "shop.db";
        write_bytes(target, "earlier");
        std::atomic<HANDLE> reader = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(reader.load(), INVALID_HANDLE_VALUE);
        auto let_go = [&] {
            if (HANDLE held = reader.exchange(INVALID_HANDLE_VALUE); held != INVALID_HANDLE_VALUE)
                ::CloseHandle(held);
        };
        std::optional<FolderWatcher> watcher;
        if (c.reader_lets_go_during_the_save) {
            // The save has begun once its temporary file is there.
            watcher.emplace(folder(), [&](DWORD, const std::wstring&) {
                ::Sleep(100);
                let_go();
            });
            ASSERT_TRUE(watcher->armed());
        }
        auto written = platform::write_file_atomic(target, bytes_of("new content"));
        watcher.reset();
        let_go();

        EXPECT_EQ(written.has_value(), c.ok);
        if (!written) {
            EXPECT_EQ(written.error().os_code, std::optional<int>(ERROR_SHARING_VIOLATION));
        }
        EXPECT_EQ(read_bytes(target), c.content_after);
        auto names = entries();
        std::erase_if(names, wine_replace_leftover);
        EXPECT_EQ(names, std::vector<std::string> { "shop.db" });
    }
}

// A process that holds the file without sharing reading keeps a load out
// for as long as it holds it.
TEST_F(FileSystemWindows, ReadWaitsForAnExclusiveHolderForAMoment)
{
    fs::path target = folder() / "shop.db";
    write_bytes(target, "snapshot");
    for (bool lets_go : { true, false }) {
        SCOPED_TRACE(lets_go ? "holder lets go after 100 ms" : "holder holds on");
        HANDLE holder = ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        std::thread letting_go;
        if (lets_go)
            letting_go = std::thread([holder] {
                ::Sleep(100);
                ::CloseHandle(holder);
            });
        auto read = platform::read_file(target);
        if (lets_go)
            letting_go.join();
        else
            ::CloseHandle(holder);
        ASSERT_EQ(read.has_value(), lets_go);
        if (read) {
            EXPECT_EQ(std::string(read->begin(), read->end()), "snapshot");
        } else {
            EXPECT_EQ(read.error().os_code, std::optional<int>(ERROR_SHARING_VIOLATION));
        }
    }
}

// A stand-in for a virus scanner: it opens every file that appears in the
// folder as soon as the writer lets it, without sharing deletion, reads it
// and closes it again. A save
// whose temporary file it holds at the wrong moment must still end with one
// whole snapshot, old or new, and leave no temporary file of ours.
TEST_F(FileSystemWindows, ScannerThatOpensEachNewFileCostsNoSnapshot)
{
    fs::path target = folder() / "shop.db";
    write_bytes(target, "save 0");
    std::atomic<int> scanned { 0 };
    FolderWatcher scanner(folder(), [&](DWORD action, const std::wstring& name) {
        // Wine's ReplaceFileW makes a file of its own for each attempt,
        // which Windows does not: held by the scanner, each one fails the
        // next attempt, so only the files that Windows would see too are
        // scanned.
        if (action != FILE_ACTION_ADDED || wine_replace_leftover(fs::path(name).string()))
            return;
        // The writer holds it without sharing until it has closed it: the
        // scanner tries again until it gets in or the file is gone.
        HANDLE file = INVALID_HANDLE_VALUE;
        while (file == INVALID_HANDLE_VALUE) {
            file = ::CreateFileW((folder() / name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_SHARING_VIOLATION)
                return;
        }
        char buffer[64];
        DWORD got = 0;
        ::ReadFile(file, buffer, sizeof buffer, &got, nullptr);
        ::Sleep(1);
        ::CloseHandle(file);
        ++scanned;
    });
    ASSERT_TRUE(scanner.armed());

    constexpr int SAVES = 300;
    int failed = 0;
    int failed_with_both_lost = 0;
    int wrong_content = 0;
    std::map<int, int> failures_by_code;
    std::string previous = "save 0";
    for (int i = 1; i <= SAVES; ++i) {
        std::string content = "save " + std::to_string(i);
        auto written = platform::write_file_atomic(target, bytes_of(content));
        std::optional<std::string> now;
        if (fs::exists(target))
            now = read_bytes(target);
        if (written) {
            wrong_content += now != content;
            previous = content;
            continue;
        }
        ++failed;
        ++failures_by_code[written.error().os_code.value_or(-1)];
        if (!now) {
            auto held = contents_of_every_file();
            if (std::find(held.begin(), held.end(), content) == held.end()
                && std::find(held.begin(), held.end(), previous) == held.end())
                ++failed_with_both_lost;
        } else {
            wrong_content += now != previous;
        }
    }
    scanner.stop();
    std::cout << "scanner stand-in: " << SAVES << " saves, " << scanned << " files scanned, " << failed << " saves failed, "
              << failed_with_both_lost << " of them with both snapshots lost";
    for (auto [code, count] : failures_by_code)
        std::cout << "; os error " << code << ": " << count;
    std::cout << "\n";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(failed_with_both_lost, 0);
    EXPECT_EQ(wrong_content, 0);
    auto names = entries();
    std::erase_if(names, wine_replace_leftover);
    EXPECT_EQ(names, std::vector<std::string> { "shop.db" });
}

// Windows holds paths to MAX_PATH (Wine does not): it makes a folder whose
// path has at most MAX_PATH - 12 characters and opens a file whose path has
// at most MAX_PATH - 1. So every name that a save makes must fit beside a
// file in the longest folder that Windows makes, or an organisation whose
// folder could be made could not be saved.
TEST_F(FileSystemWindows, SaveInTheLongestFolderWindowsMakesStaysWithinMaxPath)
{
    constexpr std::size_t LONGEST_FOLDER = MAX_PATH - 12;
    constexpr std::size_t LONGEST_FILE = MAX_PATH - 1;
    std::wstring base = folder().native() + L'\\';
    ASSERT_LT(base.size(), LONGEST_FOLDER - 8);
    fs::path longest = base + std::wstring(LONGEST_FOLDER - base.size(), L'x');
    ASSERT_TRUE(platform::create_dir_all(longest).has_value());

    std::mutex mutex;
    std::vector<std::wstring> names;
    FolderWatcher watcher(longest, [&](DWORD, const std::wstring& name) {
        std::lock_guard lock(mutex);
        names.push_back(name);
    });
    ASSERT_TRUE(watcher.armed());
    // The first save moves its file into place, the second replaces.
    for (std::string_view content : { "first", "second" }) {
        ASSERT_TRUE(platform::write_file_atomic(longest / "shop.db", bytes_of(content)).has_value());
        EXPECT_EQ(read_bytes(longest / "shop.db"), content);
    }
    watcher.stop();

    ASSERT_FALSE(names.empty());
    for (const auto& name : names)
        EXPECT_LE(LONGEST_FOLDER + 1 + name.size(), LONGEST_FILE) << fs::path(name).string();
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
