#include "platform/known_folders.hpp"

#include "platform/path.hpp"

#include <cstdlib>
#include <string_view>

namespace orv::platform {

namespace {

// An empty or relative value is ignored, as the XDG base directory rules ask.
std::optional<std::string_view> absolute_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::string_view(value);
}

} // namespace

std::optional<NativePath> roaming_app_data_dir()
{
    if (auto data_home = absolute_variable("XDG_DATA_HOME"))
        return NativePath(std::string(*data_home));
    if (auto home = absolute_variable("HOME"))
        return join_path(join_path(NativePath(std::string(*home)), ".local"), "share");
    return std::nullopt;
}

} // namespace orv::platform
