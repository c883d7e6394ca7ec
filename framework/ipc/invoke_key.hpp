#pragma once

#include <string>
#include <string_view>

namespace orv::ipc {

// A fresh key for this run: 32 random bytes from the system's random source,
// written as 64 lower-case hexadecimal digits.
std::string new_invoke_key();

// Compares in time independent of where the texts first differ, so a page
// cannot learn the key byte by byte from how fast it is refused.
bool invoke_key_matches(std::string_view expected, std::string_view given);

} // namespace orv::ipc
