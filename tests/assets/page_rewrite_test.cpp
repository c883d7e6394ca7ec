#include "tools/codegen/page_rewrite.hpp"

#include <gtest/gtest.h>

namespace {

using orv::codegen::add_style_nonces;
using orv::codegen::inline_scripts;

TEST(StyleNonces, EveryStyleStartTagGetsThePlaceholder)
{
    auto out = add_style_nonces("<style>a{}</style><STYLE media=\"x\">b{}</STYLE><style/>", "N");
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "<style nonce=\"N\">a{}</style><STYLE media=\"x\" nonce=\"N\">b{}</STYLE><style nonce=\"N\"/>");
}

TEST(StyleNonces, LeavesOtherTagsCommentsAndExistingNonces)
{
    std::string_view page = "<styles></styles><!-- <style> --><style nonce=\"k\"></style><p>style</p>";
    auto out = add_style_nonces(page, "N");
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, page);
}

TEST(StyleNonces, UnclosedStartTagIsAnError)
{
    auto out = add_style_nonces("<p><style", "N");
    ASSERT_FALSE(out);
    EXPECT_NE(out.error().find("<style>"), std::string::npos);
}

TEST(InlineScripts, TextOfScriptsWithoutSource)
{
    auto scripts = inline_scripts("<script>\n a();\n</script><script src=\"x.js\"></script>"
                                  "<SCRIPT type=\"module\">b()</Script><!-- <script>c()</script> -->");
    ASSERT_TRUE(scripts);
    EXPECT_EQ(*scripts, (std::vector<std::string> { "\n a();\n", "b()" }));
}

TEST(InlineScripts, MissingEndTagIsAnError)
{
    auto scripts = inline_scripts("<script>a()");
    ASSERT_FALSE(scripts);
    EXPECT_NE(scripts.error().find("</script>"), std::string::npos);
}

} // namespace
