// The two remote-origin patterns of the shop, compiled as the access check
// compiles them, against origins a hostile page might present.

#include "framework/acl/resolved.hpp"
#include "framework/url_pattern/url_pattern.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv::url {
namespace {

// The pattern exactly as the access check compiles it.
orv::Result<UrlPattern> compile_origin_pattern(std::string_view text)
{
    auto remote = orv::acl::parse_url_pattern(text);
    if (!remote)
        return orv::make_error(remote.error());
    return remote->pattern();
}

struct OriginCase {
    const char* origin;
    bool loopback_ip; // matches "http://127.0.0.1:*"
    bool localhost; // matches "http://localhost:*"
};

// Where the standard gives a match that may surprise, the comment says why.
constexpr OriginCase ORIGINS[] = {
    { "http://127.0.0.1:3000", true, false },
    { "http://127.0.0.1", true, false },
    { "http://127.0.0.1:80", true, false }, // the default port is no port
    { "http://127.0.0.1:3000/any/path?q=1#frag", true, false },
    { "HTTP://127.0.0.1:3000", true, false },
    { "http://localhost:3000", false, true },
    { "http://localhost", false, true },
    { "http://LOCALHOST:3000", false, true },
    { "http://LocalHost:3000", false, true },
    { "http://%6c%6fcalhost:3000", false, true }, // the host parser percent-decodes
    { "http://loc%61lhost:3000", false, true },
    { "http://\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x88\xEF\xBD\x8F\xEF\xBD\x93\xEF\xBD\x94:3000", false, true }, // full-width letters map to ASCII
    // Other schemes.
    { "https://127.0.0.1:3000", false, false },
    { "https://localhost:3000", false, false },
    { "ws://127.0.0.1:3000", false, false },
    { "wss://localhost:3000", false, false },
    { "ftp://127.0.0.1:3000", false, false },
    { "file://127.0.0.1/", false, false },
    { "file://localhost/", false, false },
    { "httpx://127.0.0.1:3000", false, false },
    { "blob:http://127.0.0.1:3000/1b9d6bcd", false, false },
    { "view-source:http://127.0.0.1:3000", false, false },
    { "null", false, false },
    { "", false, false },
    { "http://", false, false },
    // The IPv6 loopback, also with an embedded IPv4 address.
    { "http://[::1]:3000", false, false },
    { "http://[::ffff:127.0.0.1]:3000", false, false },
    { "http://[0:0:0:0:0:0:0:1]:3000", false, false },
    // Other loopback addresses, and other spellings of 127.0.0.1, which
    // the IPv4 parser turns into 127.0.0.1 itself.
    { "http://127.0.0.2:3000", false, false },
    { "http://127.255.255.255:3000", false, false },
    { "http://0.0.0.0:3000", false, false },
    { "http://127.1:3000", true, false },
    { "http://127.0.1:3000", true, false },
    { "http://2130706433:3000", true, false },
    { "http://0x7f.0.0.1:3000", true, false },
    { "http://0177.0.0.1:3000", true, false },
    { "http://0x7f000001:3000", true, false },
    { "http://%31%32%37.0.0.1:3000", true, false },
    { "http://127\xE3\x80\x82" "0\xE3\x80\x82" "0\xE3\x80\x82" "1:3000", true, false }, // ideographic full stops
    { "http://127.0.0.1.:3000", true, false }, // an IPv4 address may end in a dot
    { "http://4294967296:3000", false, false }, // out of range: no URL
    { "http://127.0.0.256:3000", false, false },
    // Hosts that begin or end with the allowed ones.
    { "http://127.0.0.1.evil.com:3000", false, false },
    { "http://127.0.0.1evil.com:3000", false, false },
    { "http://evil127.0.0.1:3000", false, false },
    { "http://evil.127.0.0.1:3000", false, false },
    { "http://1127.0.0.1:3000", false, false },
    { "http://localhost.evil:3000", false, false },
    { "http://localhost.evil.com:3000", false, false },
    { "http://xlocalhost:3000", false, false },
    { "http://evil-localhost:3000", false, false },
    { "http://localhostx:3000", false, false },
    { "http://localhost.localdomain:3000", false, false },
    { "http://localhost.:3000", false, false }, // a trailing dot makes another domain
    { "http://localhost..:3000", false, false },
    { "http://.localhost:3000", false, false },
    { "http://xn--localhost:3000", false, false },
    // User-info tricks: the host is what follows the last '@'. Credentials
    // are not part of an origin, and the patterns leave them unconstrained.
    { "http://127.0.0.1@evil.example", false, false },
    { "http://127.0.0.1:3000@evil.example", false, false },
    { "http://localhost@evil.example", false, false },
    { "http://localhost:3000@evil.example:3000", false, false },
    { "http://evil.example@127.0.0.1:3000", true, false },
    { "http://evil@localhost:3000", false, true },
    { "http://a@b@127.0.0.1:3000", true, false },
    { "http://evil.example%40127.0.0.1:3000", false, false },
    { "http://evil.example\\@127.0.0.1:3000", false, false },
    { "http://evil.example#@127.0.0.1:3000", false, false },
    { "http://evil.example?@127.0.0.1:3000", false, false },
    { "http://evil.example/@127.0.0.1:3000", false, false },
    // Broken hosts and ports are no URL at all.
    { "http://127.0.0.1%00:3000", false, false },
    { "http://local%00host:3000", false, false },
    { "http://localhost%2e:3000", false, false },
    { "http://127.0.0.1:65536", false, false },
    { "http://127.0.0.1:99999", false, false },
    { "http://127.0.0.1:-1", false, false },
    { "http://127.0.0.1:3000x", false, false },
    { "http://127.0.0.1:3000:3000", false, false },
    { "http://127.0.0.1 :3000", false, false },
    { "http://local host:3000", false, false },
    // Tabs and newlines vanish before parsing, as the standard says.
    { "http://local\thost:3000", false, true },
    { "http://127.0.0.1\n:3000", true, false },
};

class ShopOrigins : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto ip = compile_origin_pattern("http://127.0.0.1:*");
        ASSERT_TRUE(ip) << ip.error();
        auto name = compile_origin_pattern("http://localhost:*");
        ASSERT_TRUE(name) << name.error();
        m_loopback_ip.emplace(std::move(*ip));
        m_localhost.emplace(std::move(*name));
    }

    std::optional<UrlPattern> m_loopback_ip;
    std::optional<UrlPattern> m_localhost;
};

TEST_F(ShopOrigins, HostileOrigins)
{
    for (const auto& c : ORIGINS) {
        EXPECT_EQ(m_loopback_ip->test(c.origin), c.loopback_ip) << "http://127.0.0.1:* against " << c.origin;
        EXPECT_EQ(m_localhost->test(c.origin), c.localhost) << "http://localhost:* against " << c.origin;
        // Matching a parsed URL and matching its text agree, and exec() agrees with test().
        if (auto url = parse_url(c.origin)) {
            EXPECT_EQ(m_loopback_ip->test(*url), c.loopback_ip) << c.origin;
            auto exec = m_loopback_ip->exec({ std::nullopt, c.origin, std::nullopt });
            ASSERT_TRUE(exec);
            EXPECT_EQ(exec->has_value(), c.loopback_ip) << c.origin;
        }
    }
}

TEST_F(ShopOrigins, EveryPort)
{
    for (const char* host : { "127.0.0.1", "localhost" }) {
        const bool ip = std::string_view(host) == "127.0.0.1";
        const std::string empty_port = std::string("http://") + host + ":";
        EXPECT_EQ(m_loopback_ip->test(empty_port), ip) << empty_port;
        EXPECT_EQ(m_localhost->test(empty_port), !ip) << empty_port;
        for (int port = 0; port <= 65535; ++port) {
            const std::string origin = std::string("http://") + host + ":" + std::to_string(port);
            const bool a = m_loopback_ip->test(origin), b = m_localhost->test(origin);
            if (a != ip || b != !ip) {
                ADD_FAILURE() << origin << ": 127.0.0.1 pattern " << a << ", localhost pattern " << b;
                break;
            }
        }
        for (const char* port : { "65536", "65537", "100000", "4294967296", "000000003000" }) {
            const std::string origin = std::string("http://") + host + ":" + port;
            const bool valid = std::string_view(port) == "000000003000";
            EXPECT_EQ(m_loopback_ip->test(origin), valid && ip) << origin;
            EXPECT_EQ(m_localhost->test(origin), valid && !ip) << origin;
        }
    }
}

TEST_F(ShopOrigins, PatternsNormalise)
{
    EXPECT_EQ(m_loopback_ip->pattern(UrlComponent::Protocol), "http");
    EXPECT_EQ(m_loopback_ip->pattern(UrlComponent::Hostname), "127.0.0.1");
    EXPECT_EQ(m_loopback_ip->pattern(UrlComponent::Port), "*");
    EXPECT_EQ(m_loopback_ip->pattern(UrlComponent::Pathname), "*");
    EXPECT_EQ(m_localhost->pattern(UrlComponent::Hostname), "localhost");
}

} // namespace
} // namespace orv::url
