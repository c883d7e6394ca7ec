#pragma once

#include <windows.h>

namespace orv::testing {

// Wine's ntdll exports its version; Windows' does not.
inline bool running_under_wine()
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace orv::testing
