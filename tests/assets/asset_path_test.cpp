#include "framework/assets/asset_path.hpp"

#include <gtest/gtest.h>

namespace {

using orv::assets::request_path;

constexpr std::string_view ORIGIN = "orvinel://localhost";

struct PathCase {
    const char* name;
    std::string_view url;
    std::string_view path;
};

// Names the case in test listings, which would otherwise show its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << testing::PrintToString(c.url); }

class RequestPath : public testing::TestWithParam<PathCase> { };

TEST_P(RequestPath, Resolves)
{
    EXPECT_EQ(request_path(GetParam().url, ORIGIN), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Urls, RequestPath,
    testing::Values(PathCase { "bare_origin", "orvinel://localhost", "index.html" },
        PathCase { "root", "orvinel://localhost/", "index.html" },
        PathCase { "page", "orvinel://localhost/index.html", "index.html" },
        PathCase { "query_and_fragment_cut", "orvinel://localhost/a/b.js?x=/y#z", "a/b.js" },
        PathCase { "fragment_before_query", "orvinel://localhost/a#b?c", "a" },
        PathCase { "one_trailing_slash_removed", "orvinel://localhost/docs//", "docs/" },
        PathCase { "percent_escapes_decoded", "orvinel://localhost/%69ndex%2Ehtml", "index.html" },
        PathCase { "escaped_utf8", "orvinel://localhost/caf%C3%A9", "caf\xC3\xA9" },
        PathCase { "invalid_utf8_replaced", "orvinel://localhost/a%FFb", "a\xEF\xBF\xBD" "b" },
        PathCase { "bad_escape_kept", "orvinel://localhost/50%zz%4", "50%zz%4" },
        PathCase { "other_spelling_of_origin", "orvinel://LOCALHOST:80/app.css", "app.css" },
        PathCase { "origin_without_path", "orvinel://other", "index.html" },
        PathCase { "longer_host_is_not_the_origin", "orvinel://localhostile/x", "x" }),
    [](const auto& info) { return info.param.name; });

} // namespace
