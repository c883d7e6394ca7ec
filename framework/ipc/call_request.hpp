#pragma once

#include "framework/ipc/document.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orv::ipc {

// How the page encoded a call's arguments.
enum class BodyKind {
    Json, // JSON text: the arguments object
    Bytes, // raw bytes, when the page passed bytes instead of JSON
    Unknown, // anything else: refused before the body is read
};

// What the transport knows about a call before its body is read.
struct CallHead {
    std::string invoke_key;
    // The calling document's origin as the engine reports it; nothing when
    // the engine reported none.
    std::optional<std::string> origin;
    std::string command;
    BodyKind body_kind { BodyKind::Unknown };
    std::string window_label;
    std::string webview_label;
    // The calling document and the way back to it; see DocumentRef.
    std::uint64_t document_id { 0 };
    std::shared_ptr<PagePush> push;
};

// Reads the body once, on demand: the bridge calls it only after the key,
// the origin and the access check have let the call through.
using BodyReader = std::function<std::string()>;

} // namespace orv::ipc
