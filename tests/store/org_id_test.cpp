#include "src/store/org_id.hpp"

#include <gtest/gtest.h>

namespace orv::store {
namespace {

struct OrgIdCase {
    std::string_view org_id;
    bool safe;
};

TEST(OrgId, AcceptsOnlySinglePlainFolderNames)
{
    const OrgIdCase cases[] = {
        { "org-17", true },
        { "a.b", true },
        { "org 17", true },
        { ".x", true },
        { "\xD0\xBE\xD1\x80\xD0\xB3", true },
        { "CONSOLE", true },
        { "COM0", true },
        { "COM10", true },
        { "LPT", true },
        { "xCON", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "a\\b", false },
        { "..\\x", false },
        { "a/b", false },
        { "/", false },
        { "C:", false },
        { "C:name", false },
        { std::string_view("a\0", 2), false },
        { "name.", false },
        { "name ", false },
        { "...", false },
        { "CON", false },
        { "con", false },
        { "Con.txt", false },
        { "PRN", false },
        { "aux.a.b", false },
        { "nul", false },
        { "COM1", false },
        { "com9.log", false },
        { "LPT1", false },
        { "lPt5", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_safe_org_id(c.org_id), c.safe) << c.org_id;
}

} // namespace
} // namespace orv::store
