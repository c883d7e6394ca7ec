#include "framework/assets/brotli_decode.hpp"
#include "framework/assets/embedded_assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orv::assets;

std::vector<std::uint8_t> compress(std::string_view text)
{
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

std::string text(const orv::Bytes& bytes) { return { bytes.begin(), bytes.end() }; }

class Provider : public testing::Test {
protected:
    std::vector<std::uint8_t> m_page = compress("<p>page</p>");
    std::vector<std::uint8_t> m_style = compress("p{}");
    AssetEntry m_assets[2] { { "/a/index.html", m_page }, { "/site.css", m_style } };
    CspHash m_global[1] { { CspHashKind::Style, "'sha256-g'" } };
    CspHash m_page_hashes[2] { { CspHashKind::Script, "'sha256-s1'" }, { CspHashKind::Script, "'sha256-s2'" } };
    PageHashes m_pages[1] { { "/a/index.html", m_page_hashes } };
    AssetProvider m_provider { EmbeddedAssetTable { m_assets, m_global, m_pages } };
};

TEST_F(Provider, GetDecompressesStoredKeysOnly)
{
    ASSERT_TRUE(m_provider.get("/a/index.html"));
    EXPECT_EQ(text(*m_provider.get("/a/index.html")), "<p>page</p>");
    EXPECT_EQ(text(*m_provider.get("/site.css")), "p{}");
    EXPECT_FALSE(m_provider.get("/a/index.htm"));
    EXPECT_FALSE(m_provider.get("/SITE.css"));
    EXPECT_FALSE(m_provider.get("site.css"));
    EXPECT_FALSE(m_provider.get(""));
}

TEST_F(Provider, HashesAreGlobalThenPage)
{
    auto hashes = m_provider.hashes("/a/index.html");
    ASSERT_EQ(hashes.size(), 3U);
    EXPECT_EQ(hashes[0].source, "'sha256-g'");
    EXPECT_EQ(hashes[2].source, "'sha256-s2'");
    auto unknown = m_provider.hashes("/nothing");
    ASSERT_EQ(unknown.size(), 1U);
    EXPECT_EQ(unknown[0].kind, CspHashKind::Style);
}

TEST_F(Provider, IterateGivesStoredBytes)
{
    auto all = m_provider.iterate();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[1].key, "/site.css");
    EXPECT_EQ(std::vector<std::uint8_t>(all[1].compressed.begin(), all[1].compressed.end()), m_style);
}

TEST(Brotli, RefusesDamagedStreams)
{
    auto good = compress(std::string(5000, 'x') + "tail");
    auto round = orv::assets::brotli_decompress(good);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->size(), 5004U);

    auto truncated = good;
    truncated.resize(truncated.size() - 2);
    EXPECT_FALSE(orv::assets::brotli_decompress(truncated));

    auto trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(orv::assets::brotli_decompress(trailing));

    std::vector<std::uint8_t> garbage { 0xff, 0xff, 0xff, 0xff };
    EXPECT_FALSE(orv::assets::brotli_decompress(garbage));
}

} // namespace
