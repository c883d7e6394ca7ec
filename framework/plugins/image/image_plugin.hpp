#pragma once

#include "framework/ipc/plugin_router.hpp"
#include "framework/plugins/resources/resource_table.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace orv::plugins {

// The plugin "image", its images kept in the calling webview's resource
// table: new {rgba, width, height} → rid (rgba a list of numbers 0–255 or a
// byte array, exactly width × height × 4 of them); rgba {rid} → the bytes as
// a list of numbers; size {rid} → {width, height}. from_bytes and from_path
// answer image_format_error: this build decodes no image formats, and they
// read nothing.
void register_image_plugin(ipc::PluginRouter& router, std::shared_ptr<WebviewResources> resources);

[[nodiscard]] std::string image_format_error(std::string_view command);

} // namespace orv::plugins
