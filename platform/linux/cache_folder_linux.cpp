#include "platform/cache_folder.hpp"

#include "platform/linux/xdg_home_linux.hpp"

namespace orv::platform {

std::optional<NativePath> user_cache_dir()
{
    return linux_detail::xdg_home("XDG_CACHE_HOME", ".cache");
}

} // namespace orv::platform
