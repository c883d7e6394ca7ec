#pragma once

#include <windows.h>

#include <dpapi.h>

#include <string>
#include <string_view>

// The system's own data-protection calls, as another program of this user
// (or an earlier version of this one) makes them.
namespace orv::testing {

struct Unprotected {
    bool ok { false };
    std::string plain;
    std::wstring description;
};

inline Unprotected system_unprotect(std::string_view blob, std::string_view entropy = {})
{
    DATA_BLOB input { static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data())) };
    DATA_BLOB extra { static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data())) };
    DATA_BLOB output {};
    LPWSTR description = nullptr;
    Unprotected result;
    result.ok = ::CryptUnprotectData(&input, &description, entropy.empty() ? nullptr : &extra, nullptr, nullptr,
        CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (result.ok) {
        result.plain.assign(reinterpret_cast<const char*>(output.pbData), output.cbData);
        result.description = description ? description : L"(none)";
        ::LocalFree(output.pbData);
        ::LocalFree(description);
    }
    return result;
}

inline std::string system_protect(std::string_view plain, std::string_view entropy = {})
{
    DATA_BLOB input { static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data())) };
    DATA_BLOB extra { static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data())) };
    DATA_BLOB output {};
    if (!::CryptProtectData(&input, nullptr, entropy.empty() ? nullptr : &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return {};
    std::string blob(reinterpret_cast<const char*>(output.pbData), output.cbData);
    ::LocalFree(output.pbData);
    return blob;
}

} // namespace orv::testing
