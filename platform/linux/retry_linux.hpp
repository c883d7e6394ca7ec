#pragma once

#include <cerrno>

namespace orv::platform::linux_detail {

// Runs a system call again for as long as a signal interrupts it (-1 with
// EINTR), and gives its last result.
template <class Call>
auto retry_interrupted(Call call)
{
    for (;;) {
        auto result = call();
        if (!(result == -1 && errno == EINTR))
            return result;
    }
}

} // namespace orv::platform::linux_detail
