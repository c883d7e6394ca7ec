#pragma once

#include "base/result.hpp"
#include "framework/ipc/call_request.hpp"
#include "framework/ipc/invocation.hpp"

#include <string>
#include <string_view>

namespace orv::ipc {

// The body as the command's payload: JSON text parsed (without exceptions),
// or the raw bytes as they crossed. A JSON body that does not parse is an
// error naming the command.
Result<Payload> decode_payload(std::string_view command, BodyKind kind, std::string body);

} // namespace orv::ipc
