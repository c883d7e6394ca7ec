#pragma once

// The base directories pages name by number, and where they are.

#include "base/result.hpp"
#include "platform/user_dirs.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv::plugins {

enum class BaseDirectory : std::uint32_t {
    Audio = 1,
    Cache = 2,
    Config = 3,
    Data = 4,
    LocalData = 5,
    Document = 6,
    Download = 7,
    Picture = 8,
    Public = 9,
    Video = 10,
    Resource = 11,
    Temp = 12,
    AppConfig = 13,
    AppData = 14,
    AppLocalData = 15,
    AppCache = 16,
    AppLog = 17,
    Desktop = 18,
    Executable = 19,
    Font = 20,
    Home = 21,
    Runtime = 22,
    Template = 23,
};

// The directory of a number 1–23; the error is the reason for an argument
// error.
[[nodiscard]] Result<BaseDirectory> base_directory_from_number(std::uint32_t number);

[[nodiscard]] std::string_view base_directory_name(BaseDirectory directory);

// How a base directory is found: the system's folders (platform::user_dir in
// the shell) and the application's identifier, which names its own folders.
struct DirectoryLookup {
    std::function<std::optional<platform::NativePath>(platform::UserDir)> user_dir;
    std::string identifier;
};

// The directory as an absolute path text. The App* ones are their base
// folder joined with the identifier (AppLog is AppLocalData's "logs"). A
// directory that has no value on this machine, or whose path is not UTF-8,
// is an error naming it; nothing is created.
[[nodiscard]] Result<std::string> resolve_base_directory(BaseDirectory directory, const DirectoryLookup& lookup);

} // namespace orv::plugins
