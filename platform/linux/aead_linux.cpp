#include "platform/linux/aead_linux.hpp"

#include "base/parallel_pieces.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace orv::platform::linux_detail {

namespace {

static_assert(AEAD_KEY_SIZE == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(AEAD_NONCE_SIZE == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(AEAD_TAG_SIZE == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(AEAD_PIECE % 64 == 0);

// The ChaCha20 key and 96-bit nonce that XChaCha20 derives from its own
// key and the first 16 bytes of its 192-bit nonce.
struct IetfKey {
    std::array<std::uint8_t, crypto_stream_chacha20_ietf_KEYBYTES> key {};
    std::array<std::uint8_t, crypto_stream_chacha20_ietf_NONCEBYTES> nonce {};

    explicit IetfKey(const AeadInput& input)
    {
        crypto_core_hchacha20(key.data(), input.nonce, input.key, nullptr);
        std::copy_n(input.nonce + crypto_core_hchacha20_INPUTBYTES, nonce.size() - 4, nonce.begin() + 4);
    }
    ~IetfKey() { sodium_memzero(key.data(), key.size()); }
    IetfKey(const IetfKey&) = delete;
    IetfKey& operator=(const IetfKey&) = delete;
};

// Block 0 of the stream keys the tag; the text is enciphered from block 1.
void xor_piece(std::uint8_t* out, const std::uint8_t* in, std::size_t size, std::size_t piece, const IetfKey& key)
{
    std::size_t at = piece * AEAD_PIECE;
    std::size_t length = std::min(AEAD_PIECE, size - at);
    auto first_block = static_cast<std::uint32_t>(1 + at / 64);
    crypto_stream_chacha20_ietf_xor_ic(out + at, in + at, length, key.nonce.data(), first_block, key.key.data());
}

std::size_t piece_count(std::size_t size)
{
    return (size + AEAD_PIECE - 1) / AEAD_PIECE;
}

void update_padded(crypto_onetimeauth_poly1305_state& state, std::span<const std::uint8_t> bytes)
{
    static constexpr std::array<std::uint8_t, 16> zeros {};
    crypto_onetimeauth_poly1305_update(&state, bytes.data(), bytes.size());
    crypto_onetimeauth_poly1305_update(&state, zeros.data(), (16 - bytes.size() % 16) % 16);
}

void update_length(crypto_onetimeauth_poly1305_state& state, std::uint64_t length)
{
    std::array<std::uint8_t, 8> little {};
    for (std::size_t i = 0; i < little.size(); i++)
        little[i] = static_cast<std::uint8_t>(length >> (8 * i));
    crypto_onetimeauth_poly1305_update(&state, little.data(), little.size());
}

std::array<std::uint8_t, AEAD_TAG_SIZE> tag_of(
    std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> associated, const IetfKey& key)
{
    std::array<std::uint8_t, 64> block0 {};
    crypto_stream_chacha20_ietf(block0.data(), block0.size(), key.nonce.data(), key.key.data());
    crypto_onetimeauth_poly1305_state state;
    crypto_onetimeauth_poly1305_init(&state, block0.data());
    sodium_memzero(block0.data(), block0.size());
    update_padded(state, associated);
    update_padded(state, cipher);
    update_length(state, associated.size());
    update_length(state, cipher.size());
    std::array<std::uint8_t, AEAD_TAG_SIZE> tag {};
    crypto_onetimeauth_poly1305_final(&state, tag.data());
    sodium_memzero(&state, sizeof state);
    return tag;
}

} // namespace

bool seal_xchacha20poly1305(std::uint8_t* out, std::span<const std::uint8_t> plain, const AeadInput& input)
{
    if (plain.size() < AEAD_PARALLEL_FROM) {
        return crypto_aead_xchacha20poly1305_ietf_encrypt(out, nullptr, plain.data(), plain.size(),
                   input.associated.data(), input.associated.size(), nullptr, input.nonce, input.key)
            == 0;
    }
    IetfKey key(input);
    base::run_pieces(piece_count(plain.size()),
        [&](std::size_t piece) { xor_piece(out, plain.data(), plain.size(), piece, key); });
    auto tag = tag_of({ out, plain.size() }, input.associated, key);
    std::copy(tag.begin(), tag.end(), out + plain.size());
    return true;
}

bool open_xchacha20poly1305(std::uint8_t* out, std::span<const std::uint8_t> sealed, const AeadInput& input)
{
    if (sealed.size() < AEAD_TAG_SIZE)
        return false;
    std::size_t size = sealed.size() - AEAD_TAG_SIZE;
    if (size < AEAD_PARALLEL_FROM) {
        return crypto_aead_xchacha20poly1305_ietf_decrypt(out, nullptr, nullptr, sealed.data(), sealed.size(),
                   input.associated.data(), input.associated.size(), input.nonce, input.key)
            == 0;
    }
    IetfKey key(input);
    // Piece 0 is the tag, the longest single piece of work: taken first, it
    // runs beside the deciphering of the others.
    std::array<std::uint8_t, AEAD_TAG_SIZE> tag {};
    base::run_pieces(1 + piece_count(size), [&](std::size_t piece) {
        if (piece == 0)
            tag = tag_of(sealed.first(size), input.associated, key);
        else
            xor_piece(out, sealed.data(), size, piece - 1, key);
    });
    if (crypto_verify_16(tag.data(), sealed.data() + size) != 0) {
        sodium_memzero(out, size);
        return false;
    }
    return true;
}

} // namespace orv::platform::linux_detail
