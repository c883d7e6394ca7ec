#include "platform/linux/temp_name_linux.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace orv::platform::linux_detail {

std::string random_temp_name(const std::string& stem)
{
    std::array<std::uint8_t, 8> random {};
    std::size_t got = 0;
    while (got < random.size()) {
        ssize_t n = ::getrandom(random.data() + got, random.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string name = stem + '.';
    for (std::uint8_t byte : random) {
        name += HEX[byte >> 4];
        name += HEX[byte & 0xF];
    }
    return name + ".tmp";
}

} // namespace orv::platform::linux_detail
