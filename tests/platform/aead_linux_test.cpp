#include "platform/linux/aead_linux.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <vector>

namespace orv::platform::linux_detail {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Aead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }

    std::array<std::uint8_t, AEAD_KEY_SIZE> key_ {};
    std::array<std::uint8_t, AEAD_NONCE_SIZE> nonce_ {};
    std::array<std::uint8_t, 17> associated_ {};

    Aead()
    {
        for (std::size_t i = 0; i < key_.size(); i++)
            key_[i] = static_cast<std::uint8_t>(i * 7 + 1);
        for (std::size_t i = 0; i < nonce_.size(); i++)
            nonce_[i] = static_cast<std::uint8_t>(0xA0 + i);
        for (std::size_t i = 0; i < associated_.size(); i++)
            associated_[i] = static_cast<std::uint8_t>(i * 3);
    }

    AeadInput input() const { return { associated_, nonce_.data(), key_.data() }; }

    static Bytes text_of(std::size_t size)
    {
        Bytes text(size);
        for (std::size_t i = 0; i < size; i++)
            text[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        return text;
    }

    Bytes sodium_seal(const Bytes& plain) const
    {
        Bytes out(plain.size() + AEAD_TAG_SIZE);
        crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), nullptr, plain.data(), plain.size(),
            associated_.data(), associated_.size(), nullptr, nonce_.data(), key_.data());
        return out;
    }
};

// Sizes on each side of the threshold and of the pieces, where an offset or
// a block counter that is off by one would show.
const std::size_t SIZES[] = { 0, 1, 63, 64, 65, AEAD_PARALLEL_FROM - 1, AEAD_PARALLEL_FROM, AEAD_PARALLEL_FROM + 1,
    AEAD_PARALLEL_FROM + AEAD_PIECE - 1, AEAD_PARALLEL_FROM + AEAD_PIECE + 64 * 3 + 5, 9 * AEAD_PIECE + 4093 };

TEST_F(Aead, SealsAndOpensAsLibsodiumDoesAtEverySize)
{
    for (std::size_t size : SIZES) {
        SCOPED_TRACE(size);
        Bytes plain = text_of(size);
        Bytes expected = sodium_seal(plain);

        Bytes sealed(size + AEAD_TAG_SIZE);
        ASSERT_TRUE(seal_xchacha20poly1305(sealed.data(), plain, input()));
        EXPECT_TRUE(sealed == expected);

        Bytes opened(size);
        ASSERT_TRUE(open_xchacha20poly1305(opened.data(), expected, input()));
        EXPECT_TRUE(opened == plain);
    }
}

TEST_F(Aead, RefusesAnyChangeAndWipesWhatItDeciphered)
{
    const std::size_t size = AEAD_PARALLEL_FROM + 3 * AEAD_PIECE + 11;
    const Bytes sealed = sodium_seal(text_of(size));
    struct Change {
        const char* what;
        std::size_t at; // a byte of the sealed text to flip, or SIZE_MAX
        bool associated;
    };
    const Change changes[] = {
        { "first byte of the ciphertext", 0, false },
        { "a byte in the last piece", size - 2, false },
        { "the tag", size + 5, false },
        { "the associated data", SIZE_MAX, true },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Bytes changed = sealed;
        auto associated = associated_;
        if (change.associated)
            associated[4] ^= 0x10;
        else
            changed[change.at] ^= 0x01;
        Bytes opened(size, 0xEE);
        EXPECT_FALSE(open_xchacha20poly1305(opened.data(), changed, { associated, nonce_.data(), key_.data() }));
        EXPECT_TRUE(opened == Bytes(size, 0));
    }
}

TEST_F(Aead, RefusesATextShorterThanItsTag)
{
    Bytes sealed(AEAD_TAG_SIZE - 1);
    Bytes opened(1);
    EXPECT_FALSE(open_xchacha20poly1305(opened.data(), sealed, input()));
}

} // namespace
} // namespace orv::platform::linux_detail
