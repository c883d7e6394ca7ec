#include "platform/known_folders.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>

namespace orv::platform {

std::optional<NativePath> roaming_app_data_dir()
{
    PWSTR text = nullptr;
    HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &text);
    if (result != S_OK) {
        // The text must be released whatever the call answered.
        ::CoTaskMemFree(text);
        return std::nullopt;
    }
    std::wstring copy(text, std::wcslen(text));
    ::CoTaskMemFree(text);
    return NativePath(std::move(copy));
}

} // namespace orv::platform
