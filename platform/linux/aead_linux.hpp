#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// XChaCha20-Poly1305 in its IETF form, byte for byte what libsodium's
// combined crypto_aead_xchacha20poly1305_ietf_encrypt and _decrypt make and
// take. From PARALLEL_FROM bytes on, the stream cipher runs over pieces of
// PIECE bytes on several threads, each piece from its own block counter,
// and the tag is computed beside it when opening: a snapshot of tens of MiB
// is sealed in about half the time and opened in about a third.

namespace orv::platform::linux_detail {

constexpr std::size_t AEAD_KEY_SIZE = 32;
constexpr std::size_t AEAD_NONCE_SIZE = 24;
constexpr std::size_t AEAD_TAG_SIZE = 16;
constexpr std::size_t AEAD_PIECE = std::size_t { 1 } << 20; // a whole number of 64-byte blocks
constexpr std::size_t AEAD_PARALLEL_FROM = std::size_t { 4 } << 20;

struct AeadInput {
    std::span<const std::uint8_t> associated;
    const std::uint8_t* nonce; // AEAD_NONCE_SIZE bytes
    const std::uint8_t* key; // AEAD_KEY_SIZE bytes
};

// Writes the ciphertext and then the tag: plain.size() + AEAD_TAG_SIZE bytes.
[[nodiscard]] bool seal_xchacha20poly1305(std::uint8_t* out, std::span<const std::uint8_t> plain, const AeadInput& input);

// Writes sealed.size() - AEAD_TAG_SIZE bytes of plain text when the tag
// holds; when it does not, what was written is wiped and false returned.
[[nodiscard]] bool open_xchacha20poly1305(std::uint8_t* out, std::span<const std::uint8_t> sealed, const AeadInput& input);

} // namespace orv::platform::linux_detail
