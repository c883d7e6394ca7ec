#pragma once

#include <string_view>

namespace orv::store {

// True when the identifier can only name one folder directly inside the
// store root on every platform: not empty, not made of dots alone (".",
// "..", and "..." which Windows reads as ".." once it drops the final dot),
// no backslash, slash, colon or NUL, and not a reserved Windows device name
// (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, COM and LPT with a
// superscript 1, 2 or 3), in any case, also followed by blanks or by an
// extension. A final dot or blank is accepted: Windows keeps "Acme Inc." in
// the folder "Acme Inc", as earlier versions did, so refusing it would lock
// those snapshots out.
[[nodiscard]] bool is_safe_org_id(std::string_view org_id);

} // namespace orv::store
