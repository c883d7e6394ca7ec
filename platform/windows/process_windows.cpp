#include "platform/process.hpp"

namespace orv::platform {

// Windows has no signal for a file-size limit: a write past a quota fails.
void prepare_process_for_file_writes() { }

} // namespace orv::platform
