// The start page as the window receives it: the generated asset table served
// under the configured policy.

#include "framework/assets/csp.hpp"
#include "framework/assets/nonce_placeholders.hpp"
#include "framework/assets/origin.hpp"
#include "framework/assets/serve.hpp"

#include "orv_generated/app_config.hpp"
#include "orv_generated/embedded_assets.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>

namespace {

using namespace orv::assets;

// The page as embedded, with the style-nonce placeholder where serving puts
// a fresh nonce.
const std::string EMBEDDED_PAGE = std::string(R"(<!DOCTYPE html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>Orvinel</title>
    <style nonce=")") + std::string(STYLE_NONCE_PLACEHOLDER) + R"(">
      body {
        margin: 0;
        min-height: 100vh;
        display: grid;
        place-items: center;
        font-family: Inter, system-ui, sans-serif;
        background: #f6f7fb;
        color: #0c1222;
      }
    </style>
  </head>
  <body>
    <p>Opening Orvinel…</p>
    <script>
      location.replace("http://127.0.0.1:3000");
    </script>
  </body>
</html>
)";

constexpr std::string_view INLINE_SCRIPT = "\n      location.replace(\"http://127.0.0.1:3000\");\n    ";

const std::vector<std::string> DIRECTIVE_ORDER { "default-src", "script-src", "style-src", "img-src", "font-src",
    "connect-src", "worker-src", "frame-ancestors", "object-src", "base-uri", "form-action" };

AssetResponse load(std::string_view url)
{
    AssetProvider provider(orv::generated::EMBEDDED_ASSETS);
    return serve_asset_request(provider, orv::generated::CONFIG.csp, own_origin(orv::generated::CONFIG.scheme), url);
}

std::string header(const AssetResponse& response, std::string_view name)
{
    for (const auto& [key, value] : response.headers)
        if (key == name)
            return value;
    ADD_FAILURE() << "no header " << name;
    return {};
}

std::vector<std::string> sources_of(const std::string& policy, std::string_view name)
{
    for (auto& directive : parse_csp(policy))
        if (directive.name == name)
            return directive.sources;
    ADD_FAILURE() << "no directive " << name;
    return {};
}

std::string style_nonce_in(const std::string& page)
{
    std::smatch match;
    std::regex nonce(R"re(<style nonce="([0-9]+)">)re");
    EXPECT_TRUE(std::regex_search(page, match, nonce));
    return match.size() > 1 ? match[1].str() : std::string();
}

std::string sha256_source(std::string_view text)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(b64) + "'";
}

std::string script_text_in(const std::string& page)
{
    auto open = page.find("<script>");
    auto close = page.find("</script>");
    EXPECT_NE(open, std::string::npos);
    EXPECT_NE(close, std::string::npos);
    return page.substr(open + 8, close - open - 8);
}

TEST(StartPage, EmbeddedBytesAreThePage)
{
    AssetProvider provider(orv::generated::EMBEDDED_ASSETS);
    ASSERT_EQ(provider.iterate().size(), 1U);
    EXPECT_EQ(provider.iterate()[0].key, "/index.html");
    auto bytes = provider.get("/index.html");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), EMBEDDED_PAGE);
    EXPECT_EQ(EMBEDDED_PAGE.size(), 592U);
    EXPECT_LT(provider.iterate()[0].compressed.size(), EMBEDDED_PAGE.size());
    EXPECT_EQ(script_text_in(EMBEDDED_PAGE), INLINE_SCRIPT);
    EXPECT_EQ(INLINE_SCRIPT.size(), 54U);
    EXPECT_EQ(EMBEDDED_PAGE.find(SCRIPT_NONCE_PLACEHOLDER), std::string::npos);
}

TEST(StartPage, StoredHashIsTheInlineScripts)
{
    AssetProvider provider(orv::generated::EMBEDDED_ASSETS);
    auto hashes = provider.hashes("/index.html");
    ASSERT_EQ(hashes.size(), 1U);
    EXPECT_EQ(hashes[0].kind, CspHashKind::Script);
    EXPECT_EQ(hashes[0].source.size(), 53U);
    EXPECT_EQ(hashes[0].source, sha256_source(INLINE_SCRIPT));
    EXPECT_TRUE(provider.hashes("/other.html").empty());
}

TEST(StartPage, EveryPathServesThePage)
{
    for (std::string_view url : { "orvinel://localhost", "orvinel://localhost/", "orvinel://localhost/index.html",
             "orvinel://localhost/index", "orvinel://localhost/missing/page?x=1#top", "orvinel://localhost/app.js",
             "orvinel://localhost/%2e%2e/secret" }) {
        SCOPED_TRACE(url);
        auto response = load(url);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(header(response, "Content-Type"), "text/html");
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), own_origin(orv::generated::CONFIG.scheme));
        std::string page = response.body;
        auto nonce = style_nonce_in(page);
        page.replace(page.find(nonce), nonce.size(), STYLE_NONCE_PLACEHOLDER);
        EXPECT_EQ(page, EMBEDDED_PAGE);
    }
}

TEST(StartPage, SvgPathKeepsItsType)
{
    auto response = load("orvinel://localhost/logo.svg");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header(response, "Content-Type"), "image/svg+xml");
}

TEST(StartPage, EachLoadHasAFreshStyleNonceThatThePolicyNames)
{
    auto first = load("orvinel://localhost/");
    auto second = load("orvinel://localhost/");
    auto nonce_1 = style_nonce_in(first.body);
    auto nonce_2 = style_nonce_in(second.body);
    EXPECT_NE(nonce_1, nonce_2);
    EXPECT_EQ(sources_of(header(first, "Content-Security-Policy"), "style-src"),
        (std::vector<std::string> { "'self'", "'unsafe-inline'", "'nonce-" + nonce_1 + "'" }));
    EXPECT_EQ(sources_of(header(second, "Content-Security-Policy"), "style-src"),
        (std::vector<std::string> { "'self'", "'unsafe-inline'", "'nonce-" + nonce_2 + "'" }));
}

TEST(StartPage, ScriptSourceEndsWithTheHashOfTheServedScript)
{
    auto response = load("orvinel://localhost/index.html");
    auto sources = sources_of(header(response, "Content-Security-Policy"), "script-src");
    EXPECT_EQ(sources, (std::vector<std::string> { "'self'", "'unsafe-inline'", "'unsafe-eval'", "'wasm-unsafe-eval'",
                           sha256_source(script_text_in(response.body)) }));
    for (const auto& source : sources)
        EXPECT_EQ(source.find("nonce"), std::string::npos);
}

TEST(StartPage, PolicyIsTheConfiguredOneWithTheAdditions)
{
    const std::string configured = "default-src 'self'; "
                                   "script-src 'self' 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval'; "
                                   "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:; "
                                   "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost "
                                   "https://ipc.localhost http://127.0.0.1:* http://localhost:* https: wss: blob:; "
                                   "worker-src 'self' blob:; frame-ancestors 'none'; object-src 'none'; "
                                   "base-uri 'self'; form-action 'self'";
    ASSERT_TRUE(orv::generated::CONFIG.csp);
    EXPECT_EQ(*orv::generated::CONFIG.csp, configured);
    EXPECT_EQ(configured.size(), 407U);

    auto response = load("orvinel://localhost/");
    auto served = parse_csp(header(response, "Content-Security-Policy"));
    auto expected = parse_csp(configured);
    ASSERT_EQ(served.size(), 11U);
    for (std::size_t i = 0; i < served.size(); ++i) {
        EXPECT_EQ(served[i].name, DIRECTIVE_ORDER[i]);
        auto want = expected[i].sources;
        if (served[i].name == "script-src")
            want.push_back(sha256_source(INLINE_SCRIPT));
        if (served[i].name == "style-src")
            want.push_back("'nonce-" + style_nonce_in(response.body) + "'");
        EXPECT_EQ(served[i].sources, want) << served[i].name;
    }
}

TEST(StartPage, NoPolicyConfiguredServesThePageWithoutOne)
{
    AssetProvider provider(orv::generated::EMBEDDED_ASSETS);
    auto response = serve_asset_request(provider, std::nullopt, own_origin(orv::generated::CONFIG.scheme), "orvinel://localhost/");
    for (const auto& [name, value] : response.headers)
        EXPECT_NE(name, "Content-Security-Policy");
    EXPECT_NE(response.body.find(STYLE_NONCE_PLACEHOLDER), std::string::npos);
}

TEST(StartPage, EmptyTableAnswersNotFound)
{
    AssetProvider provider(EmbeddedAssetTable {});
    auto response = serve_asset_request(provider, orv::generated::CONFIG.csp, own_origin(orv::generated::CONFIG.scheme), "orvinel://localhost/");
    EXPECT_EQ(response.status, 404);
    EXPECT_TRUE(response.body.empty());
}

} // namespace
