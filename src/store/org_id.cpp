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

bool is_reserved_device_name(std::string_view name)
{
    // Windows reserves these names whatever extension follows them.
    std::string_view stem = name.substr(0, name.find('.'));
    static constexpr std::array<std::string_view, 4> plain = { "con", "prn", "aux", "nul" };
    for (std::string_view reserved : plain) {
        if (equals_ignoring_ascii_case(stem, reserved))
            return true;
    }
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
        return equals_ignoring_ascii_case(stem.substr(0, 3), "com") || equals_ignoring_ascii_case(stem.substr(0, 3), "lpt");
    return false;
}

} // namespace

bool is_safe_org_id(std::string_view org_id)
{
    if (org_id.empty() || org_id == "." || org_id == "..")
        return false;
    if (org_id.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos)
        return false;
    if (org_id.back() == '.' || org_id.back() == ' ')
        return false;
    return !is_reserved_device_name(org_id);
}

} // namespace orv::store
