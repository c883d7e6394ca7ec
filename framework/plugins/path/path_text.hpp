#pragma once

// Paths as text, by the POSIX rules: '/' separates components, a path that
// starts with '/' is absolute. Pure text operations: nothing here looks at
// the file system.

#include "base/result.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv::plugins {

// Runs of '/' become one, "." components go, ".." takes the component before
// it away (at the root it is dropped; a relative path keeps the leading ones).
// A trailing '/' is kept; nothing left is "." (or "./" with a trailing '/').
[[nodiscard]] std::string normalize_path(std::string_view path);

// The non-empty parts joined with '/', then normalised; "." when no part is
// left.
[[nodiscard]] std::string join_paths(std::span<const std::string> parts);

// An absolute, normalised path without a trailing '/': the parts from the
// last absolute one on, joined; relative ones are taken against
// `working_dir` (an absolute path).
[[nodiscard]] std::string resolve_paths(std::span<const std::string> parts, std::string_view working_dir);

// The path without its last component and without trailing '/' ("." when
// nothing is left of a relative path); a root or an empty path is an error.
[[nodiscard]] Result<std::string> parent_path(std::string_view path);

// The last component, trailing '/' ignored; with `ext`, taken off its end
// when the component ends so and is not all of it. A root or an empty path
// is an error.
[[nodiscard]] Result<std::string> base_name(std::string_view path, std::optional<std::string_view> ext = std::nullopt);

// What follows the last '.' of the last component, not counting the dots it
// starts with ("gz" for "x.tar.gz", none for ".bashrc" or "a."); a component
// without one is an error.
[[nodiscard]] Result<std::string> extension(std::string_view path);

[[nodiscard]] bool is_absolute_path(std::string_view path);

} // namespace orv::plugins
