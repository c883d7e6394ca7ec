#include "src/store/command_answer.hpp"

#include "base/json_string.hpp"

#include <nlohmann/json.hpp>

namespace orv::store {

namespace {

std::string compact(const nlohmann::json& value)
{
    // Replacing keeps dump() from throwing on text that is not UTF-8.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string json_null()
{
    return "null";
}

std::string json_string(std::string_view text)
{
    // A snapshot's base64 text needs no escape: wrap it without building a
    // JSON value, which would copy it twice more.
    if (needs_no_json_escape(text)) {
        std::string json;
        json.reserve(text.size() + 2);
        json += '"';
        json += text;
        json += '"';
        return json;
    }
    return compact(nlohmann::json(std::string(text)));
}

std::string json_string_list(const std::vector<std::string>& texts)
{
    return compact(nlohmann::json(texts));
}

std::string path_answer(std::string_view path_text)
{
    return "{\"path\":" + json_string(path_text) + "}";
}

} // namespace orv::store
