#include "framework/acl/resolved.hpp"

#include <gtest/gtest.h>

namespace {

using orv::acl::parse_url_pattern;

bool matches(const orv::acl::RemoteUrlPattern& pattern, std::string_view url)
{
    auto parsed = orv::url::parse_url(url);
    EXPECT_TRUE(parsed) << url;
    return parsed && pattern.test(*parsed);
}

TEST(RemoteUrlPattern, OriginPatternMatchesEveryPageOfTheOrigin)
{
    auto pattern = parse_url_pattern("http://127.0.0.1:*");
    ASSERT_TRUE(pattern) << pattern.error();
    EXPECT_EQ(pattern->text(), "http://127.0.0.1:*");
    for (auto url : { "http://127.0.0.1:3000", "http://127.0.0.1/", "http://127.0.0.1:3000/shop/orders?id=4#top",
             "http://127.0.0.1:9/a/b/c" })
        EXPECT_TRUE(matches(*pattern, url)) << url;
    for (auto url : { "https://127.0.0.1:3000", "http://127.0.0.1.example:3000", "http://[::1]:3000" })
        EXPECT_FALSE(matches(*pattern, url)) << url;
}

TEST(RemoteUrlPattern, ExplicitPathStillRestricts)
{
    auto pattern = parse_url_pattern("http://localhost:*/app/*");
    ASSERT_TRUE(pattern) << pattern.error();
    EXPECT_TRUE(matches(*pattern, "http://localhost:3000/app/x?y"));
    EXPECT_FALSE(matches(*pattern, "http://localhost:3000/other"));
}

TEST(RemoteUrlPattern, CopiesShareTheCompiledPattern)
{
    auto pattern = parse_url_pattern("http://localhost:*");
    ASSERT_TRUE(pattern);
    auto copy = *pattern;
    EXPECT_EQ(&copy.pattern(), &pattern->pattern());
    EXPECT_EQ(copy.text(), pattern->text());
}

TEST(RemoteUrlPattern, MalformedPatternIsAnError)
{
    auto pattern = parse_url_pattern("http://local(host:*");
    ASSERT_FALSE(pattern);
    EXPECT_FALSE(pattern.error().empty());
}

} // namespace
