#pragma once

#include "base/result.hpp"
#include "framework/plugins/resources/resource_table.hpp"

#include <cstdint>
#include <string_view>

namespace orv::plugins {

// An image as 8-bit RGBA pixels, row by row: width × height × 4 bytes.
class Image final : public Resource {
public:
    static constexpr std::string_view KIND = "Image";

    // Checks the size against the bytes: both sides at least 1, width ×
    // height × 4 within 32 bits, and exactly that many bytes.
    static Result<Image> from_rgba(Bytes rgba, std::uint32_t width, std::uint32_t height);

    // The bytes an image of this size needs, or the error why there can be
    // no such image.
    static Result<std::uint32_t> byte_count(std::uint32_t width, std::uint32_t height);

    [[nodiscard]] std::string_view kind() const override { return KIND; }
    [[nodiscard]] const Bytes& rgba() const { return m_rgba; }
    [[nodiscard]] std::uint32_t width() const { return m_width; }
    [[nodiscard]] std::uint32_t height() const { return m_height; }

private:
    Image(Bytes rgba, std::uint32_t width, std::uint32_t height)
        : m_rgba(std::move(rgba))
        , m_width(width)
        , m_height(height)
    {
    }

    Bytes m_rgba;
    std::uint32_t m_width;
    std::uint32_t m_height;
};

} // namespace orv::plugins
