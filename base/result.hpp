#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace orv {

// Every failure that ends up as text for the page travels as a value.
// Exceptions are kept for start-up failures only.
template <class T>
using Result = std::expected<T, std::string>;

using Error = std::unexpected<std::string>;

inline Error make_error(std::string text) { return Error(std::move(text)); }

using Bytes = std::vector<std::uint8_t>;

} // namespace orv
