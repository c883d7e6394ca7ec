#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv::platform {

// A path in the platform's own form: bytes on Linux, UTF-16 on Windows.
// Portable code only builds paths with the functions below, never with
// std::filesystem's own joining, which can replace or shorten a path.
using NativePath = std::filesystem::path;

// UTF-8 text (an organisation identifier, a fixed file name) as a path.
[[nodiscard]] NativePath path_from_text(std::string_view utf8);

// `path`, the platform's separator, then `component`; no separator is added
// when `path` already ends with one ("/" on Linux; "\" or "/" on Windows).
[[nodiscard]] NativePath join_path(const NativePath& path, const NativePath& component);

// The path as UTF-8 text for the page, in the platform's own form; whatever
// cannot be represented (invalid UTF-8 on Linux, an unpaired surrogate on
// Windows) becomes U+FFFD.
[[nodiscard]] std::string path_to_text_lossy(const NativePath& path);

// A folder entry's name as UTF-8 text, or nothing when the name is not valid
// Unicode.
[[nodiscard]] std::optional<std::string> name_to_text(const NativePath& name);

} // namespace orv::platform
