#pragma once

#include "base/result.hpp"
#include "platform/io_error.hpp"
#include "platform/path.hpp"

#include <cstdint>
#include <span>

namespace orv::platform {

struct FileMetadata {
    bool is_directory { false };
    std::uint64_t size { 0 };
};

// What the file system knows of a path, following symbolic links.
[[nodiscard]] IoResult<FileMetadata> file_metadata(const NativePath& path);

// True when the path, following symbolic links, names an existing entry that
// is not a folder; every failure counts as false.
[[nodiscard]] bool is_regular_file(const NativePath& path);

// The whole content of a file. Interrupted reads are retried.
[[nodiscard]] IoResult<Bytes> read_file(const NativePath& path);

// Makes `path` a file whose whole content is `bytes`, replacing an earlier
// file atomically: the bytes go to a temporary file unique to this call
// beside `path`, are flushed to disk, and the temporary file then takes the
// place of `path` (Linux: renamed over it, and the folder flushed; Windows:
// ReplaceFileW over an existing file, else MoveFileExW with write-through).
// On failure the temporary file is removed and an earlier file at `path`
// stays as it was. Interrupted writes are retried.
[[nodiscard]] IoResult<void> write_file_atomic(const NativePath& path, std::span<const std::uint8_t> bytes);

// Creates the folder and every missing folder above it. A folder that
// already exists, also one that another process has just made, is success;
// anything else in the way is a failure with the system's error.
[[nodiscard]] IoResult<void> create_dir_all(const NativePath& path);

} // namespace orv::platform
