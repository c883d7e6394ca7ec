#pragma once

// The wire between the web process's bridge extension and the window host:
// user messages whose bodies travel in a sealed-off memory file, so that a
// large argument or answer crosses the process boundary as one file
// descriptor, not as a serialised script value.
//
//   call:   name CALL_MESSAGE, parameters (key, origin, command, kind, body)
//           as byte strings "(ayayayayay)" (a name may hold any byte, NUL
//           included); a body over INLINE_LIMIT travels instead in the one
//           descriptor of the message, the inline body then empty
//   answer: ANSWER_OK or ANSWER_ERROR with the JSON text or the error text,
//           inline as "ay" or, over INLINE_LIMIT, in one descriptor;
//           ANSWER_DROP with neither (no answer)

#include <glib.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orv::host::linux_gtk {

inline constexpr const char* CALL_MESSAGE = "orvinel.bridge.call";
inline constexpr const char* ANSWER_OK = "orvinel.bridge.ok";
inline constexpr const char* ANSWER_ERROR = "orvinel.bridge.error";
inline constexpr const char* ANSWER_DROP = "orvinel.bridge.drop";
inline constexpr const char* CALL_PARAMETERS = "(ayayayayay)";
// Small texts ride in the message itself: a memory file costs more than it
// saves until the text is large.
inline constexpr std::size_t INLINE_LIMIT = 64 * 1024;

using CallFields = std::array<std::string, 5>; // key, origin, command, kind, inline body

GVariant* byte_string(std::string_view bytes);
std::string bytes_of(GVariant* byte_string);

GVariant* call_parameters(const CallFields& fields);
std::optional<CallFields> read_call_parameters(GVariant* parameters);

// A new memory file holding `data`; -1 when it cannot be made.
int memory_file_with(const char* data, std::size_t size);

// Fills `size` bytes at `data` from the start of the file.
bool read_into(int fd, char* data, std::size_t size);

// The whole content of a file descriptor; nothing when it cannot be read.
std::optional<std::string> read_whole_file(int fd);

} // namespace orv::host::linux_gtk
