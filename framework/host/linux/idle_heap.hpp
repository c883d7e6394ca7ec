#pragma once

namespace orv::host::linux_gtk {

// Notes that a call or an answer too large to ride inline has just passed.
// The heap keeps the memory such a call freed so that the next one reuses
// it; once no large call has passed for a while (IDLE_BEFORE_RELEASE_MS),
// the main loop hands that memory back to the system. Safe from any thread.
void note_large_transfer();

} // namespace orv::host::linux_gtk
