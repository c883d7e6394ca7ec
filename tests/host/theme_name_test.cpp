#include "framework/host/theme_name.hpp"

#include <gtest/gtest.h>

namespace orv::host {
namespace {

struct ThemeCase {
    const char* name;
    bool prefer_dark;
    std::string_view theme_name;
    Theme expected;
};

class ThemeFromSettings : public testing::TestWithParam<ThemeCase> { };

TEST_P(ThemeFromSettings, ReadsTheSettings)
{
    EXPECT_EQ(theme_from_settings(GetParam().prefer_dark, GetParam().theme_name), GetParam().expected);
}

const ThemeCase cases[] = {
    { "plain", false, "Adwaita", Theme::Light },
    { "dark_variant_name", false, "Adwaita-dark", Theme::Dark },
    { "dark_variant_of_theme", false, "Adwaita:dark", Theme::Dark },
    { "upper_case", false, "Arc-Dark", Theme::Dark },
    { "prefer_dark_wins", true, "Adwaita", Theme::Dark },
    { "dark_inside_the_name", false, "Darkness", Theme::Light },
    { "dark_alone", false, "dark", Theme::Light },
    { "dark_then_more", false, "Adwaita-dark-blue", Theme::Light },
    { "empty", false, "", Theme::Light },
};

INSTANTIATE_TEST_SUITE_P(Names, ThemeFromSettings, testing::ValuesIn(cases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::host
