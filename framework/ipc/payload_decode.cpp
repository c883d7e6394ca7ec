#include "framework/ipc/payload_decode.hpp"

#include "framework/ipc/json_parse.hpp"

namespace orv::ipc {

Result<Payload> decode_payload(std::string_view command, BodyKind kind, std::string body)
{
    switch (kind) {
    case BodyKind::Json: {
        auto value = parse_json_body(body);
        if (value.is_discarded())
            return make_error("invalid JSON in the arguments of command " + std::string(command));
        return Payload { std::move(value) };
    }
    case BodyKind::Bytes:
        return Payload { Bytes(body.begin(), body.end()) };
    case BodyKind::Unknown:
        break;
    }
    return make_error("unsupported payload in the call of command " + std::string(command));
}

} // namespace orv::ipc
