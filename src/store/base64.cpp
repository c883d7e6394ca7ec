#include "src/store/base64.hpp"

#include "src/store/base64_tables.hpp"
#include "src/store/store_texts.hpp"

#include <bit>
#include <cstring>

namespace orv::store {

namespace {

using namespace base64_tables;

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
        std::size_t done = encode_groups(bytes.data(), size, out);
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

// Skips the ignored bytes as it goes instead of making the cleaned copy:
// the result is the same, and a large snapshot is not held twice.
Result<Bytes> decode_base64(std::string_view text)
{
    // Room for every full group, a final partial one, and the fourth byte
    // of the last four-byte store.
    Bytes bytes(text.size() / 4 * 3 + 3 + 1);
    auto in = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = in + text.size();
    std::uint8_t* out = bytes.data();
    const std::uint8_t* out_end = bytes.data() + bytes.size();

    PartialGroup group;
    while (in < end) {
        if (group.count == 0) {
            decode_clean_groups(in, end, out, out_end);
            if (in == end)
                break;
        }
        std::uint8_t value = VALUES[*in++];
        if (value == INVALID)
            return make_error(std::string(INVALID_BASE64));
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
    out = emit_partial(group, out);
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

} // namespace orv::store
