#include "framework/host/linux/service_workers.hpp"

namespace orv::host::linux_gtk {
namespace {

constexpr const char* SERVICE_WORKERS_FEATURE = "ServiceWorkers";

void on_forgotten(GObject* manager, GAsyncResult* result, gpointer)
{
    GError* error = nullptr;
    if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error)) {
        g_warning("could not remove the stored service worker registrations: %s", error->message);
        g_error_free(error);
    }
}

} // namespace

void switch_off_service_workers(WebKitSettings* settings)
{
    WebKitFeatureList* features = webkit_settings_get_all_features();
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), SERVICE_WORKERS_FEATURE) == 0) {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
            found = true;
        }
    }
    webkit_feature_list_unref(features);
    if (!found)
        g_warning("this WebKit has no %s feature to switch off", SERVICE_WORKERS_FEATURE);
}

void forget_service_workers(WebKitWebContext* context)
{
    webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(context),
        WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS, 0, nullptr, on_forgotten, nullptr);
}

} // namespace orv::host::linux_gtk
