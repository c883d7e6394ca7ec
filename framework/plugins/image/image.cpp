#include "framework/plugins/image/image.hpp"

#include <limits>
#include <string>

namespace orv::plugins {

namespace {

std::string size_text(std::uint32_t width, std::uint32_t height)
{
    return std::to_string(width) + " × " + std::to_string(height);
}

std::string bytes_text(std::size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

} // namespace

Result<std::uint32_t> Image::byte_count(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return make_error("an image needs a width and a height of at least 1, not " + size_text(width, height));
    // Both below 2^32, so their product fits in 64 bits; the check keeps the
    // multiplication by 4 from wrapping as well.
    std::uint64_t pixels = std::uint64_t { width } * height;
    if (pixels > std::numeric_limits<std::uint32_t>::max() / 4)
        return make_error("an image of " + size_text(width, height)
            + " pixels is too large: width × height × 4 bytes do not fit in 32 bits");
    return static_cast<std::uint32_t>(pixels * 4);
}

Result<Image> Image::from_rgba(Bytes rgba, std::uint32_t width, std::uint32_t height)
{
    auto needed = byte_count(width, height);
    if (!needed)
        return make_error(std::move(needed.error()));
    if (rgba.size() != *needed)
        return make_error("the pixels hold " + bytes_text(rgba.size()) + ", but an image of "
            + size_text(width, height) + " pixels needs exactly " + std::to_string(*needed) + " (width × height × 4)");
    return Image(std::move(rgba), width, height);
}

} // namespace orv::plugins
