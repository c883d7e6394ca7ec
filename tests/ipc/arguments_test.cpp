#include "framework/ipc/arguments.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orv::ipc {
namespace {

using Json = nlohmann::json;

// A reader's outcome as one text: the value as compact JSON, or "error: "
// and the error text.
using Reader = std::function<std::string(Invocation&)>;

template <class T>
std::string outcome(Result<T> read)
{
    if (!read)
        return "error: " + read.error();
    if constexpr (requires { read->has_value(); }) {
        if (!read->has_value())
            return "nothing";
        return Json(**read).dump();
    } else {
        return Json(*read).dump();
    }
}

template <class T>
Reader reader(Result<T> (*read)(std::string_view, std::string_view, Invocation&))
{
    return [read](Invocation& invocation) { return outcome(read("cmd", "k", invocation)); };
}

struct ReadCase {
    const char* name;
    Reader read;
    const char* arguments; // JSON text; nullptr for a raw byte payload
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadArgument : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadArgument, GivesTheValueOrTheArgumentError)
{
    const ReadCase& c = GetParam();
    Invocation invocation;
    if (c.arguments)
        invocation.payload = Json::parse(c.arguments);
    else
        invocation.payload = Bytes { 1, 2, 3 };
    EXPECT_EQ(c.read(invocation), c.expected);
}

const std::string E = "error: invalid args `k` for command `cmd`: ";

const ReadCase READ_CASES[] = {
    // Where the value is looked for: the same for every reader.
    { "string", reader(read_string_argument), R"({"k":"a\"b"})", R"("a\"b")" },
    { "string_empty", reader(read_string_argument), R"({"k":""})", R"("")" },
    { "string_bytes_payload", reader(read_string_argument), nullptr,
        E + "command cmd expected a value for key k but the IPC call used a bytes payload" },
    { "string_missing", reader(read_string_argument), R"({"K":"a"})", E + "command cmd missing required key k" },
    { "string_payload_array", reader(read_string_argument), R"(["a"])", E + "command cmd missing required key k" },
    { "string_payload_null", reader(read_string_argument), "null", E + "command cmd missing required key k" },
    { "string_given_null", reader(read_string_argument), R"({"k":null})", E + "invalid type: null, expected a string" },
    { "string_given_integer", reader(read_string_argument), R"({"k":5})", E + "invalid type: integer `5`, expected a string" },
    { "optional_string_absent", reader(read_optional_string_argument), R"({})", "nothing" },
    { "optional_string_null", reader(read_optional_string_argument), R"({"k":null})", "nothing" },
    { "optional_string_given", reader(read_optional_string_argument), R"({"k":"x"})", R"("x")" },
    { "optional_string_wrong", reader(read_optional_string_argument), R"({"k":true})",
        E + "invalid type: boolean `true`, expected a string" },
    { "optional_string_bytes_payload", reader(read_optional_string_argument), nullptr,
        E + "command cmd expected a value for key k but the IPC call used a bytes payload" },

    // u32: whole numbers in range only.
    { "u32_zero", reader(read_u32_argument), R"({"k":0})", "0" },
    { "u32_max", reader(read_u32_argument), R"({"k":4294967295})", "4294967295" },
    { "u32_above_max", reader(read_u32_argument), R"({"k":4294967296})",
        E + "invalid value: integer `4294967296`, expected u32" },
    { "u32_negative", reader(read_u32_argument), R"({"k":-1})", E + "invalid value: integer `-1`, expected u32" },
    { "u32_fraction", reader(read_u32_argument), R"({"k":1.5})", E + "invalid type: floating point `1.5`, expected u32" },
    { "u32_whole_float", reader(read_u32_argument), R"({"k":2.0})", E + "invalid type: floating point `2.0`, expected u32" },
    { "u32_string", reader(read_u32_argument), R"({"k":"7"})", E + "invalid type: string \"7\", expected u32" },
    { "u32_bool", reader(read_u32_argument), R"({"k":false})", E + "invalid type: boolean `false`, expected u32" },
    { "u32_missing", reader(read_u32_argument), R"({})", E + "command cmd missing required key k" },
    { "optional_u32_absent", reader(read_optional_u32_argument), R"({})", "nothing" },
    { "optional_u32_given", reader(read_optional_u32_argument), R"({"k":3})", "3" },
    { "optional_u32_negative", reader(read_optional_u32_argument), R"({"k":-3})",
        E + "invalid value: integer `-3`, expected u32" },

    // i32 and u64.
    { "i32_min", reader(read_i32_argument), R"({"k":-2147483648})", "-2147483648" },
    { "i32_max", reader(read_i32_argument), R"({"k":2147483647})", "2147483647" },
    { "i32_below_min", reader(read_i32_argument), R"({"k":-2147483649})",
        E + "invalid value: integer `-2147483649`, expected i32" },
    { "i32_above_max", reader(read_i32_argument), R"({"k":2147483648})",
        E + "invalid value: integer `2147483648`, expected i32" },
    { "i32_fraction", reader(read_i32_argument), R"({"k":-0.5})", E + "invalid type: floating point `-0.5`, expected i32" },
    { "i32_array", reader(read_i32_argument), R"({"k":[1]})", E + "invalid type: sequence, expected i32" },
    { "optional_i32_null", reader(read_optional_i32_argument), R"({"k":null})", "nothing" },
    { "u64_max", reader(read_u64_argument), R"({"k":18446744073709551615})", "18446744073709551615" },
    { "u64_negative", reader(read_u64_argument), R"({"k":-1})", E + "invalid value: integer `-1`, expected u64" },

    // f64 takes integers as well.
    { "f64_fraction", reader(read_f64_argument), R"({"k":-2.25})", "-2.25" },
    { "f64_integer", reader(read_f64_argument), R"({"k":-7})", "-7.0" },
    { "f64_string", reader(read_f64_argument), R"({"k":"1"})", E + "invalid type: string \"1\", expected f64" },
    { "optional_f64_absent", reader(read_optional_f64_argument), R"({})", "nothing" },

    { "bool_true", reader(read_bool_argument), R"({"k":true})", "true" },
    { "bool_integer", reader(read_bool_argument), R"({"k":1})", E + "invalid type: integer `1`, expected a boolean" },
    { "optional_bool_map", reader(read_optional_bool_argument), R"({"k":{}})", E + "invalid type: map, expected a boolean" },

    { "object", reader(read_object_argument), R"({"k":{"a":1}})", R"({"a":1})" },
    { "object_given_array", reader(read_object_argument), R"({"k":[]})", E + "invalid type: sequence, expected a map" },
    { "optional_object_absent", reader(read_optional_object_argument), R"({})", "nothing" },
    { "optional_object_string", reader(read_optional_object_argument), R"({"k":"x"})",
        E + "invalid type: string \"x\", expected a map" },
    { "array", reader(read_array_argument), R"({"k":[1,"a"]})", R"([1,"a"])" },
    { "array_given_object", reader(read_array_argument), R"({"k":{}})", E + "invalid type: map, expected a sequence" },
    { "optional_array_null", reader(read_optional_array_argument), R"({"k":null})", "nothing" },

    { "any_absent", reader(read_any_argument), R"({})", "null" },
    { "any_nested", reader(read_any_argument), R"({"k":{"a":[1,null]}})", R"({"a":[1,null]})" },
    { "any_bytes_payload", reader(read_any_argument), nullptr,
        E + "command cmd expected a value for key k but the IPC call used a bytes payload" },
};

INSTANTIATE_TEST_SUITE_P(Readers, ReadArgument, ::testing::ValuesIn(READ_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadArgument, MovesTheTextOutOfThePayload)
{
    Invocation invocation;
    std::string big(1 << 20, 'x');
    invocation.payload = Json { { "k", big } };
    auto text = read_string_argument("cmd", "k", invocation);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, big);
    EXPECT_TRUE(std::get<Json>(invocation.payload)["k"].get_ref<const std::string&>().empty());
}

} // namespace
} // namespace orv::ipc
