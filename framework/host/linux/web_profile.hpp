#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace orv::host::linux_gtk {

// Where the webview keeps its website data and its cache: FOLDER/webview
// under the user's data home (the same lookup as the store's) and under the
// cache home; the cache goes beside the data when there is no cache home.
// Nothing when the system gives no data home. Creates nothing.
struct WebDataFolders {
    std::string data;
    std::string cache;
};
[[nodiscard]] std::optional<WebDataFolders> web_data_folders(const std::string& folder);

// A web context whose cookies and storage persist across runs in the
// folders above; an ephemeral one, where nothing persists, when there is no
// data home.
WebKitWebContext* new_persistent_web_context(const std::string& folder);

} // namespace orv::host::linux_gtk
