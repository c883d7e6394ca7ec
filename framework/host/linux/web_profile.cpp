#include "framework/host/linux/web_profile.hpp"

#include "platform/cache_folder.hpp"
#include "platform/known_folders.hpp"

namespace orv::host::linux_gtk {

WebKitWebContext* new_persistent_web_context(const std::string& folder)
{
    using platform::join_path;
    auto data_home = platform::roaming_app_data_dir();
    if (!data_home) {
        WebKitWebsiteDataManager* ephemeral = webkit_website_data_manager_new_ephemeral();
        WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(ephemeral);
        g_object_unref(ephemeral);
        return context;
    }
    std::string data_dir = join_path(join_path(*data_home, folder), "webview").native();
    std::string cookies = join_path(data_dir, "cookies.sqlite").native();
    // Without a cache home the cache goes beside the data.
    auto cache_home = platform::user_cache_dir();
    std::string cache_dir = cache_home ? join_path(join_path(*cache_home, folder), "webview").native()
                                       : join_path(data_dir, "cache").native();

    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    // The cookie store is not part of the data directory unless named.
    g_mkdir_with_parents(data_dir.c_str(), 0700);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    return context;
}

} // namespace orv::host::linux_gtk
