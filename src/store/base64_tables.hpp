#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

// Lookup tables of the base64 codec, built at compile time.
namespace orv::store::base64_tables {

inline constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline constexpr std::uint8_t IGNORED = 0x40;
inline constexpr std::uint8_t INVALID = 0x80;

constexpr bool is_ignored(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '=';
}

// Byte → its 6-bit value, IGNORED, or INVALID.
inline constexpr auto VALUES = [] {
    std::array<std::uint8_t, 256> table {};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = is_ignored(static_cast<unsigned char>(c)) ? IGNORED : INVALID;
    for (unsigned v = 0; v < ALPHABET.size(); ++v)
        table[static_cast<unsigned char>(ALPHABET[v])] = static_cast<std::uint8_t>(v);
    return table;
}();

// Every 12-bit value → its two characters, so that three input bytes take
// two lookups.
inline constexpr auto CHARACTER_PAIRS = [] {
    std::array<std::array<char, 2>, 4096> table {};
    for (unsigned v = 0; v < table.size(); ++v)
        table[v] = { ALPHABET[v >> 6], ALPHABET[v & 63] };
    return table;
}();

// Three output bytes packed so that storing the word puts them first in
// memory; the fourth byte in memory order is zero for every valid character.
constexpr std::uint32_t pack(std::uint32_t b0, std::uint32_t b1, std::uint32_t b2)
{
    if constexpr (std::endian::native == std::endian::little)
        return b0 | (b1 << 8) | (b2 << 16);
    else
        return (b0 << 24) | (b1 << 16) | (b2 << 8);
}

// The fourth byte in memory order: set in a decoded word only when one of its
// characters is not in the alphabet.
inline constexpr std::uint32_t NOT_IN_ALPHABET = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

// For each position in a group of four characters, the bits that its
// character contributes to the three bytes, or all ones outside the alphabet.
inline constexpr auto POSITION_BITS = [] {
    std::array<std::array<std::uint32_t, 256>, 4> tables {};
    for (unsigned c = 0; c < 256; ++c) {
        std::uint32_t v = VALUES[c];
        bool valid = v < 64;
        tables[0][c] = valid ? pack(v << 2, 0, 0) : 0xFFFFFFFFu;
        tables[1][c] = valid ? pack(v >> 4, (v & 0xF) << 4, 0) : 0xFFFFFFFFu;
        tables[2][c] = valid ? pack(0, v >> 2, (v & 0x3) << 6) : 0xFFFFFFFFu;
        tables[3][c] = valid ? pack(0, 0, v) : 0xFFFFFFFFu;
    }
    return tables;
}();

} // namespace orv::store::base64_tables
