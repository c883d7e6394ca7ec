#include "framework/host/linux/web_profile.hpp"

namespace orv::host::linux_gtk {

namespace {
constexpr const char* PROFILE_FOLDER = "orvinel-desktop";
}

WebKitWebContext* new_persistent_web_context()
{
    gchar* data_dir = g_build_filename(g_get_user_data_dir(), PROFILE_FOLDER, "webview", nullptr);
    gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), PROFILE_FOLDER, "webview", nullptr);
    gchar* cookies = g_build_filename(data_dir, "cookies.sqlite", nullptr);

    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    // The cookie store is not part of the data directory unless named.
    g_mkdir_with_parents(data_dir, 0700);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data), cookies,
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    g_free(cookies);
    g_free(cache_dir);
    g_free(data_dir);
    return context;
}

} // namespace orv::host::linux_gtk
