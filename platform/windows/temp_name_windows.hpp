#pragma once

#include <string>

namespace orv::platform::windows_detail {

// A name for a temporary file that no other save picks: "~", five random
// characters of 0-9 and a-v, then ".tmp": ten characters. Paths are held to
// MAX_PATH: a folder's path has at most MAX_PATH - 12 (248) characters and a
// file's at most MAX_PATH - 1 (259), which leaves ten for a name after the
// separator, so this name fits in every folder that Windows makes. Empty
// when no randomness is available.
[[nodiscard]] std::wstring random_temp_name();

} // namespace orv::platform::windows_detail
