#include "platform/linux/warn_once_linux.hpp"

#include "platform/io_error.hpp"

#include <glib.h>

#include <mutex>
#include <set>

namespace orv::platform::linux_detail {

void warn_once(const std::string& cause)
{
    static std::mutex guard;
    static std::set<std::string> logged;
    {
        std::lock_guard lock(guard);
        if (!logged.insert(cause).second)
            return;
    }
    g_log("orvinel-store", G_LOG_LEVEL_WARNING, "%s", cause.c_str());
}

std::string with_errno(const std::string& what)
{
    return what + ": " + io_error_to_text(last_os_error());
}

} // namespace orv::platform::linux_detail
