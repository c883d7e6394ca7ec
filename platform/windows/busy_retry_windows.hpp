#pragma once

#include <windows.h>

#include <array>

namespace orv::platform::windows_detail {

// The errors that a file gives while another process holds it for a moment:
// virus scanners, indexers and backup tools open new and changed files all
// the time, often without sharing deletion (ERROR_SHARING_VIOLATION), and a
// file that such a reader keeps open after it was replaced is pending
// deletion (ERROR_ACCESS_DENIED); a mapped file refuses to be replaced
// (ERROR_USER_MAPPED_FILE).
[[nodiscard]] bool is_busy_error(DWORD error);

// The waits between attempts, in milliseconds: growing, about one second in
// all, so that a brief hold is waited out and a lasting one answered soon.
inline constexpr std::array<DWORD, 10> BUSY_WAITS_MS = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };

// Runs `attempt`, a call that returns false with the last error set when it
// fails, again after each wait while it fails with an error for which
// `worth_waiting(error)` holds. Gives the last attempt's result, with its
// last error still set.
template <class Attempt, class WorthWaiting>
bool retry_while(Attempt&& attempt, WorthWaiting&& worth_waiting)
{
    for (DWORD wait : BUSY_WAITS_MS) {
        if (attempt())
            return true;
        DWORD error = ::GetLastError();
        if (!worth_waiting(error)) {
            ::SetLastError(error);
            return false;
        }
        ::Sleep(wait);
    }
    return attempt();
}

template <class Attempt>
bool retry_while_busy(Attempt&& attempt)
{
    return retry_while(attempt, is_busy_error);
}

} // namespace orv::platform::windows_detail
