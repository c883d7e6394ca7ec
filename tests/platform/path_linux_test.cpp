#include "platform/io_error.hpp"
#include "platform/path.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace orv::platform {
namespace {

TEST(Path, JoinAddsOneSeparator)
{
    EXPECT_EQ(join_path("/home/u", "Orvinel").native(), "/home/u/Orvinel");
    EXPECT_EQ(join_path("/home/u/", "Orvinel").native(), "/home/u/Orvinel");
    EXPECT_EQ(join_path("/", "x").native(), "/x");
    // A component that std::filesystem would treat as absolute still appends.
    EXPECT_EQ(join_path("/home/u", "/etc").native(), "/home/u//etc");
}

TEST(Path, TextIsValidUtf8)
{
    struct Case {
        std::string path;
        std::string text;
        bool is_name_text;
    };
    const Case cases[] = {
        { "/plain/caf\xC3\xA9", "/plain/caf\xC3\xA9", true },
        { "bad\xFF", "bad\xEF\xBF\xBD", false },
        { "cut\xE2\x82", "cut\xEF\xBF\xBD", false },            // one sequence cut short: one U+FFFD
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false },      // overlong: each byte replaced
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false }, // encoded surrogate
        { "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false },
        { "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_to_text_lossy(NativePath(c.path)), c.text) << c.path;
        EXPECT_EQ(name_to_text(NativePath(c.path)).has_value(), c.is_name_text) << c.path;
    }
}

TEST(IoError, TextCarriesTheSystemMessageAndCode)
{
    EXPECT_EQ(io_error_to_text(os_error(ENOENT)), "No such file or directory (os error 2)");
    EXPECT_EQ(io_error_to_text(os_error(EISDIR)), "Is a directory (os error 21)");
    EXPECT_EQ(io_error_to_text(os_error(99999)), "Unknown error 99999 (os error 99999)");
    EXPECT_EQ(io_error_to_text(io_error_with_message("no code")), "no code");
    EXPECT_EQ(os_error(ENOENT).kind, IoErrorKind::NotFound);
    EXPECT_EQ(os_error(ENOTDIR).kind, IoErrorKind::NotFound);
    EXPECT_EQ(os_error(EACCES).kind, IoErrorKind::Other);
}

} // namespace
} // namespace orv::platform
