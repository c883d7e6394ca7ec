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

ipc::Answer json_null()
{
    return ipc::Answer::json("null");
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

ipc::Answer json_string_list(const std::vector<std::string>& texts)
{
    return ipc::Answer::json(compact(nlohmann::json(texts)));
}

ipc::Answer path_answer(std::string_view path_text)
{
    return ipc::Answer::json("{\"path\":" + json_string(path_text) + "}");
}

} // namespace orv::store
