#include "framework/assets/csp.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace orv::assets;

TEST(Csp, ParsesAndWritesBack)
{
    auto directives = parse_csp("  default-src 'self' ;script-src  'self' https:;; img-src data:  ");
    ASSERT_EQ(directives.size(), 3U);
    EXPECT_EQ(directives[0].name, "default-src");
    EXPECT_EQ(directives[1].sources, (std::vector<std::string> { "'self'", "https:" }));
    EXPECT_EQ(write_csp(directives), "default-src 'self'; script-src 'self' https:; img-src data:");
}

TEST(Csp, AddsSelfOnceThenNoncesThenHashes)
{
    auto directives = parse_csp("style-src 'unsafe-inline'; script-src 'self'");
    add_page_sources(directives, "style-src", { 7, 42 }, { "'sha256-x'" });
    add_page_sources(directives, "script-src", {}, { "'sha256-y'" });
    EXPECT_EQ(write_csp(directives),
        "style-src 'unsafe-inline' 'self' 'nonce-7' 'nonce-42' 'sha256-x'; script-src 'self' 'sha256-y'");
}

TEST(Csp, CreatesAMissingDirective)
{
    auto directives = parse_csp("default-src 'none'");
    add_page_sources(directives, "script-src", { 1 }, {});
    EXPECT_EQ(write_csp(directives), "default-src 'none'; script-src 'self' 'nonce-1'");
}

TEST(Csp, EachPlaceholderGetsItsOwnNonce)
{
    std::string page = "<a n=\"P\"><b n=\"P\">PP";
    auto nonces = fill_nonces(page, "P");
    ASSERT_EQ(nonces.size(), 4U);
    EXPECT_EQ(std::set<std::uint64_t>(nonces.begin(), nonces.end()).size(), 4U);
    std::string expected = "<a n=\"" + std::to_string(nonces[0]) + "\"><b n=\"" + std::to_string(nonces[1]) + "\">"
        + std::to_string(nonces[2]) + std::to_string(nonces[3]);
    EXPECT_EQ(page, expected);
}

TEST(Csp, NoPlaceholderNoNonce)
{
    std::string page = "<p>nothing</p>";
    EXPECT_TRUE(fill_nonces(page, "__X__").empty());
    EXPECT_EQ(page, "<p>nothing</p>");
}

} // namespace
