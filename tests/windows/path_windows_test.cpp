#include "platform/path.hpp"

#include <gtest/gtest.h>

namespace orv::platform {
namespace {

TEST(PathWindows, JoinAddsABackslashUnlessThePathEndsWithASeparator)
{
    struct Case {
        std::wstring_view path;
        std::wstring_view joined;
    };
    const Case cases[] = {
        { L"C:\\Users\\user\\AppData\\Roaming", L"C:\\Users\\user\\AppData\\Roaming\\Orvinel" },
        { L"C:\\Users\\user\\AppData\\Roaming\\", L"C:\\Users\\user\\AppData\\Roaming\\Orvinel" },
        { L"C:/Users/user/", L"C:/Users/user/Orvinel" },
        { L"C:/Users/user", L"C:/Users/user\\Orvinel" },
        { L"\\\\server\\share", L"\\\\server\\share\\Orvinel" },
        { L"", L"\\Orvinel" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(join_path(NativePath(std::wstring(c.path)), NativePath(L"Orvinel")).native(), c.joined);
}

TEST(PathWindows, TextBecomesUtf16AndBack)
{
    struct Case {
        std::string_view utf8;
        std::wstring_view utf16;
    };
    const Case cases[] = {
        { "org-17", L"org-17" },
        { "caf\xC3\xA9", L"caf\u00E9" },
        { "\xE2\x82\xAC", L"\u20AC" },
        { "\xF0\x9F\x98\x80", L"\xD83D\xDE00" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_from_text(c.utf8).native(), c.utf16) << c.utf8;
        EXPECT_EQ(path_to_text_lossy(NativePath(std::wstring(c.utf16))), c.utf8) << c.utf8;
        EXPECT_EQ(name_to_text(NativePath(std::wstring(c.utf16))), std::optional<std::string>(c.utf8)) << c.utf8;
    }
}

// Windows keeps unpaired surrogates in names; only the text for the page
// replaces them, and a listed name holding one is not given at all.
TEST(PathWindows, UnpairedSurrogatesBecomeReplacementCharacters)
{
    struct Case {
        const char* name;
        std::wstring path;
        std::string lossy;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const Case cases[] = {
        { "lone high", std::wstring(L"a") + wchar_t(0xD800) + L"b", "a" + fffd + "b" },
        { "lone low", std::wstring(L"a") + wchar_t(0xDC00) + L"b", "a" + fffd + "b" },
        { "high at the end", std::wstring(L"ab") + wchar_t(0xDBFF), "ab" + fffd },
        { "pair reversed", std::wstring(L"") + wchar_t(0xDE00) + wchar_t(0xD83D), fffd + fffd },
        { "two highs then a low", std::wstring(L"") + wchar_t(0xD83D) + wchar_t(0xD83D) + wchar_t(0xDE00), fffd + "\xF0\x9F\x98\x80" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_to_text_lossy(NativePath(c.path)), c.lossy) << c.name;
        EXPECT_EQ(name_to_text(NativePath(c.path)), std::nullopt) << c.name;
    }
}

TEST(PathWindows, ForwardSlashesAreKeptInTheText)
{
    EXPECT_EQ(path_to_text_lossy(NativePath(L"C:/a\\b")), "C:/a\\b");
}

} // namespace
} // namespace orv::platform
