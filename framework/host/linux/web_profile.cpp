#include "framework/host/linux/web_profile.hpp"

#include "platform/cache_folder.hpp"
#include "platform/known_folders.hpp"

namespace orv::host::linux_gtk {

std::optional<WebDataFolders> web_data_folders(const std::string& folder)
{
    using platform::join_path;
    auto data_home = platform::roaming_app_data_dir();
    if (!data_home)
        return std::nullopt;
    auto data = join_path(join_path(*data_home, folder), "webview");
    auto cache_home = platform::user_cache_dir();
    auto cache = cache_home ? join_path(join_path(*cache_home, folder), "webview") : join_path(data, "cache");
    return WebDataFolders { data.native(), cache.native() };
}

WebKitWebContext* new_persistent_web_context(const std::string& folder)
{
    auto folders = web_data_folders(folder);
    if (!folders) {
        WebKitWebsiteDataManager* ephemeral = webkit_website_data_manager_new_ephemeral();
        WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(ephemeral);
        g_object_unref(ephemeral);
        return context;
    }
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", folders->data.c_str(), "base-cache-directory", folders->cache.c_str(), nullptr);
    // The cookie store is not part of the data directory unless named.
    g_mkdir_with_parents(folders->data.c_str(), 0700);
    std::string cookies = folders->data + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    return context;
}

} // namespace orv::host::linux_gtk
