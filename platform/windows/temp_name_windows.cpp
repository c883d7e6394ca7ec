#include "platform/windows/temp_name_windows.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <cstdint>

namespace orv::platform::windows_detail {

std::wstring random_temp_name(const std::wstring& stem)
{
    std::array<std::uint8_t, 8> random {};
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(random.size()),
            BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return {};
    static constexpr wchar_t HEX[] = L"0123456789abcdef";
    std::wstring name = stem + L'.';
    for (std::uint8_t byte : random) {
        name += HEX[byte >> 4];
        name += HEX[byte & 0xF];
    }
    return name + L".tmp";
}

} // namespace orv::platform::windows_detail
