#include "platform/data_protection.hpp"

#include <windows.h>

#include <dpapi.h>

#include <algorithm>
#include <limits>

namespace orv::platform {

namespace {

// The counts of a DATA_BLOB are 32 bits wide.
constexpr std::uint64_t MAX_BLOB_SIZE = std::numeric_limits<DWORD>::max();

// Wine refuses an empty input blob whose data pointer is null, which is what
// an empty span gives; Windows takes either. An empty input always points
// here instead.
const std::uint8_t EMPTY_INPUT[1] = {};

DATA_BLOB input_blob(std::span<const std::uint8_t> bytes)
{
    const std::uint8_t* data = bytes.empty() ? EMPTY_INPUT : bytes.data();
    return DATA_BLOB { static_cast<DWORD>(bytes.size()), const_cast<BYTE*>(data) };
}

// `prefix`, then the output blob's bytes; the system's buffer is released
// at once, also when it holds nothing.
Bytes take_output(std::span<const std::uint8_t> prefix, DATA_BLOB& output)
{
    Bytes out(prefix.size() + output.cbData);
    std::copy(prefix.begin(), prefix.end(), out.begin());
    std::copy(output.pbData, output.pbData + output.cbData, out.begin() + static_cast<std::ptrdiff_t>(prefix.size()));
    ::LocalFree(output.pbData);
    return out;
}

} // namespace

std::optional<Bytes> protect_for_current_user(std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> plain)
{
    if (plain.size() > MAX_BLOB_SIZE)
        return std::nullopt;
    DATA_BLOB input = input_blob(plain);
    DATA_BLOB output {};
    if (!::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    return take_output(prefix, output);
}

std::optional<Bytes> unprotect_for_current_user(std::span<const std::uint8_t> blob)
{
    if (blob.size() > MAX_BLOB_SIZE)
        return std::nullopt;
    DATA_BLOB input = input_blob(blob);
    DATA_BLOB output {};
    if (!::CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    return take_output({}, output);
}

} // namespace orv::platform
