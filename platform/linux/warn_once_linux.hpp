#pragma once

#include <string>

namespace orv::platform::linux_detail {

// Writes the cause of a failure to the log (GLib's warning), once for each
// distinct text in the life of the process: a store that fails the same way
// on every save must not flood the log. The commands still answer only
// their own fixed texts.
void warn_once(const std::string& cause);

// "{what}: {system message} (os error {code})" for the calling thread's errno.
[[nodiscard]] std::string with_errno(const std::string& what);

} // namespace orv::platform::linux_detail
