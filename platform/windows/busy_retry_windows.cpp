#include "platform/windows/busy_retry_windows.hpp"

namespace orv::platform::windows_detail {

bool is_busy_error(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

} // namespace orv::platform::windows_detail
