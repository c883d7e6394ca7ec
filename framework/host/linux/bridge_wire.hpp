#pragma once

// The command bridge's wire on Linux, described once (docs/bridge.md says
// the same in prose). Three parties:
//
//   the client  framework/client/shell.js, in the page's own script world of
//               the top frame; takes the extension's object at start
//   the relay   framework/client/relay.js, in the bridge's own script world
//               (named after the bridge, HostSetup::bridge_name) of the top
//               frame, which page scripts cannot reach; it gives
//               the extension the document's origin as the engine reports it
//   the extension  framework/host/linux/web_extension, in the web process;
//               talks to the window host with the user messages below
//
// Client to extension (no DOM events; nothing a page script can listen to
// or forge): the extension sets CLIENT_GLOBAL on the top frame's window, an
// object with two functions, which the client takes and deletes before any
// page script runs:
//   call(key, kind, commandBytes, bodyBytes, done)
//       key and kind strings, command and body as UTF-8 in Uint8Arrays;
//       done(kind, bytes) is called exactly once with an AnswerKind number
//       and the answer's UTF-8 text in a Uint8Array that is valid only
//       during the call
//   listen(receiver)
//       receiver(callback, bytes) gets every push to this document, in push
//       order: a callback number and the value's JSON text as UTF-8
//
// Extension to window host, user messages on the web page:
//   CALL_MESSAGE  CALL_PARAMETERS: document nonce, then key, origin,
//                 command, kind and the inline body as byte strings (a field
//                 may hold any byte, NUL included, and is never cut short);
//                 a body over INLINE_LIMIT travels instead in the message's
//                 one descriptor, a sealed memory file, the inline body empty
//   reply         ANSWER_MESSAGE with ANSWER_PARAMETERS: the AnswerKind byte
//                 and the inline text, or the text in one descriptor when it
//                 is over INLINE_LIMIT; DROP_MESSAGE without parameters when
//                 the bridge dropped the call (wrong key, malformed message)
// Window host to extension, user message to the page:
//   PUSH_MESSAGE  PUSH_PARAMETERS: document nonce, callback number, inline
//                 JSON text, or the text in one descriptor over INLINE_LIMIT;
//                 a nonce that is not the page's current document's is
//                 dropped there
//
// The document nonce is drawn by the extension for every new window object
// of the top frame (a navigation, a reload); the window host turns each into
// a document id of its own that is never reused in the run.

#include <glib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::host::linux_gtk {

inline constexpr const char* CLIENT_GLOBAL = "__shellBridge";
// The relay's way to give the extension its origin function, in its world.
inline constexpr const char* RELAY_GLOBAL = "shellRelayOrigin";

inline constexpr const char* CALL_MESSAGE = "bridge.call";
inline constexpr const char* ANSWER_MESSAGE = "bridge.answer";
inline constexpr const char* DROP_MESSAGE = "bridge.drop";
inline constexpr const char* PUSH_MESSAGE = "bridge.push";
inline constexpr const char* CALL_PARAMETERS = "(tayayayayay)";
inline constexpr const char* ANSWER_PARAMETERS = "(yay)";
inline constexpr const char* PUSH_PARAMETERS = "(tuay)";
// Small texts ride in the message itself: a memory file costs more than it
// saves until the text is large.
inline constexpr std::size_t INLINE_LIMIT = 64 * 1024;

struct CallFields {
    std::uint64_t document_nonce { 0 };
    std::string key;
    std::string origin;
    std::string command;
    std::string kind;
    std::string inline_body;
};

GVariant* byte_string(std::string_view bytes);
std::string bytes_of(GVariant* byte_string);

GVariant* call_parameters(const CallFields& fields);
std::optional<CallFields> read_call_parameters(GVariant* parameters);

// Both take the floating byte string of the inline text.
GVariant* answer_parameters(std::uint8_t kind, GVariant* inline_text);
GVariant* push_parameters(std::uint64_t document_nonce, std::uint32_t callback, GVariant* inline_json);

// A new sealed memory file holding `data`; -1 when it cannot be made.
int memory_file_with(const char* data, std::size_t size);

// Fills `size` bytes at `data` from the start of the file.
bool read_into(int fd, char* data, std::size_t size);

// The whole content of a file descriptor; nothing when it cannot be read.
std::optional<std::string> read_whole_file(int fd);

} // namespace orv::host::linux_gtk
