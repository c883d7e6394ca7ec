#include "platform/user_dirs.hpp"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orv::platform {

namespace {

std::optional<NativePath> from_glib(const gchar* path)
{
    if (!path || path[0] != '/')
        return std::nullopt;
    return NativePath(path);
}

std::optional<NativePath> special_dir(GUserDirectory which) { return from_glib(g_get_user_special_dir(which)); }

std::optional<NativePath> program_folder()
{
    std::error_code error;
    NativePath program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute())
        return std::nullopt;
    return program.parent_path();
}

std::optional<NativePath> runtime_dir()
{
    // Not GLib's: it falls back to the cache directory, which is not one.
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || value[0] != '/')
        return std::nullopt;
    return NativePath(value);
}

} // namespace

std::optional<NativePath> user_dir(UserDir which)
{
    switch (which) {
    case UserDir::Audio:
        return special_dir(G_USER_DIRECTORY_MUSIC);
    case UserDir::Cache:
        return from_glib(g_get_user_cache_dir());
    case UserDir::Config:
        return from_glib(g_get_user_config_dir());
    case UserDir::Data:
    case UserDir::LocalData:
        return from_glib(g_get_user_data_dir());
    case UserDir::Desktop:
        return special_dir(G_USER_DIRECTORY_DESKTOP);
    case UserDir::Document:
        return special_dir(G_USER_DIRECTORY_DOCUMENTS);
    case UserDir::Download:
        return special_dir(G_USER_DIRECTORY_DOWNLOAD);
    case UserDir::Executable:
    case UserDir::Resource:
        return program_folder();
    case UserDir::Font:
        if (auto data = from_glib(g_get_user_data_dir()))
            return join_path(*data, "fonts");
        return std::nullopt;
    case UserDir::Home:
        return from_glib(g_get_home_dir());
    case UserDir::Picture:
        return special_dir(G_USER_DIRECTORY_PICTURES);
    case UserDir::Public:
        return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
    case UserDir::Runtime:
        return runtime_dir();
    case UserDir::Temp:
        return from_glib(g_get_tmp_dir());
    case UserDir::Template:
        return special_dir(G_USER_DIRECTORY_TEMPLATES);
    case UserDir::Video:
        return special_dir(G_USER_DIRECTORY_VIDEOS);
    }
    return std::nullopt;
}

} // namespace orv::platform
