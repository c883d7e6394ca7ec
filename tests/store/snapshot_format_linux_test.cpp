#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

// Known answers for the protected snapshot file as this platform writes it:
// "OVENC1\n", then a blob of
//   1 byte    layout version, 0x01
//   16 bytes  key identifier: BLAKE2b-128 keyed with the key, of the text
//             "Orvinel snapshot key identifier"
//   24 bytes  XChaCha20 nonce
//   n+16      XChaCha20-Poly1305 ciphertext and tag, the first 17 bytes of
//             the blob as associated data
// and a key file of 32 raw bytes, mode 0600, in <data home>/orvinel-keys:
// since the second release named for its identifier in lower-case hex,
// "<32 hex digits>.key", with a copy named "current.key" for the key that
// new snapshots use; in the first release "snapshot.key".
//
// Every user's saved snapshots are in this form. If one of these tests fails
// after a change, the change has made those snapshots unreadable: undo the
// change, never the test. A new layout needs a new version byte and must keep
// reading this one.
namespace orv::testing {
namespace {

namespace fs = std::filesystem;

std::string from_hex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// The key 00 01 02 ... 1f, and what it gives.
const std::string FIXED_KEY = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const std::string FIXED_KEY_ID = from_hex("06a237ad11ca72ab2d8e08d0b7238c57");
// {"orders":[{"id":1}]} sealed under FIXED_KEY with the nonce a0 a1 ... b7.
const std::string FIXED_BLOB = from_hex("0106a237ad11ca72ab2d8e08d0b7238c57a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7"
                                        "3ece656fd338d6df435576f25359c7e2019be271d78a0c513fa80cefcc4e0d3647ffcc9625");
const std::string FIXED_PLAIN_BASE64 = "eyJvcmRlcnMiOlt7ImlkIjoxfV19";
const std::string MAGIC = "OVENC1\n";

class SnapshotFormatLinux : public TempHome {
protected:
    fs::path snapshot() const { return store_root() / "org" / "shop.db"; }

    // A key folder as the first release left it: snapshot.key alone.
    void put_key_file(const fs::path& file, const std::string& key)
    {
        fs::create_directories(key_folder());
        fs::permissions(key_folder(), fs::perms::owner_all);
        write_bytes(file, key);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
};

TEST_F(SnapshotFormatLinux, FixedSnapshotOpensWithTheFirstReleasesKeyFile)
{
    put_key_file(first_release_key_file(), FIXED_KEY);
    fs::create_directories(store_root() / "org");
    write_bytes(snapshot(), MAGIC + FIXED_BLOB);
    auto loaded = call_json("load_shop_db", R"({"orgId":"org"})");
    ASSERT_TRUE(loaded.ok()) << loaded.text;
    EXPECT_EQ(answer_json(loaded), FIXED_PLAIN_BASE64);
    EXPECT_EQ(read_bytes(snapshot()), MAGIC + FIXED_BLOB);
}

TEST_F(SnapshotFormatLinux, FixedSnapshotOpensWithTheKeyFiledUnderItsIdentifier)
{
    put_key_file(key_folder() / "06a237ad11ca72ab2d8e08d0b7238c57.key", FIXED_KEY);
    fs::create_directories(store_root() / "org");
    write_bytes(snapshot(), MAGIC + FIXED_BLOB);
    auto loaded = call_json("load_shop_db", R"({"orgId":"org"})");
    ASSERT_TRUE(loaded.ok()) << loaded.text;
    EXPECT_EQ(answer_json(loaded), FIXED_PLAIN_BASE64);
}

TEST_F(SnapshotFormatLinux, SavedFileHasTheFixedLayout)
{
    put_key_file(current_key_file(), FIXED_KEY);
    // "abcd"
    ASSERT_TRUE(call_json("save_shop_db", R"({"orgId":"org","dataBase64":"YWJjZA=="})").ok());
    const std::string file = read_bytes(snapshot());
    ASSERT_EQ(file.size(), MAGIC.size() + 1 + 16 + 24 + 4 + 16);
    EXPECT_EQ(file.substr(0, 7), MAGIC);
    EXPECT_EQ(file[7], '\x01');
    EXPECT_EQ(file.substr(8, 16), FIXED_KEY_ID);

    // Opened here with the algorithm named above, not with the store's code.
    ASSERT_GE(sodium_init(), 0);
    const auto* blob = reinterpret_cast<const unsigned char*>(file.data() + MAGIC.size());
    unsigned char plain[4] = {};
    unsigned long long plain_size = 0;
    ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(plain, &plain_size, nullptr, blob + 41, 4 + 16, blob, 17,
                  blob + 17, reinterpret_cast<const unsigned char*>(FIXED_KEY.data())),
        0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain), plain_size), "abcd");
}

} // namespace
} // namespace orv::testing
