#include "platform/linux/xdg_home_linux.hpp"

#include <cstdlib>
#include <string_view>

namespace orv::platform::linux_detail {
namespace {

std::optional<std::string_view> absolute_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::string_view(value);
}

} // namespace

std::optional<NativePath> xdg_home(const char* variable, const char* under_home)
{
    if (auto value = absolute_variable(variable))
        return NativePath(std::string(*value));
    if (auto home = absolute_variable("HOME"))
        return join_path(NativePath(std::string(*home)), under_home);
    return std::nullopt;
}

} // namespace orv::platform::linux_detail
