#include "framework/host/geometry_json.hpp"

namespace orv::host {

nlohmann::json to_json(const Size& size)
{
    return { { "width", size.width }, { "height", size.height } };
}

nlohmann::json to_json(const Position& position)
{
    return { { "x", position.x }, { "y", position.y } };
}

nlohmann::json to_json(const Monitor& monitor)
{
    return {
        { "name", monitor.name ? nlohmann::json(*monitor.name) : nlohmann::json(nullptr) },
        { "size", to_json(monitor.size) },
        { "position", to_json(monitor.position) },
        { "workArea", { { "position", to_json(monitor.work_area_position) }, { "size", to_json(monitor.work_area_size) } } },
        { "scaleFactor", monitor.scale_factor },
    };
}

nlohmann::json to_json(const std::optional<Monitor>& monitor)
{
    return monitor ? to_json(*monitor) : nlohmann::json(nullptr);
}

std::string_view theme_text(Theme theme)
{
    return theme == Theme::Dark ? "dark" : "light";
}

} // namespace orv::host
