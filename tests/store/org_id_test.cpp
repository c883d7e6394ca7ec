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
        { "...x", true },
        { "\xD0\xBE\xD1\x80\xD0\xB3", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "...", false },
        { "....", false },
        { "a\\b", false },
        { "..\\x", false },
        { "a/b", false },
        { "/", false },
        { "C:", false },
        { "C:name", false },
        { std::string_view("a\0", 2), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_safe_org_id(c.org_id), c.safe) << c.org_id;
}

// Windows keeps "Acme Inc." in the folder "Acme Inc"; earlier versions
// accepted such names, and their snapshots must stay reachable.
TEST(OrgId, AcceptsAFinalDotOrBlank)
{
    for (std::string_view org_id : { "Acme Inc.", "name.", "name ", "name. ", "name..", " ", ". .", "x.y." })
        EXPECT_TRUE(is_safe_org_id(org_id)) << "[" << org_id << "]";
}

TEST(OrgId, RefusesReservedDeviceNamesInEveryForm)
{
    const OrgIdCase cases[] = {
        { "CON", false },
        { "con", false },
        { "Con.txt", false },
        { "PRN", false },
        { "aux.a.b", false },
        { "nul", false },
        { "CONIN$", false },
        { "conout$.log", false },
        { "COM0", false },
        { "COM1", false },
        { "com9.log", false },
        { "LPT0", false },
        { "LPT1", false },
        { "lPt5", false },
        { "COM\xC2\xB9", false },
        { "com\xC2\xB2.txt", false },
        { "LPT\xC2\xB3", false },
        // Blanks before the extension, or at the end, count for nothing.
        { "con .x", false },
        { "CON ", false },
        { "nul   .tar.gz", false },
        { "COM1 ", false },
        { "lpt\xC2\xB9 .db", false },
        { "CON.", false },
        { "CONIN$ ", false },
        // Near misses are plain names.
        { "CONSOLE", true },
        { "CONIN", true },
        { "CONOUT$x", true },
        { "COM10", true },
        { "COM", true },
        { "LPT", true },
        { "xCON", true },
        { " CON", true },
        { "con-x", true },
        { "COM\xC2\xB4", true },
        { "COM\xE2\x81\xB4", true },
        { "COM\xC2\xB9" "0", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_safe_org_id(c.org_id), c.safe) << "[" << c.org_id << "]";
}

} // namespace
} // namespace orv::store
