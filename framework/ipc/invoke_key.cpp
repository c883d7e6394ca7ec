#include "framework/ipc/invoke_key.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace orv::ipc {

std::string new_invoke_key()
{
    if (sodium_init() < 0)
        throw std::runtime_error("the system's random source is not available");
    std::array<unsigned char, 32> raw {};
    randombytes_buf(raw.data(), raw.size());
    std::string hex(raw.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

bool invoke_key_matches(std::string_view expected, std::string_view given)
{
    if (expected.empty() || expected.size() != given.size())
        return false;
    return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

} // namespace orv::ipc
