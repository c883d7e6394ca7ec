#include "framework/assets/asset_path.hpp"

namespace orv::assets {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// At `at`: how many bytes form one unit, and whether it is a valid
// sequence. An invalid unit is the maximal subpart of a sequence that could
// still have become valid, so each becomes one U+FFFD, as decoders do.
struct Utf8Unit {
    std::size_t length;
    bool valid;
};

Utf8Unit utf8_unit(std::string_view s, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return { 1, true };
    std::size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0)
        return { 1, false };
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    std::size_t i = 1;
    for (; i < length && at + i < s.size(); ++i) {
        unsigned char b = byte(at + i);
        bool ok = i == 1 ? (b >= low && b <= high) : (b & 0xC0) == 0x80;
        if (!ok)
            return { i, false };
    }
    return { i, i == length };
}

std::string_view strip_origin(std::string_view url, std::string_view own_origin)
{
    if (url.starts_with(own_origin) && (url.size() == own_origin.size() || url[own_origin.size()] == '/'))
        return url.substr(own_origin.size());
    // Another spelling of the origin (the host may hand over a normalised
    // URL): drop the scheme and authority, whatever they are.
    std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return url;
    std::size_t path = url.find('/', scheme + 3);
    return path == std::string_view::npos ? std::string_view {} : url.substr(path);
}

} // namespace

std::string to_valid_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        Utf8Unit unit = utf8_unit(bytes, i);
        if (unit.valid)
            out.append(bytes.substr(i, unit.length));
        else
            out += REPLACEMENT;
        i += unit.length;
    }
    return out;
}

std::string request_path(std::string_view url, std::string_view own_origin)
{
    url = url.substr(0, url.find_first_of("?#"));
    std::string_view rest = strip_origin(url, own_origin);
    if (rest.ends_with('/'))
        rest.remove_suffix(1);
    std::string path = to_valid_utf8(percent_decode(rest));
    if (path.empty())
        path = "index.html";
    if (path.starts_with('/'))
        path.erase(0, 1);
    return path;
}

std::string asset_key(std::string_view path)
{
    std::string key = "/";
    key += path;
    return key;
}

} // namespace orv::assets
