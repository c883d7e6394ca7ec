#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <unistd.h>
#include <regex>
#include <set>
#include <sstream>

// A save under every fault that strace can inject at each of its system
// calls, in a process of its own (the fault driver): a kill, and each of
// the errors below. Each case is judged afterwards, by this process, from
// what is on disk: the snapshot loads as the old or the new one, byte for
// byte (the new one only once the rename has happened, or when the save
// said so); an interrupted call is retried, so the save succeeds; and after
// the next save nothing of ours is left in the folders.
namespace orv::testing {
namespace {

namespace fs = std::filesystem;

const std::string DRIVER = ORV_FAULT_DRIVER;
const std::string OLD = "b2xkIHNuYXBzaG90"; // "old snapshot"
const std::string NEW = "bmV3IHNuYXBzaG90IQ=="; // "new snapshot!"
const std::string NEXT = "bmV4dA=="; // "next"

struct ShellRun {
    std::string output;
    int status { -1 };
};

ShellRun run_shell(const std::string& command)
{
    ShellRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, got);
    run.status = ::pclose(pipe);
    return run;
}

// Why strace cannot be used here, or nothing when it can.
std::string strace_unavailable()
{
    ShellRun probe = run_shell("strace -qq -o /dev/null true 2>&1");
    if (probe.status == 0)
        return {};
    return "strace cannot trace here (not installed, or ptrace is not permitted): " + probe.output;
}

struct SaveCall {
    std::string name;
    int nth { 0 }; // counted from the start of the process, as strace's when= does
    bool after_rename { false };
};

// The system calls of the marked save in a trace of the driver.
std::vector<SaveCall> calls_of_save(const std::string& trace)
{
    std::vector<SaveCall> calls;
    std::map<std::string, int> counts;
    bool inside = false;
    bool renamed = false;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        auto open = line.find('(');
        if (open == std::string::npos || line.starts_with("+++") || line.starts_with("---"))
            continue;
        std::string name = line.substr(0, open);
        int nth = ++counts[name];
        if (line.find("/orv-fault-begin") != std::string::npos) {
            inside = true;
            continue;
        }
        if (line.find("/orv-fault-end") != std::string::npos)
            break;
        if (inside)
            calls.push_back(SaveCall { name, nth, renamed });
        if (inside && name.starts_with("rename") && line.find("\"shop.db\"") != std::string::npos)
            renamed = true;
    }
    return calls;
}

// Calls that take no error: running out of memory ends the process by
// design, and the identity calls cannot fail.
bool takes_no_error(const std::string& name)
{
    static const std::set<std::string> calls = { "brk", "mmap", "munmap", "mremap", "mprotect", "madvise", "geteuid",
        "getuid", "getegid", "getgid", "getpid", "gettid", "getppid" };
    return calls.contains(name);
}

// Calls that the kernel never interrupts; an injected EINTR there is simply
// an error like any other.
bool never_interrupted(const std::string& name)
{
    static const std::set<std::string> plain = { "newfstatat", "fstat", "statx", "lseek", "fcntl" };
    return plain.contains(name);
}

struct Fault {
    const char* name;
    const char* injection;
    bool interrupt;
};

const Fault FAULTS[] = {
    { "kill", "signal=SIGKILL", false },
    { "EINTR", "error=EINTR", true },
    { "EIO", "error=EIO", false },
    { "ENOSPC", "error=ENOSPC", false },
    { "EACCES", "error=EACCES", false },
};

class StoreFaultsTrace : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        if (auto why = strace_unavailable(); !why.empty())
            GTEST_SKIP() << why;
    }
};

class StoreFullDisk : public TempHome { };

struct FaultCase {
    bool earlier; // a snapshot is there before the save
    Fault fault;
};

std::vector<FaultCase> fault_cases()
{
    std::vector<FaultCase> cases;
    for (bool earlier : { true, false }) {
        for (const auto& fault : FAULTS)
            cases.push_back(FaultCase { earlier, fault });
    }
    return cases;
}

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.fault.name << (c.earlier ? " in a save" : " in a first save");
}

class StoreFaults : public TempHome, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override
    {
        // The cases judge what a save leaves, not whether the disk keeps it:
        // a RAM file system, where a flush costs nothing, keeps the table
        // fast. The full-disk test has a file system of its own.
        if (const char* saved = std::getenv("TMPDIR"))
            m_saved_tmpdir = saved;
        std::error_code error;
        if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
            ::setenv("TMPDIR", "/dev/shm", 1);
        TempHome::SetUp();
        if (auto why = strace_unavailable(); !why.empty())
            GTEST_SKIP() << why;
    }

    void TearDown() override
    {
        TempHome::TearDown();
        if (m_saved_tmpdir)
            ::setenv("TMPDIR", m_saved_tmpdir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    std::optional<std::string> m_saved_tmpdir;

    static CallResult save(std::string_view base64)
    {
        return call_command("save_shop_db", nlohmann::json { { "orgId", "org" }, { "dataBase64", base64 } });
    }

    static std::string loaded() { return json_or_error_text(call_command("load_shop_db", nlohmann::json { { "orgId", "org" } })); }

    static std::vector<std::string> entries(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void prepare(bool earlier)
    {
        fs::remove_all(data_home());
        if (earlier) {
            ASSERT_TRUE(save(OLD).ok());
        }
    }

    // Runs the fault at every system call of the save; gives the number of
    // cases run.
    int run_table(bool earlier, const Fault& fault)
    {
        prepare(earlier);
        const fs::path trace = root() / "trace";
        ShellRun traced = run_shell("strace -qq -o " + trace.string() + " " + DRIVER + " save org " + NEW);
        EXPECT_EQ(traced.output, "ok {\"path\":\"" + (store_root() / "org" / "shop.db").string() + "\"}\n");
        auto calls = calls_of_save(read_bytes(trace));
        EXPECT_GT(calls.size(), 10u);
        bool renames = std::any_of(calls.begin(), calls.end(), [](const SaveCall& c) { return c.after_rename; });
        EXPECT_TRUE(renames);

        const std::string old_answer = earlier ? "\"" + OLD + "\"" : "null";
        const std::string new_answer = "\"" + NEW + "\"";
        const std::regex our_temp(R"(\.shop\.db\.[0-9a-f]{16}\.tmp)");
        const std::regex key_file(R"([0-9a-f]{32}\.key)");
        int cases = 0;
        for (const auto& call : calls) {
            {
                if (takes_no_error(call.name) && fault.injection[0] == 'e')
                    continue;
                std::string label = std::string(fault.name) + " at " + call.name + " #" + std::to_string(call.nth)
                    + (earlier ? " of a save" : " of a first save");
                SCOPED_TRACE(label);
                prepare(earlier);
                ++cases;
                ShellRun run = run_shell("strace -qq -o /dev/null -e trace=" + call.name + " -e inject=" + call.name + ":"
                    + fault.injection + ":when=" + std::to_string(call.nth) + " " + DRIVER + " save org " + NEW + " 2>/dev/null");
                bool answered_ok = run.output.starts_with("ok ");
                bool answered_error = run.output.starts_with("error ");

                std::string now = loaded();
                EXPECT_TRUE(now == old_answer || now == new_answer) << now;
                if (answered_ok) {
                    EXPECT_EQ(now, new_answer);
                }
                if (answered_error && !call.after_rename) {
                    EXPECT_EQ(now, old_answer) << run.output;
                }
                if (fault.interrupt && !never_interrupted(call.name)) {
                    EXPECT_TRUE(answered_ok) << run.output;
                }
                // Only the folder flush follows the rename: the save then
                // says that it failed, and the new file is in place.
                if (call.after_rename && call.name == "fsync" && fault.injection[0] == 'e' && !fault.interrupt) {
                    EXPECT_TRUE(answered_error) << run.output;
                    EXPECT_EQ(now, new_answer);
                }
                if (std::string(fault.name) == "kill") {
                    EXPECT_TRUE(run.output.empty()) << run.output;
                }
                for (const auto& name : entries(store_root() / "org")) {
                    EXPECT_TRUE(name == "shop.db" || std::regex_match(name, our_temp)) << name;
                }

                // The next save tidies up after this one.
                EXPECT_TRUE(save(NEXT).ok());
                EXPECT_EQ(entries(store_root() / "org"), std::vector<std::string> { "shop.db" });
                EXPECT_EQ(loaded(), "\"" + NEXT + "\"");
                auto keys = entries(key_folder());
                EXPECT_EQ(keys.size(), 2u) << ::testing::PrintToString(keys);
                EXPECT_TRUE(std::find(keys.begin(), keys.end(), "current.key") != keys.end());
                for (const auto& name : keys) {
                    EXPECT_TRUE(name == "current.key" || std::regex_match(name, key_file)) << name;
                }
                if (HasFailure())
                    return cases;
            }
        }
        return cases;
    }
};

// A folder made by a first save is flushed into its parent before the save
// goes on: the data home's entry for the store root, the store root's for
// the organisation's folder.
TEST_F(StoreFaultsTrace, FirstSaveFlushesEachNewFolderIntoItsParent)
{
    const fs::path trace = root() / "trace";
    fs::create_directories(data_home());
    ShellRun traced = run_shell("strace -qq -y -e trace=mkdir,mkdirat,fsync -o " + trace.string() + " " + DRIVER + " save org " + NEW);
    ASSERT_TRUE(traced.output.starts_with("ok ")) << traced.output;
    const std::string text = read_bytes(trace);
    for (const auto& [folder, parent] : { std::pair { store_root(), data_home() }, std::pair { store_root() / "org", store_root() } }) {
        auto made = text.find("\"" + folder.string() + "\", 0777) = 0");
        ASSERT_NE(made, std::string::npos) << folder << "\n" << text;
        auto flushed = text.find("fsync(", made);
        ASSERT_NE(flushed, std::string::npos) << text;
        auto line_end = text.find('\n', flushed);
        EXPECT_NE(text.substr(flushed, line_end - flushed).find("<" + parent.string() + ">"), std::string::npos)
            << text.substr(flushed, line_end - flushed);
    }
}

// A real full disk: a small RAM file system in a mount namespace of its
// own, filled up, first before any key exists and then under an earlier
// snapshot. The answers are the fixed texts and the system's, the cause of a
// failed key goes to the log, and nothing is left behind.
TEST_F(StoreFullDisk, FailsTheSaveAndLeavesTheEarlierSnapshot)
{
    const fs::path disk = root() / "disk";
    fs::create_directories(disk);
    std::string mount = "mount -t tmpfs -o size=1m orv-full-disk " + disk.string();
    std::string unshare;
    for (const char* candidate : { "unshare -m", "unshare -r -m" }) {
        if (run_shell(std::string(candidate) + " sh -c '" + mount + "' 2>&1").status == 0) {
            unshare = candidate;
            break;
        }
    }
    if (unshare.empty())
        GTEST_SKIP() << "no private mount namespace here (unshare -m is not permitted)";

    const std::string data = disk.string() + "/data";
    const std::string org = data + "/Orvinel/org";
    const std::string driver = "XDG_DATA_HOME=" + data + " " + DRIVER;
    const std::string fill = "dd if=/dev/zero of=" + disk.string() + "/filler bs=4096 2>/dev/null; ";
    const std::string script = mount + " && mkdir -p " + data + " && " + fill
        // A first save on a full disk: no key can be written.
        + driver + " save-bytes org 100 list " + data + "/orvinel-keys 2>" + (root() / "log").string() + "; "
        + "grep -c 'No space left on device' " + (root() / "log").string() + "; rm " + disk.string() + "/filler; "
        + driver + " save-bytes org 20000 && " + fill
        // A save over an earlier snapshot on a full disk.
        + driver + " save-bytes org 200000 load org list " + org + " 2>/dev/null; rm " + disk.string() + "/filler; "
        + driver + " save-bytes org 200000 list " + org + " 2>/dev/null";
    ShellRun run = run_shell(unshare + " sh -c \"" + script + "\"");

    const std::string path_answer = "ok {\"path\":\"" + org + "/shop.db\"}";
    // 20000 times "z" in base64: "zzz" is "enp6", the last "zz" "eno=".
    std::string earlier = "\"";
    for (int i = 0; i < 20000 / 3; ++i)
        earlier += "enp6";
    earlier += "eno=\"";
    std::istringstream lines(run.output);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 9u) << run.output;
    EXPECT_EQ(got[0], "error Windows DPAPI could not encrypt the shop database");
    EXPECT_EQ(got[1], "ok"); // the key folder: empty
    EXPECT_EQ(got[2], "1"); // the cause, once
    EXPECT_EQ(got[3], path_answer);
    EXPECT_EQ(got[4], "error No space left on device (os error 28)");
    EXPECT_EQ(got[5], "ok " + earlier);
    EXPECT_EQ(got[6], "ok shop.db");
    EXPECT_EQ(got[7], path_answer);
    EXPECT_EQ(got[8], "ok shop.db");
}

TEST_P(StoreFaults, AtEverySystemCallOfTheSave)
{
    int cases = run_table(GetParam().earlier, GetParam().fault);
    std::printf("%d cases\n", cases);
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFaults, ::testing::ValuesIn(fault_cases()),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        return std::string(info.param.earlier ? "Save_" : "FirstSave_") + info.param.fault.name;
    });

} // namespace
} // namespace orv::testing
