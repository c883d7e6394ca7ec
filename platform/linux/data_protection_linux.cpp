#include "platform/data_protection.hpp"

#include "platform/linux/blob_head_linux.hpp"
#include "platform/linux/key_file_linux.hpp"
#include "platform/linux/warn_once_linux.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace orv::platform {

namespace {


// Blob layout:
//   offset 0   1 byte    layout version (BLOB_VERSION)
//   offset 1   16 bytes  key identifier (SnapshotKey::id)
//   offset 17  24 bytes  random XChaCha20 nonce
//   offset 41  n bytes   ciphertext, then the 16-byte Poly1305 tag
// The version and key identifier are the associated data, so changing either
// fails authentication as well.
constexpr std::uint8_t BLOB_VERSION = linux_detail::BLOB_VERSION;
constexpr std::size_t KEY_ID_SIZE = linux_detail::KEY_ID_SIZE;
constexpr std::size_t NONCE_SIZE = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TAG_SIZE = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t ASSOCIATED_SIZE = linux_detail::BLOB_HEAD_SIZE;
constexpr std::size_t HEADER_SIZE = ASSOCIATED_SIZE + NONCE_SIZE;
constexpr std::size_t BLOB_OVERHEAD = HEADER_SIZE + TAG_SIZE;
static_assert(ASSOCIATED_SIZE == 1 + KEY_ID_SIZE);

// Blob sizes are kept below 4 GiB, as the Windows calls count them in 32 bits,
// so a blob made here can always be read back on either platform.
constexpr std::uint64_t MAX_BLOB_SIZE = (std::uint64_t { 1 } << 32) - 1;

bool sodium_ready()
{
    return sodium_init() >= 0;
}

} // namespace

std::optional<Bytes> protect_for_current_user(std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> plain)
{
    if (plain.size() > MAX_BLOB_SIZE - BLOB_OVERHEAD || !sodium_ready())
        return std::nullopt;
    auto key = linux_detail::current_key_or_new();
    if (!key)
        return std::nullopt;

    Bytes out(prefix.size() + BLOB_OVERHEAD + plain.size());
    std::uint8_t* blob = out.data() + prefix.size();
    std::copy(prefix.begin(), prefix.end(), out.begin());
    blob[0] = BLOB_VERSION;
    auto id = key->id();
    std::memcpy(blob + 1, id.data(), id.size());
    std::uint8_t* nonce = blob + ASSOCIATED_SIZE;
    randombytes_buf(nonce, NONCE_SIZE);

    unsigned long long sealed_size = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(blob + HEADER_SIZE, &sealed_size, plain.data(), plain.size(), blob,
            ASSOCIATED_SIZE, nullptr, nonce, key->bytes.data())
        != 0)
        return std::nullopt;
    return out;
}

std::optional<Bytes> unprotect_for_current_user(std::span<const std::uint8_t> blob)
{
    if (blob.size() < BLOB_OVERHEAD || blob.size() > MAX_BLOB_SIZE || blob[0] != BLOB_VERSION || !sodium_ready())
        return std::nullopt;
    auto id = linux_detail::blob_key_id(blob);
    if (!id)
        return std::nullopt;
    auto key = linux_detail::kept_key(*id);
    if (!key)
        return std::nullopt;

    Bytes plain(blob.size() - BLOB_OVERHEAD);
    unsigned long long plain_size = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plain_size, nullptr, blob.data() + HEADER_SIZE,
            blob.size() - HEADER_SIZE, blob.data(), ASSOCIATED_SIZE, blob.data() + ASSOCIATED_SIZE, key->bytes.data())
        != 0) {
        linux_detail::warn_once("A snapshot made with key " + linux_detail::key_id_text(*id)
            + " does not authenticate: it was damaged or changed");
        return std::nullopt;
    }
    return plain;
}

} // namespace orv::platform
