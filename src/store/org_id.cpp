#include "src/store/org_id.hpp"

#include <algorithm>
#include <array>

namespace orv::store {

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool is_numbered_port_digit(std::string_view digit)
{
    // 0-9, and the superscripts one, two and three in UTF-8, which Windows
    // maps to digits when it looks for device names.
    static constexpr std::array<std::string_view, 3> superscripts = { "\xC2\xB9", "\xC2\xB2", "\xC2\xB3" };
    if (digit.size() == 1)
        return digit[0] >= '0' && digit[0] <= '9';
    return std::find(superscripts.begin(), superscripts.end(), digit) != superscripts.end();
}

bool is_reserved_device_name(std::string_view name)
{
    // Windows reserves these names whatever extension follows them, and
    // ignores blanks between the name and its extension.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> plain = { "con", "prn", "aux", "nul", "conin$", "conout$" };
    for (std::string_view reserved : plain) {
        if (equals_ignoring_ascii_case(stem, reserved))
            return true;
    }
    if (stem.size() < 4)
        return false;
    std::string_view port = stem.substr(0, 3);
    return (equals_ignoring_ascii_case(port, "com") || equals_ignoring_ascii_case(port, "lpt")) && is_numbered_port_digit(stem.substr(3));
}

} // namespace

bool is_safe_org_id(std::string_view org_id)
{
    if (org_id.find_first_not_of('.') == std::string_view::npos)
        return false;
    if (org_id.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos)
        return false;
    return !is_reserved_device_name(org_id);
}

} // namespace orv::store
