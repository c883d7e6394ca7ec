#include "framework/ipc/arguments.hpp"

#include <charconv>
#include <string_view>

namespace orv::ipc {

namespace {

// The shortest digits that read back as the same double, written out in
// positional form (never with an exponent), with ".0" when there is no
// fractional part. Large values end in zeros, not in the digits of their
// exact binary value: 1e23 is 100000000000000000000000.0.
std::string describe_double(double value)
{
    char buffer[64];
    auto [end, status] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (status != std::errc())
        return std::to_string(value);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    auto exponent_at = text.find('e');
    if (exponent_at == std::string_view::npos) // "inf", "nan"
        return std::string(text);

    std::string sign = text.front() == '-' ? "-" : "";
    std::string digits;
    for (char c : text.substr(sign.size(), exponent_at - sign.size())) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    std::string_view exponent_text = text.substr(exponent_at + 1);
    if (exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The decimal point stands after `integer_digits` of the digits.
    long integer_digits = long { exponent } + 1;
    auto count = static_cast<long>(digits.size());
    if (integer_digits >= count)
        return sign + digits + std::string(static_cast<std::size_t>(integer_digits - count), '0') + ".0";
    if (integer_digits <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-integer_digits), '0') + digits;
    auto split = static_cast<std::size_t>(integer_digits);
    return sign + digits.substr(0, split) + "." + digits.substr(split);
}

std::string with_backticks(std::string_view kind, std::string_view value)
{
    return std::string(kind) + " `" + std::string(value) + "`";
}

} // namespace

std::string argument_error(std::string_view command, std::string_view key, std::string_view reason)
{
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += reason;
    return text;
}

std::string describe_unexpected_value(const nlohmann::json& value)
{
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::boolean:
        return with_backticks("boolean", *value.get_ptr<const nlohmann::json::boolean_t*>() ? "true" : "false");
    case Type::number_integer:
        return with_backticks("integer", std::to_string(*value.get_ptr<const nlohmann::json::number_integer_t*>()));
    case Type::number_unsigned:
        return with_backticks("integer", std::to_string(*value.get_ptr<const nlohmann::json::number_unsigned_t*>()));
    case Type::number_float:
        return with_backticks("floating point", describe_double(*value.get_ptr<const nlohmann::json::number_float_t*>()));
    case Type::array:
        return "sequence";
    case Type::object:
        return "map";
    case Type::binary:
        return "byte array";
    case Type::string:
        return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Type::null:
    case Type::discarded:
        break;
    }
    return "null";
}

Result<nlohmann::json*> find_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    auto* json = std::get_if<nlohmann::json>(&invocation.payload);
    if (!json) {
        std::string reason = "command " + std::string(command) + " expected a value for key " + std::string(key)
            + " but the IPC call used a bytes payload";
        return make_error(argument_error(command, key, reason));
    }
    // A payload that is not an object has no members.
    auto member = json->is_object() ? json->find(key) : json->end();
    if (member == json->end()) {
        std::string reason = "command " + std::string(command) + " missing required key " + std::string(key);
        return make_error(argument_error(command, key, reason));
    }
    return &*member;
}

Result<std::string> string_value(nlohmann::json& value)
{
    if (auto* text = value.get_ptr<nlohmann::json::string_t*>())
        return std::move(*text);
    return make_error("invalid type: " + describe_unexpected_value(value) + ", expected a string");
}

Result<std::string> read_string_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    auto member = find_argument(command, key, invocation);
    if (!member)
        return make_error(std::move(member.error()));
    auto text = string_value(**member);
    if (!text)
        return make_error(argument_error(command, key, text.error()));
    return text;
}

} // namespace orv::ipc
