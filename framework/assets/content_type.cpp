#include "framework/assets/content_type.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace orv::assets {
namespace {

bool starts_with_ci(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool ends_with_ci(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && starts_with_ci(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view sniff(std::span<const std::uint8_t> content)
{
    std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    constexpr std::array<std::pair<std::string_view, std::string_view>, 7> magic { {
        { "\x89PNG\r\n\x1a\n", "image/png" },
        { "GIF87a", "image/gif" },
        { "GIF89a", "image/gif" },
        { "\xFF\xD8\xFF", "image/jpeg" },
        { std::string_view("\0\0\1\0", 4), "image/x-icon" },
        { std::string_view("\0asm", 4), "application/wasm" },
        { "wOF2", "font/woff2" },
    } };
    for (const auto& [prefix, type] : magic)
        if (text.starts_with(prefix))
            return type;
    if (text.size() >= 12 && text.starts_with("RIFF") && text.substr(8, 4) == "WEBP")
        return "image/webp";
    std::size_t first = text.find_first_not_of(" \t\n\r\f");
    std::string_view body = first == std::string_view::npos ? std::string_view {} : text.substr(first);
    for (std::string_view tag : { "<!doctype html", "<html", "<head", "<body" })
        if (starts_with_ci(body, tag))
            return "text/html";
    return {};
}

std::string_view by_extension(std::string_view path)
{
    constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types { {
        { ".html", "text/html" },
        { ".htm", "text/html" },
        { ".js", "text/javascript" },
        { ".mjs", "text/javascript" },
        { ".css", "text/css" },
        { ".json", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".webp", "image/webp" },
        { ".ico", "image/x-icon" },
        { ".wasm", "application/wasm" },
        { ".woff2", "font/woff2" },
        { ".txt", "text/plain" },
    } };
    for (const auto& [extension, type] : types)
        if (ends_with_ci(path, extension))
            return type;
    return "application/octet-stream";
}

} // namespace

std::string_view content_type(std::string_view path, std::span<const std::uint8_t> content)
{
    if (ends_with_ci(path, ".svg"))
        return "image/svg+xml";
    std::string_view sniffed = sniff(content);
    return sniffed.empty() ? by_extension(path) : sniffed;
}

} // namespace orv::assets
