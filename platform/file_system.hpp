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

inline constexpr std::uint64_t NO_SIZE_LIMIT = ~std::uint64_t { 0 };

// The whole content of a regular file of at most `max_size` bytes.
// Interrupted calls are retried. Never blocks on a special file: a path
// that names a FIFO, a device or a socket fails at once with NotAFile, a
// folder with the system's error, and a file larger than `max_size` fails
// with TooLarge from its size, before anything is read (also when it grows
// past the limit while being read). Windows: a file that another process
// holds without sharing reading is waited for about a second.
[[nodiscard]] IoResult<Bytes> read_file(const NativePath& path, std::uint64_t max_size = NO_SIZE_LIMIT);

// Makes `path` a file whose whole content is `bytes`, replacing an earlier
// file atomically: the bytes go to a temporary file unique to this call
// beside `path`, are flushed to disk, and the temporary file then takes the
// place of `path` (Linux: renamed over it, and the folder flushed; Windows:
// ReplaceFileW over an existing file, else MoveFileExW with write-through).
// On a failure before that step the temporary file is removed and an earlier
// file at `path` stays as it was. On Linux the folder flush comes after the
// rename: when only it fails, the failure is given although `path` already
// holds the new content, since that content may not survive a power cut.
// Interrupted calls are retried.
//
// Linux: the saver holds a lock on its temporary file; each write first
// removes the temporary files of earlier writes to the same path that no
// process holds (a writer that was killed), and nothing else.
//
// Windows: a file that another process holds for a moment (a scanner, an
// indexer, a backup tool) is waited for, about a second in all, before the
// failure is given. When a failed ReplaceFileW has already taken the earlier
// file away, the temporary file, now the only copy, is moved into its place
// (success), or kept beside it when even that fails.
[[nodiscard]] IoResult<void> write_file_atomic(const NativePath& path, std::span<const std::uint8_t> bytes);

// Creates the folder and every missing folder above it. A folder that
// already exists, also one that another process has just made, is success;
// anything else in the way is a failure with the system's error. Linux:
// each folder made is flushed into its parent before the next step.
// Windows: a folder whose name ends with a dot or a blank gets the name that
// the paths of files inside it lead to ("a." is "a", "a " keeps its blank).
[[nodiscard]] IoResult<void> create_dir_all(const NativePath& path);

} // namespace orv::platform
