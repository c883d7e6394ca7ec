#pragma once

#include "base/result.hpp"
#include "framework/ipc/call_request.hpp"
#include "framework/ipc/invocation.hpp"

#include <string>
#include <string_view>

namespace orv::ipc {

// The body as the command's payload: JSON text parsed (without exceptions),
// or raw bytes. A JSON body that does not parse, or a bytes body that is not
// a byte string, is an error naming the command.
Result<Payload> decode_payload(std::string_view command, BodyKind kind, std::string body);

// The transport carries raw bytes as a text whose characters are all below
// U+0100, one character a byte, written in UTF-8. Gives the bytes back, or
// nothing when the text is not of that form.
std::optional<Bytes> bytes_from_byte_string(std::string_view utf8);

} // namespace orv::ipc
