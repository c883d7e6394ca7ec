#include "framework/ipc/payload_decode.hpp"

#include "framework/ipc/json_parse.hpp"

namespace orv::ipc {

std::optional<Bytes> bytes_from_byte_string(std::string_view utf8)
{
    Bytes out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        // U+0080..U+00FF are the two-byte sequences C2 80..C3 BF.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size())
            return std::nullopt;
        auto trail = static_cast<unsigned char>(utf8[i + 1]);
        if ((trail & 0xC0) != 0x80)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(((lead & 0x1F) << 6) | (trail & 0x3F)));
        ++i;
    }
    return out;
}

Result<Payload> decode_payload(std::string_view command, BodyKind kind, std::string body)
{
    switch (kind) {
    case BodyKind::Json: {
        auto value = parse_json_body(body);
        if (value.is_discarded())
            return make_error("invalid JSON in the arguments of command " + std::string(command));
        return Payload { std::move(value) };
    }
    case BodyKind::Bytes: {
        auto bytes = bytes_from_byte_string(body);
        if (!bytes)
            return make_error("invalid byte payload in the call of command " + std::string(command));
        return Payload { std::move(*bytes) };
    }
    case BodyKind::Unknown:
        break;
    }
    return make_error("unsupported payload in the call of command " + std::string(command));
}

} // namespace orv::ipc
