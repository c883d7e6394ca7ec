#include "framework/host/theme_name.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace orv::host {

Theme theme_from_settings(bool prefer_dark, std::string_view theme_name)
{
    if (prefer_dark)
        return Theme::Dark;
    auto ends_with = [&](std::string_view tail) {
        return theme_name.size() >= tail.size()
            && std::equal(tail.begin(), tail.end(), theme_name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
    };
    for (std::string_view tail : std::array<std::string_view, 2> { "-dark", ":dark" }) {
        if (ends_with(tail))
            return Theme::Dark;
    }
    return Theme::Light;
}

} // namespace orv::host
