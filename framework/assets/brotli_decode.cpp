#include "framework/assets/brotli_decode.hpp"

#include <brotli/decode.h>

#include <memory>

namespace orv::assets {

Result<Bytes> brotli_decompress(std::span<const std::uint8_t> compressed)
{
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder)
        return make_error("Brotli decoder could not be created");
    Bytes out(compressed.size() * 4 + 64);
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    std::size_t produced = 0;
    for (;;) {
        std::size_t available_out = out.size() - produced;
        std::uint8_t* next_out = out.data() + produced;
        auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        produced = static_cast<std::size_t>(next_out - out.data());
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            if (available_in != 0)
                return make_error("Brotli stream is followed by extra bytes");
            out.resize(produced);
            return out;
        }
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            out.resize(out.size() * 2);
            continue;
        }
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
            return make_error("Brotli stream is truncated");
        return make_error(std::string("Brotli stream is corrupt: ")
            + BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
}

} // namespace orv::assets
