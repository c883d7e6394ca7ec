#include "platform/path.hpp"

#include "platform/windows/utf16_windows.hpp"

namespace orv::platform {

using windows_detail::Utf16Errors;

NativePath path_from_text(std::string_view utf8)
{
    return NativePath(windows_detail::utf8_to_utf16(utf8));
}

NativePath join_path(const NativePath& path, const NativePath& component)
{
    std::wstring joined = path.native();
    if (joined.empty() || (joined.back() != L'\\' && joined.back() != L'/'))
        joined += L'\\';
    joined += component.native();
    return NativePath(std::move(joined));
}

std::string path_to_text_lossy(const NativePath& path)
{
    return *windows_detail::utf16_to_utf8(path.native(), Utf16Errors::Replace);
}

std::optional<std::string> name_to_text(const NativePath& name)
{
    return windows_detail::utf16_to_utf8(name.native(), Utf16Errors::Refuse);
}

} // namespace orv::platform
