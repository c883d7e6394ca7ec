#include "platform/process.hpp"
#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"
#include "tests/store/in_child.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <csignal>
#include <set>
#include <sstream>

// What the Linux store meets on disk besides its own files: special files
// and huge files where a snapshot or a key should be, the temporary files
// of saves that were killed, a file-size limit, and keys it must refuse,
// whose cause it writes to the log.
namespace orv::testing {
namespace {

namespace fs = std::filesystem;

const std::string NOT_A_FILE = "Shop database file is not a regular file";
const std::string TOO_LARGE = "Shop database file is too large to unprotect (4 GiB or more)";
const std::string COULD_NOT_ENCRYPT = "Windows DPAPI could not encrypt the shop database";
const std::string COULD_NOT_DECRYPT = "Windows DPAPI could not decrypt the shop database";
constexpr rlim_t ONE_GIB = rlim_t { 1 } << 30;

class StoreFilesLinux : public TempHome {
protected:
    static CallResult save(std::string_view org_id, std::string_view base64)
    {
        return call_command("save_shop_db", nlohmann::json { { "orgId", org_id }, { "dataBase64", base64 } });
    }

    static CallResult load(std::string_view org_id)
    {
        return call_command("load_shop_db", nlohmann::json { { "orgId", org_id } });
    }

    fs::path snapshot() const { return store_root() / "org" / "shop.db"; }

    static std::vector<std::string> entries(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string id_file_of(const std::vector<std::string>& key_names)
    {
        for (const auto& name : key_names) {
            if (name != "current.key")
                return name;
        }
        return {};
    }
};

// Each case puts something in the place of a file and runs a command in a
// child process, which must answer at once (a FIFO used to hold it until a
// writer came) and without reading without bound (/dev/zero and sparse
// files used to be read whole, or until the process aborted).
TEST_F(StoreFilesLinux, SpecialAndHugeFilesAreRefusedAtOnce)
{
    struct Case {
        const char* name;
        void (*place)(const fs::path& snapshot, const fs::path& key_folder, const std::string& id_file);
        const char* command;
        std::string answer;
    };
    const Case cases[] = {
        { "FIFO at shop.db", [](const fs::path& s, const fs::path&, const std::string&) {
             fs::remove(s);
             ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0);
         }, "load_shop_db", NOT_A_FILE },
        { "shop.db linked to /dev/zero", [](const fs::path& s, const fs::path&, const std::string&) {
             fs::remove(s);
             fs::create_symlink("/dev/zero", s);
         }, "load_shop_db", NOT_A_FILE },
        { "sparse file of 4 GiB and 7 bytes", [](const fs::path& s, const fs::path&, const std::string&) {
             int fd = ::open(s.c_str(), O_WRONLY | O_TRUNC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "OVENC1\n\x01", 8), 8);
             ASSERT_EQ(::ftruncate(fd, (off_t { 1 } << 32) + 7), 0);
             ::close(fd);
         }, "load_shop_db", TOO_LARGE },
        { "sparse file of 8 GiB", [](const fs::path& s, const fs::path&, const std::string&) {
             int fd = ::open(s.c_str(), O_WRONLY | O_TRUNC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "OVENC1\n\x01", 8), 8);
             ASSERT_EQ(::ftruncate(fd, off_t { 1 } << 33), 0);
             ::close(fd);
         }, "load_shop_db", TOO_LARGE },
        { "FIFO at the snapshot's key file", [](const fs::path&, const fs::path& k, const std::string& id_file) {
             fs::remove(k / id_file);
             fs::remove(k / "current.key");
             ASSERT_EQ(::mkfifo((k / id_file).c_str(), 0600), 0);
         }, "load_shop_db", COULD_NOT_DECRYPT },
        { "FIFO at the current key", [](const fs::path&, const fs::path& k, const std::string&) {
             fs::remove(k / "current.key");
             ASSERT_EQ(::mkfifo((k / "current.key").c_str(), 0600), 0);
         }, "save_shop_db", COULD_NOT_ENCRYPT },
        { "FIFO at shop.db, saved over", [](const fs::path& s, const fs::path&, const std::string&) {
             fs::remove(s);
             ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0);
         }, "save_shop_db", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data_home());
        ASSERT_TRUE(save("org", "YWJjZA==").ok());
        c.place(snapshot(), key_folder(), id_file_of(key_folder_entries()));
        auto outcome = run_in_child([&] {
            auto answer = call_json(c.command, R"({"orgId":"org","dataBase64":"eHl6"})");
            return answer.ok() && c.answer.empty() ? std::string() : answer.text;
        }, ChildLimits { ONE_GIB });
        EXPECT_TRUE(outcome.returned) << "ended by signal " << outcome.signal;
        EXPECT_EQ(outcome.text, c.answer);
    }
    // The FIFO that was saved over is a snapshot now.
    EXPECT_EQ(answer_json(load("org")), "eHl6");
}

TEST_F(StoreFilesLinux, ASaveRemovesOnlyTheTemporaryFilesOfOursThatNobodyHolds)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    const fs::path folder = store_root() / "org";
    const std::vector<std::string> abandoned = { ".shop.db.0123456789abcdef.tmp", ".shop.db.fedcba9876543210.tmp" };
    const std::vector<std::string> not_ours = {
        ".shop.db.0123456789ABCDEF.tmp", // upper case
        ".shop.db.0123456789abcde.tmp", // 15 digits
        ".shop.db.0123456789abcdef.tmp.x",
        ".other.db.0123456789abcdef.tmp",
        "shop.db.0123456789abcdef.tmp",
        "notes.txt",
    };
    for (const auto& name : abandoned)
        write_bytes(folder / name, std::string(1000, 'x'));
    for (const auto& name : not_ours)
        write_bytes(folder / name, "mine");
    // Named like ours but not a file of ours: a folder and a link.
    fs::create_directory(folder / ".shop.db.1111111111111111.tmp");
    fs::create_symlink("notes.txt", folder / ".shop.db.2222222222222222.tmp");
    // One that a save in progress holds.
    const std::string held = ".shop.db.3333333333333333.tmp";
    write_bytes(folder / held, "in progress");
    int holder = ::open((folder / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ASSERT_TRUE(save("org", "eHl6").ok());
    std::vector<std::string> expected = not_ours;
    expected.insert(expected.end(), { ".shop.db.1111111111111111.tmp", ".shop.db.2222222222222222.tmp", held, "shop.db" });
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(folder), expected);

    ::close(holder);
    ASSERT_TRUE(save("org", "eHl6").ok());
    expected.erase(std::find(expected.begin(), expected.end(), held));
    EXPECT_EQ(entries(folder), expected);
    EXPECT_EQ(answer_json(load("org")), "eHl6");
}

// A key creation that was killed left its temporary file, a copy of a key
// (the first release's name for it too).
TEST_F(StoreFilesLinux, KeyTemporaryFilesThatNobodyHoldsAreRemoved)
{
    fs::create_directories(key_folder());
    fs::permissions(key_folder(), fs::perms::owner_all);
    for (const char* name : { ".key.0123456789abcdef.tmp", ".snapshot.key.0123456789abcdef.tmp" }) {
        write_bytes(key_folder() / name, std::string(32, 'k'));
        fs::permissions(key_folder() / name, fs::perms::owner_read | fs::perms::owner_write);
    }
    write_bytes(key_folder() / "notes.txt", "mine");
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    auto names = key_folder_entries();
    std::string id_file = id_file_of(names);
    EXPECT_EQ(id_file.size(), 32u + 4u);
    std::vector<std::string> expected { "current.key", id_file, "notes.txt" };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Without SIGXFSZ ignored, a write past the file-size limit ends the
// process; the shell ignores it at start-up, so the save answers the error
// and the earlier snapshot stays.
TEST_F(StoreFilesLinux, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProcess)
{
    ASSERT_TRUE(save("org", "YWJjZA==").ok());
    const std::string earlier = read_bytes(snapshot());
    struct Case {
        bool prepared;
        bool returned;
        int signal;
        const char* answer;
    };
    for (const Case& c : { Case { true, true, 0, "File too large (os error 27)" }, Case { false, false, SIGXFSZ, "" } }) {
        auto outcome = run_in_child([&] {
            std::signal(SIGXFSZ, SIG_DFL);
            if (c.prepared)
                platform::prepare_process_for_file_writes();
            rlimit small { 4096, 4096 };
            ::setrlimit(RLIMIT_FSIZE, &small);
            return save("org", std::string(8000, 'A')).text;
        });
        EXPECT_EQ(outcome.returned, c.returned) << c.prepared;
        EXPECT_EQ(outcome.signal, c.signal) << c.prepared;
        EXPECT_EQ(outcome.text, c.answer) << c.prepared;
        EXPECT_EQ(read_bytes(snapshot()), earlier);
    }
    ASSERT_TRUE(save("org", "eHl6").ok());
    EXPECT_EQ(entries(store_root() / "org"), std::vector<std::string> { "shop.db" });
}

// The answers stay the fixed texts; the log says why, once for each cause
// however often it recurs.
TEST_F(StoreFilesLinux, RefusedKeysWriteTheirCauseToTheLogOnce)
{
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& key_folder);
        const char* command;
        std::string answer;
        std::string cause;
        bool needs_root;
    };
    const Case cases[] = {
        { "key file of mode 0644", [](const fs::path& k) {
             for (const auto& entry : fs::directory_iterator(k))
                 ::chmod(entry.path().c_str(), 0644);
         }, "load_shop_db", COULD_NOT_DECRYPT, "has mode 0644; it must be 0600", false },
        { "key folder of mode 0755", [](const fs::path& k) { ::chmod(k.c_str(), 0755); }, "save_shop_db", COULD_NOT_ENCRYPT,
            "has mode 0755; it must be 0700", false },
        { "key folder of another owner", [](const fs::path& k) { ASSERT_EQ(::chown(k.c_str(), 65534, 65534), 0); },
            "load_shop_db", COULD_NOT_DECRYPT, "is owned by user 65534", true },
        { "every key gone", [](const fs::path& k) {
             for (const auto& entry : fs::directory_iterator(k))
                 fs::remove(entry.path());
         }, "load_shop_db", COULD_NOT_DECRYPT, "that the snapshot was made with", false },
        { "key file of 31 bytes", [](const fs::path& k) {
             for (const auto& entry : fs::directory_iterator(k))
                 fs::resize_file(entry.path(), 31);
         }, "save_shop_db", COULD_NOT_ENCRYPT, "holds 31 bytes, not 32", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0)
            continue;
        fs::remove_all(data_home());
        ASSERT_TRUE(save("org", "YWJjZA==").ok());
        c.spoil(key_folder());
        auto outcome = run_in_child([&] {
            std::string answers;
            for (int i = 0; i < 3; ++i)
                answers += call_json(c.command, R"({"orgId":"org","dataBase64":"eHl6"})").text + "\n";
            return answers;
        });
        EXPECT_EQ(outcome.text, c.answer + "\n" + c.answer + "\n" + c.answer + "\n");
        EXPECT_GE(occurrences(outcome.log, c.cause), 1) << outcome.log;
        // Three calls, and no cause twice: each warning's text (after the
        // time stamp) is new.
        std::set<std::string> causes;
        std::istringstream lines(outcome.log);
        for (std::string line; std::getline(lines, line);) {
            auto at = line.find("WARNING **: ");
            if (at == std::string::npos)
                continue;
            auto text = line.substr(line.find(": ", at + 12) + 2);
            EXPECT_TRUE(causes.insert(text).second) << "logged twice: " << text;
        }
    }
}

} // namespace
} // namespace orv::testing
