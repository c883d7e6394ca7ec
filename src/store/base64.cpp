#include "src/store/base64.hpp"

#include "base/parallel_pieces.hpp"
#include "src/store/base64_tables.hpp"
#include "src/store/store_texts.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace orv::store {

namespace {

using namespace base64_tables;

// A snapshot of tens of MiB is encoded and decoded in pieces on a few
// threads; smaller texts are not worth starting them for. A piece of plain
// bytes is a whole number of three-byte groups, so its text is a whole
// number of four-character groups.
constexpr std::size_t PLAIN_PIECE = std::size_t { 3 } << 20;
constexpr std::size_t TEXT_PIECE = PLAIN_PIECE / 3 * 4;
constexpr std::size_t PARALLEL_FROM = std::size_t { 4 } << 20;

std::uint64_t load_big_endian_u64(const std::uint8_t* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = std::byteswap(word);
    return word;
}

void put_pair(char* out, std::uint32_t twelve_bits)
{
    std::memcpy(out, CHARACTER_PAIRS[twelve_bits & 0xFFF].data(), 2);
}

// Encodes whole groups of three; gives how many input bytes it consumed.
std::size_t encode_groups(const std::uint8_t* in, std::size_t size, char* out)
{
    std::size_t done = 0;
    // Six bytes at a time from one eight-byte load, while it stays in bounds.
    for (; done + 8 <= size; done += 6, out += 8) {
        std::uint64_t word = load_big_endian_u64(in + done);
        put_pair(out, static_cast<std::uint32_t>(word >> 52));
        put_pair(out + 2, static_cast<std::uint32_t>(word >> 40));
        put_pair(out + 4, static_cast<std::uint32_t>(word >> 28));
        put_pair(out + 6, static_cast<std::uint32_t>(word >> 16));
    }
    for (; done + 3 <= size; done += 3, out += 4) {
        std::uint32_t group = (std::uint32_t { in[done] } << 16) | (std::uint32_t { in[done + 1] } << 8) | in[done + 2];
        put_pair(out, group >> 12);
        put_pair(out + 2, group);
    }
    return done;
}

void encode_last_group(const std::uint8_t* in, std::size_t size, char* out)
{
    std::uint32_t b0 = in[0];
    std::uint32_t b1 = size > 1 ? in[1] : 0;
    out[0] = ALPHABET[b0 >> 2];
    out[1] = ALPHABET[((b0 & 0x3) << 4) | (b1 >> 4)];
    out[2] = size > 1 ? ALPHABET[(b1 & 0xF) << 2] : '=';
    out[3] = '=';
}

// Decodes groups of four alphabet characters while they come; stops at the
// first group that holds anything else, or when the output has no room for
// a four-byte store.
void decode_clean_groups(const unsigned char*& in, const unsigned char* end, std::uint8_t*& out, const std::uint8_t* out_end)
{
    while (end - in >= 4 && out_end - out >= 4) {
        std::uint32_t word = POSITION_BITS[0][in[0]] | POSITION_BITS[1][in[1]] | POSITION_BITS[2][in[2]]
            | POSITION_BITS[3][in[3]];
        if (word & NOT_IN_ALPHABET)
            return;
        std::memcpy(out, &word, 4);
        in += 4;
        out += 3;
    }
}

struct PartialGroup {
    std::uint32_t bits { 0 };
    int count { 0 };
};

std::uint8_t* emit_partial(const PartialGroup& group, std::uint8_t* out)
{
    switch (group.count) {
    case 1:
        *out++ = static_cast<std::uint8_t>(group.bits << 2);
        break;
    case 2:
        *out++ = static_cast<std::uint8_t>(group.bits >> 4);
        break;
    case 3:
        *out++ = static_cast<std::uint8_t>(group.bits >> 10);
        *out++ = static_cast<std::uint8_t>(group.bits >> 2);
        break;
    default:
        break;
    }
    return out;
}

} // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes)
{
    return encode_base64_between(bytes, "");
}

// A large answer is built in its final buffer: wrapping the text afterwards
// would copy it once more into a buffer of its own.
std::string encode_base64_between(std::span<const std::uint8_t> bytes, std::string_view mark)
{
    std::size_t size = bytes.size();
    std::size_t text_size = (size + 2) / 3 * 4;
    std::size_t total = text_size + 2 * mark.size();
    std::string text;
    text.resize_and_overwrite(total, [&](char* buffer, std::size_t) {
        mark.copy(buffer, mark.size());
        char* out = buffer + mark.size();
        // Whole pieces first, side by side; the rest, with its padding, after.
        std::size_t pieces = size >= PARALLEL_FROM ? size / PLAIN_PIECE : 0;
        base::run_pieces(pieces, [&](std::size_t piece) {
            std::size_t at = piece * PLAIN_PIECE;
            encode_groups(bytes.data() + at, PLAIN_PIECE, out + at / 3 * 4);
        });
        std::size_t start = pieces * PLAIN_PIECE;
        std::size_t done = start + encode_groups(bytes.data() + start, size - start, out + start / 3 * 4);
        if (done < size)
            encode_last_group(bytes.data() + done, size - done, out + done / 3 * 4);
        mark.copy(out + text_size, mark.size());
        return total;
    });
    return text;
}

std::string clean_base64_input(std::string_view text)
{
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        if (!is_ignored(static_cast<unsigned char>(c)))
            cleaned += c;
    }
    return cleaned;
}

namespace {

// Decodes a piece made only of whole groups of alphabet characters, with
// no store past its own output (the piece after it is written at the same
// time); false at the first character outside the alphabet.
bool decode_clean_piece(const unsigned char* in, std::size_t size, std::uint8_t* out)
{
    const unsigned char* end = in + size;
    const std::uint8_t* out_end = out + size / 4 * 3;
    decode_clean_groups(in, end, out, out_end - 1);
    for (; in < end; in += 4) {
        std::uint32_t word = POSITION_BITS[0][in[0]] | POSITION_BITS[1][in[1]] | POSITION_BITS[2][in[2]]
            | POSITION_BITS[3][in[3]];
        if (word & NOT_IN_ALPHABET)
            return false;
        std::uint8_t group[4];
        std::memcpy(group, &word, 4);
        out = std::copy_n(group, 3, out);
    }
    return true;
}

// Skips the ignored bytes as it goes instead of making the cleaned copy:
// the result is the same, and a large snapshot is not held twice. Gives the
// end of what it wrote, or nothing for a byte outside the alphabet.
std::uint8_t* decode_lenient(const unsigned char* in, const unsigned char* end, std::uint8_t* out, const std::uint8_t* out_end)
{
    PartialGroup group;
    while (in < end) {
        if (group.count == 0) {
            decode_clean_groups(in, end, out, out_end);
            if (in == end)
                break;
        }
        std::uint8_t value = VALUES[*in++];
        if (value == INVALID)
            return nullptr;
        if (value == IGNORED)
            continue;
        group.bits = (group.bits << 6) | value;
        if (++group.count == 4) {
            *out++ = static_cast<std::uint8_t>(group.bits >> 16);
            *out++ = static_cast<std::uint8_t>(group.bits >> 8);
            *out++ = static_cast<std::uint8_t>(group.bits);
            group = {};
        }
    }
    return emit_partial(group, out);
}

// The whole pieces of a large text side by side, when they are clean; the
// text from the first piece that is not, or after the last whole one, as
// one lenient run. Gives how many characters the pieces took.
std::size_t decode_clean_pieces(std::string_view text, std::uint8_t* out)
{
    std::size_t pieces = text.size() >= PARALLEL_FROM ? text.size() / TEXT_PIECE : 0;
    std::vector<char> clean(pieces);
    auto in = reinterpret_cast<const unsigned char*>(text.data());
    base::run_pieces(pieces, [&](std::size_t piece) {
        clean[piece] = decode_clean_piece(in + piece * TEXT_PIECE, TEXT_PIECE, out + piece * PLAIN_PIECE);
    });
    std::size_t taken = 0;
    while (taken < pieces && clean[taken])
        taken++;
    return taken * TEXT_PIECE;
}

} // namespace

Result<Bytes> decode_base64(std::string_view text)
{
    // Room for every full group, a final partial one, and the fourth byte
    // of the last four-byte store.
    Bytes bytes(text.size() / 4 * 3 + 3 + 1);
    std::size_t start = decode_clean_pieces(text, bytes.data());
    auto in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* out = decode_lenient(in + start, in + text.size(), bytes.data() + start / 4 * 3, bytes.data() + bytes.size());
    if (!out)
        return make_error(std::string(INVALID_BASE64));
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

} // namespace orv::store
