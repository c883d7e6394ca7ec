#include "platform/protected_file.hpp"

namespace orv::platform {

// The system keeps the keys of its data protection; there is nothing to set
// aside.
IoResult<void> keep_if_no_key_opens(const NativePath&, std::span<const std::uint8_t>, std::span<const std::uint8_t>)
{
    return {};
}

} // namespace orv::platform
