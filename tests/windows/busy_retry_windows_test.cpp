#include "platform/windows/busy_retry_windows.hpp"

#include <gtest/gtest.h>

namespace orv::platform::windows_detail {
namespace {

// An operation that fails `failures` times with `error` before it works.
struct Flaky {
    DWORD error;
    int failures;
    int attempts { 0 };

    bool operator()()
    {
        if (attempts++ < failures) {
            ::SetLastError(error);
            return false;
        }
        return true;
    }
};

TEST(BusyRetryWindows, WaitsOutOnlyTheErrorsOfAFileHeldForAMoment)
{
    constexpr int FOREVER = 1000;
    const int all_attempts = static_cast<int>(BUSY_WAITS_MS.size()) + 1;
    struct Case {
        const char* name;
        DWORD error;
        int failures;
        bool ok;
        int attempts;
    };
    const Case cases[] = {
        { "sharing violation, briefly", ERROR_SHARING_VIOLATION, 3, true, 4 },
        { "access denied, briefly", ERROR_ACCESS_DENIED, 3, true, 4 },
        { "mapped file, briefly", ERROR_USER_MAPPED_FILE, 3, true, 4 },
        { "not found", ERROR_FILE_NOT_FOUND, 3, false, 1 },
        { "disk full", ERROR_DISK_FULL, 3, false, 1 },
        { "sharing violation, for good", ERROR_SHARING_VIOLATION, FOREVER, false, all_attempts },
    };
    for (const auto& c : cases) {
        Flaky attempt { c.error, c.failures };
        bool ok = retry_while_busy([&] { return attempt(); });
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(attempt.attempts, c.attempts) << c.name;
        if (!ok) {
            EXPECT_EQ(::GetLastError(), c.error) << c.name;
        }
    }
}

// The question may call the system itself (is the path a folder?): the
// error answered is still the operation's own.
TEST(BusyRetryWindows, AskingWhetherToWaitKeepsTheOperationsError)
{
    Flaky attempt { ERROR_ACCESS_DENIED, 3 };
    bool ok = retry_while([&] { return attempt(); },
        [](DWORD) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(attempt.attempts, 1);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

} // namespace
} // namespace orv::platform::windows_detail
