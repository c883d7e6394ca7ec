#include "framework/plugins/path/base_directory.hpp"

#include <array>

namespace orv::plugins {

namespace {

using platform::UserDir;

constexpr std::array<std::string_view, 23> NAMES { "Audio", "Cache", "Config", "Data", "LocalData", "Document", "Download",
    "Picture", "Public", "Video", "Resource", "Temp", "AppConfig", "AppData", "AppLocalData", "AppCache", "AppLog", "Desktop",
    "Executable", "Font", "Home", "Runtime", "Template" };

// The system folder a directory is, or is inside of.
UserDir system_folder(BaseDirectory directory)
{
    switch (directory) {
    case BaseDirectory::Audio:
        return UserDir::Audio;
    case BaseDirectory::Cache:
    case BaseDirectory::AppCache:
        return UserDir::Cache;
    case BaseDirectory::Config:
    case BaseDirectory::AppConfig:
        return UserDir::Config;
    case BaseDirectory::Data:
    case BaseDirectory::AppData:
        return UserDir::Data;
    case BaseDirectory::LocalData:
    case BaseDirectory::AppLocalData:
    case BaseDirectory::AppLog:
        return UserDir::LocalData;
    case BaseDirectory::Document:
        return UserDir::Document;
    case BaseDirectory::Download:
        return UserDir::Download;
    case BaseDirectory::Picture:
        return UserDir::Picture;
    case BaseDirectory::Public:
        return UserDir::Public;
    case BaseDirectory::Video:
        return UserDir::Video;
    case BaseDirectory::Resource:
        return UserDir::Resource;
    case BaseDirectory::Temp:
        return UserDir::Temp;
    case BaseDirectory::Desktop:
        return UserDir::Desktop;
    case BaseDirectory::Executable:
        return UserDir::Executable;
    case BaseDirectory::Font:
        return UserDir::Font;
    case BaseDirectory::Home:
        return UserDir::Home;
    case BaseDirectory::Runtime:
        return UserDir::Runtime;
    case BaseDirectory::Template:
        return UserDir::Template;
    }
    return UserDir::Home;
}

bool is_app_directory(BaseDirectory directory)
{
    auto n = static_cast<std::uint32_t>(directory);
    return n >= static_cast<std::uint32_t>(BaseDirectory::AppConfig) && n <= static_cast<std::uint32_t>(BaseDirectory::AppLog);
}

} // namespace

Result<BaseDirectory> base_directory_from_number(std::uint32_t number)
{
    if (number < 1 || number > NAMES.size())
        return make_error("invalid value: integer `" + std::to_string(number) + "`, expected a base directory from 1 to 23");
    return static_cast<BaseDirectory>(number);
}

std::string_view base_directory_name(BaseDirectory directory) { return NAMES.at(static_cast<std::uint32_t>(directory) - 1); }

Result<std::string> resolve_base_directory(BaseDirectory directory, const DirectoryLookup& lookup)
{
    std::string name(base_directory_name(directory));
    auto folder = lookup.user_dir ? lookup.user_dir(system_folder(directory)) : std::nullopt;
    if (!folder || !folder->is_absolute())
        return make_error("the base directory " + name + " has no value on this machine");
    if (is_app_directory(directory)) {
        if (lookup.identifier.empty())
            return make_error("the base directory " + name + " needs the application's identifier, which is empty");
        *folder = platform::join_path(*folder, platform::path_from_text(lookup.identifier));
        if (directory == BaseDirectory::AppLog)
            *folder = platform::join_path(*folder, "logs");
    }
    auto text = platform::name_to_text(*folder);
    if (!text)
        return make_error("the base directory " + name + " is a path that is not valid UTF-8");
    return std::move(*text);
}

} // namespace orv::plugins
