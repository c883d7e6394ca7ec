#include "platform/windows/temp_name_windows.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <cstdint>

namespace orv::platform::windows_detail {

std::wstring random_temp_name()
{
    constexpr int CHARACTERS = 5;
    std::array<std::uint8_t, CHARACTERS> random {};
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(random.size()),
            BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return {};
    // Letters of one case only: names differ in more than case on every
    // file system.
    static constexpr wchar_t DIGITS[] = L"0123456789abcdefghijklmnopqrstuv";
    std::wstring name = L"~";
    for (std::uint8_t byte : random)
        name += DIGITS[byte & 0x1F];
    return name + L".tmp";
}

} // namespace orv::platform::windows_detail
