#pragma once

namespace orv::platform {

// Called once at process start-up, before any file is written. Linux:
// SIGXFSZ is ignored, so that a write past the user's file-size limit fails
// with EFBIG ("File too large") and the save reports it, instead of the
// signal ending the shell. Windows: nothing to do.
void prepare_process_for_file_writes();

} // namespace orv::platform
