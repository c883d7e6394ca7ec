#include "framework/assets/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::span<const std::uint8_t> bytes(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

struct TypeCase {
    const char* name;
    std::string_view path;
    std::string_view content;
    std::string_view type;
};

// Names the case in test listings, which would otherwise show its bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << testing::PrintToString(c.path); }

class ContentType : public testing::TestWithParam<TypeCase> { };

TEST_P(ContentType, IsRecognised)
{
    EXPECT_EQ(orv::assets::content_type(GetParam().path, bytes(GetParam().content)), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Assets, ContentType,
    testing::Values(TypeCase { "html_by_content", "index.html", "<!DOCTYPE html><html>", "text/html" },
        TypeCase { "html_content_beats_extension", "app.js", "\n  <!doctype HTML>", "text/html" },
        TypeCase { "svg_path_beats_content", "logo.svg", "<!DOCTYPE html>", "image/svg+xml" },
        TypeCase { "svg_upper_case", "LOGO.SVG", "<svg/>", "image/svg+xml" },
        TypeCase { "png_by_content", "x.bin", "\x89PNG\r\n\x1a\n....", "image/png" },
        TypeCase { "script_by_extension", "app.js", "console.log(1)", "text/javascript" },
        TypeCase { "css_by_extension", "a/site.css", "body{}", "text/css" },
        TypeCase { "unknown", "blob", "\x01\x02", "application/octet-stream" }),
    [](const auto& info) { return info.param.name; });

} // namespace
