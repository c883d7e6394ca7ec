#include "platform/known_folders.hpp"

#include "platform/linux/xdg_home_linux.hpp"

namespace orv::platform {

std::optional<NativePath> roaming_app_data_dir()
{
    return linux_detail::xdg_home("XDG_DATA_HOME", ".local/share");
}

} // namespace orv::platform
