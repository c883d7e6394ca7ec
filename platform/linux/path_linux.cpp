#include "platform/path.hpp"

#include "base/utf8.hpp"

namespace orv::platform {

NativePath path_from_text(std::string_view utf8)
{
    return NativePath(std::string(utf8));
}

NativePath join_path(const NativePath& path, const NativePath& component)
{
    std::string joined = path.native();
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    joined += component.native();
    return NativePath(std::move(joined));
}

std::string path_to_text_lossy(const NativePath& path)
{
    return utf8_lossy(path.native());
}

std::optional<std::string> name_to_text(const NativePath& name)
{
    if (!is_valid_utf8(name.native()))
        return std::nullopt;
    return name.native();
}

} // namespace orv::platform
