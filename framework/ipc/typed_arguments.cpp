#include "framework/ipc/arguments.hpp"

#include <limits>
#include <utility>

namespace orv::ipc {

namespace {

using Json = nlohmann::json;

Error wrong_type(const Json& value, std::string_view expected)
{
    return make_error("invalid type: " + describe_unexpected_value(value) + ", expected " + std::string(expected));
}

Error wrong_value(const Json& value, std::string_view expected)
{
    return make_error("invalid value: " + describe_unexpected_value(value) + ", expected " + std::string(expected));
}

// A whole number of the integer type T; a fraction, even 5.0, is the wrong
// type, a whole number outside T's range the wrong value.
template <class T>
Result<T> integer_value(const Json& value, std::string_view expected)
{
    if (auto* n = value.get_ptr<const Json::number_unsigned_t*>()) {
        if (*n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return wrong_value(value, expected);
        return static_cast<T>(*n);
    }
    if (auto* n = value.get_ptr<const Json::number_integer_t*>()) {
        if (!std::in_range<T>(*n))
            return wrong_value(value, expected);
        return static_cast<T>(*n);
    }
    return wrong_type(value, expected);
}

// Reads a required argument with `convert`, wrapping its reason.
template <class Convert>
auto read_required(std::string_view command, std::string_view key, Invocation& invocation, Convert convert)
    -> decltype(convert(std::declval<Json&>()))
{
    auto member = find_argument(command, key, invocation);
    if (!member)
        return make_error(std::move(member.error()));
    auto value = convert(**member);
    if (!value)
        return make_error(argument_error(command, key, value.error()));
    return value;
}

template <class Convert>
auto read_optional(std::string_view command, std::string_view key, Invocation& invocation, Convert convert)
    -> Result<std::optional<typename decltype(convert(std::declval<Json&>()))::value_type>>
{
    auto member = find_optional_argument(command, key, invocation);
    if (!member)
        return make_error(std::move(member.error()));
    if (!*member)
        return std::nullopt;
    auto value = convert(**member);
    if (!value)
        return make_error(argument_error(command, key, value.error()));
    return std::move(*value);
}

Result<Json> object_value(Json& value)
{
    if (!value.is_object())
        return wrong_type(value, "a map");
    return std::move(value);
}

Result<Json> array_value(Json& value)
{
    if (!value.is_array())
        return wrong_type(value, "a sequence");
    return std::move(value);
}

} // namespace

Result<Json*> find_optional_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    auto* json = std::get_if<Json>(&invocation.payload);
    if (json && (!json->is_object() || !json->contains(key)))
        return nullptr;
    auto member = find_argument(command, key, invocation);
    if (member && (*member)->is_null())
        return nullptr;
    return member;
}

Result<std::uint8_t> u8_value(const Json& value) { return integer_value<std::uint8_t>(value, "u8"); }
Result<std::uint32_t> u32_value(const Json& value) { return integer_value<std::uint32_t>(value, "u32"); }
Result<std::int32_t> i32_value(const Json& value) { return integer_value<std::int32_t>(value, "i32"); }
Result<std::uint64_t> u64_value(const Json& value) { return integer_value<std::uint64_t>(value, "u64"); }

Result<double> f64_value(const Json& value)
{
    if (auto* n = value.get_ptr<const Json::number_float_t*>())
        return *n;
    if (auto* n = value.get_ptr<const Json::number_unsigned_t*>())
        return static_cast<double>(*n);
    if (auto* n = value.get_ptr<const Json::number_integer_t*>())
        return static_cast<double>(*n);
    return wrong_type(value, "f64");
}

Result<bool> bool_value(const Json& value)
{
    if (auto* b = value.get_ptr<const Json::boolean_t*>())
        return *b;
    return wrong_type(value, "a boolean");
}

Result<std::optional<std::string>> read_optional_string_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_optional(command, key, invocation, string_value);
}

Result<std::uint32_t> read_u32_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_required(command, key, invocation, u32_value);
}

Result<std::optional<std::uint32_t>> read_optional_u32_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_optional(command, key, invocation, u32_value);
}

Result<std::int32_t> read_i32_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_required(command, key, invocation, i32_value);
}

Result<std::optional<std::int32_t>> read_optional_i32_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_optional(command, key, invocation, i32_value);
}

Result<std::uint64_t> read_u64_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_required(command, key, invocation, u64_value);
}

Result<double> read_f64_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_required(command, key, invocation, f64_value);
}

Result<std::optional<double>> read_optional_f64_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_optional(command, key, invocation, f64_value);
}

Result<bool> read_bool_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_required(command, key, invocation, bool_value);
}

Result<std::optional<bool>> read_optional_bool_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_optional(command, key, invocation, bool_value);
}

Result<Json> read_object_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_required(command, key, invocation, object_value);
}

Result<std::optional<Json>> read_optional_object_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_optional(command, key, invocation, object_value);
}

Result<Json> read_array_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_required(command, key, invocation, array_value);
}

Result<std::optional<Json>> read_optional_array_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    return read_optional(command, key, invocation, array_value);
}

Result<Json> read_any_argument(std::string_view command, std::string_view key, Invocation& invocation)
{
    auto member = find_optional_argument(command, key, invocation);
    if (!member)
        return make_error(std::move(member.error()));
    if (!*member)
        return Json();
    return std::move(**member);
}

} // namespace orv::ipc
