#include "framework/plugins/image/image_plugin.hpp"

#include "framework/ipc/arguments.hpp"
#include "framework/plugins/image/image.hpp"
#include "framework/plugins/plugin_answer.hpp"

#include <charconv>

namespace orv::plugins {

namespace {

using Json = nlohmann::json;

// The pixel bytes out of a byte array or a list of numbers 0–255.
Result<Bytes> bytes_value(Json& value)
{
    if (auto* binary = value.get_ptr<Json::binary_t*>())
        return std::move(static_cast<Bytes&>(*binary));
    if (!value.is_array())
        return make_error("invalid type: " + ipc::describe_unexpected_value(value) + ", expected a sequence");
    Bytes bytes;
    bytes.reserve(value.size());
    for (const Json& element : value) {
        auto byte = ipc::u8_value(element);
        if (!byte)
            return make_error(std::move(byte.error()));
        bytes.push_back(*byte);
    }
    return bytes;
}

Result<Json> new_image(WebviewResources& resources, ipc::Invocation& invocation)
{
    constexpr std::string_view command = "new";
    auto rgba = ipc::find_argument(command, "rgba", invocation);
    if (!rgba)
        return make_error(std::move(rgba.error()));
    if (!(*rgba)->is_array() && !(*rgba)->is_binary())
        return make_error(ipc::argument_error(command, "rgba",
            "invalid type: " + ipc::describe_unexpected_value(**rgba) + ", expected a sequence"));
    auto width = ipc::read_u32_argument(command, "width", invocation);
    if (!width)
        return make_error(std::move(width.error()));
    auto height = ipc::read_u32_argument(command, "height", invocation);
    if (!height)
        return make_error(std::move(height.error()));
    // The size is judged before a single byte is converted.
    auto needed = Image::byte_count(*width, *height);
    if (!needed)
        return make_error(std::move(needed.error()));
    std::size_t given = (*rgba)->is_binary() ? (*rgba)->get_binary().size() : (*rgba)->size();
    if (given != *needed)
        return make_error(Image::from_rgba(Bytes(given), *width, *height).error());
    auto bytes = bytes_value(**rgba);
    if (!bytes)
        return make_error(ipc::argument_error(command, "rgba", bytes.error()));
    **rgba = Json(); // the list is a JSON value per byte: let it go now
    auto image = Image::from_rgba(std::move(*bytes), *width, *height);
    if (!image)
        return make_error(std::move(image.error()));
    return resources.table_for(invocation.caller).add(std::make_shared<Image>(std::move(*image)));
}

Result<std::shared_ptr<Image>> read_image(std::string_view command, WebviewResources& resources, ipc::Invocation& invocation)
{
    auto rid = ipc::read_u32_argument(command, "rid", invocation);
    if (!rid)
        return make_error(std::move(rid.error()));
    return resources.table_for(invocation.caller).get<Image>(*rid);
}

// The bytes as a JSON list of numbers, written straight out: a JSON value
// for each byte would cost tens of bytes of memory for every one.
std::string byte_list_json(const Bytes& bytes)
{
    std::string json;
    json.reserve(bytes.size() * 4 + 2);
    json += '[';
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            json += ',';
        auto [end, status] = std::to_chars(digits, digits + sizeof digits, bytes[i]);
        json.append(digits, end);
    }
    json += ']';
    return json;
}

void rgba(WebviewResources& resources, ipc::Invocation& invocation)
{
    auto image = read_image("rgba", resources, invocation);
    if (!image)
        invocation.resolver.reject(std::move(image.error()));
    else
        invocation.resolver.resolve_json(byte_list_json((*image)->rgba()));
}

Result<Json> size(WebviewResources& resources, ipc::Invocation& invocation)
{
    auto image = read_image("size", resources, invocation);
    if (!image)
        return make_error(std::move(image.error()));
    return Json { { "width", (*image)->width() }, { "height", (*image)->height() } };
}

ipc::PluginCommand not_built_in(std::string command)
{
    return [command = std::move(command)](ipc::Invocation& invocation) { invocation.resolver.reject(image_format_error(command)); };
}

} // namespace

std::string image_format_error(std::string_view command)
{
    return "the image command " + std::string(command)
        + " needs this framework's image-format support (decoding image files), which this build does not include";
}

void register_image_plugin(ipc::PluginRouter& router, std::shared_ptr<WebviewResources> resources)
{
    router.register_plugin("image",
        {
            { "new", answering(resources, new_image) },
            { "rgba", [resources](ipc::Invocation& invocation) { rgba(*resources, invocation); } },
            { "size", answering(resources, size) },
            { "from_bytes", not_built_in("from_bytes") },
            { "from_path", not_built_in("from_path") },
        });
}

} // namespace orv::plugins
