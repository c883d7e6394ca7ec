#include "tests/platform/temp_home.hpp"
#include "tests/store/call_command.hpp"

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

class Dispatch : public TempHome { };

TEST_F(Dispatch, MatchesOnlyTheExactNames)
{
    for (const char* name : { "load_shop_db", "save_shop_db", "persist_shop_db", "list_shop_orgs", "local_data_dir" }) {
        auto result = call_json(name, R"({"orgId":"a","dataBase64":""})");
        EXPECT_TRUE(result.handled) << name;
        EXPECT_EQ(result.answers, 1) << name;
    }
    for (const char* name : { "Load_shop_db", "LOAD_SHOP_DB", " load_shop_db", "load_shop_db ", "load_shop", "load_shop_dbx",
             "plugin:load_shop_db", "", "list_shop_org", "persist_shop_DB" }) {
        auto result = call_json(name, R"({"orgId":"a"})");
        EXPECT_FALSE(result.handled) << name;
        EXPECT_EQ(result.answers, 0) << name;
    }
}

struct ArgumentCase {
    const char* command;
    const char* arguments; // JSON text; nullptr for a raw byte payload
    std::string error;
};

TEST_F(Dispatch, RefusesArgumentsThatDoNotFit)
{
    const ArgumentCase cases[] = {
        { "load_shop_db", R"({"orgId":5})", "invalid args `orgId` for command `load_shop_db`: invalid type: integer `5`, expected a string" },
        { "load_shop_db", R"({"orgId":-5})", "invalid args `orgId` for command `load_shop_db`: invalid type: integer `-5`, expected a string" },
        { "load_shop_db", R"({"orgId":18446744073709551615})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: integer `18446744073709551615`, expected a string" },
        { "load_shop_db", R"({"orgId":5.0})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `5.0`, expected a string" },
        { "load_shop_db", R"({"orgId":0.1})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `0.1`, expected a string" },
        { "load_shop_db", R"({"orgId":-2.5e-3})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `-0.0025`, expected a string" },
        { "load_shop_db", R"({"orgId":1e21})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `1000000000000000000000.0`, expected a string" },
        // Large values keep only the digits that tell the double apart, as
        // zeros, not the exact binary value (99999999999999991611392).
        { "load_shop_db", R"({"orgId":1e23})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `100000000000000000000000.0`, expected a string" },
        { "load_shop_db", R"({"orgId":18446744073709551616.0})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `18446744073709552000.0`, expected a string" },
        { "load_shop_db", R"({"orgId":-1.5e300})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `-15" + std::string(299, '0') + ".0`, expected a string" },
        { "load_shop_db", R"({"orgId":1.25e-7})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `0.000000125`, expected a string" },
        { "load_shop_db", R"({"orgId":123.456})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `123.456`, expected a string" },
        { "load_shop_db", R"({"orgId":-0.0})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: floating point `-0.0`, expected a string" },
        { "load_shop_db", R"({"orgId":null})", "invalid args `orgId` for command `load_shop_db`: invalid type: null, expected a string" },
        { "load_shop_db", R"({"orgId":true})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: boolean `true`, expected a string" },
        { "load_shop_db", R"({"orgId":false})",
            "invalid args `orgId` for command `load_shop_db`: invalid type: boolean `false`, expected a string" },
        { "load_shop_db", R"({"orgId":["a"]})", "invalid args `orgId` for command `load_shop_db`: invalid type: sequence, expected a string" },
        { "load_shop_db", R"({"orgId":{}})", "invalid args `orgId` for command `load_shop_db`: invalid type: map, expected a string" },
        { "load_shop_db", R"({"orgid":"a"})", "invalid args `orgId` for command `load_shop_db`: command load_shop_db missing required key orgId" },
        { "persist_shop_db", "{}", "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db missing required key orgId" },
        { "persist_shop_db", R"(["a"])", "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db missing required key orgId" },
        { "persist_shop_db", "null", "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db missing required key orgId" },
        { "persist_shop_db", R"("a")", "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db missing required key orgId" },
        { "persist_shop_db", nullptr,
            "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db expected a value for key orgId but the IPC call used a bytes payload" },
        { "save_shop_db", R"({"orgId":"a"})",
            "invalid args `dataBase64` for command `save_shop_db`: command save_shop_db missing required key dataBase64" },
        { "save_shop_db", R"({"orgId":"a","dataBase64":7})",
            "invalid args `dataBase64` for command `save_shop_db`: invalid type: integer `7`, expected a string" },
        { "save_shop_db", "{}", "invalid args `orgId` for command `save_shop_db`: command save_shop_db missing required key orgId" },
        { "save_shop_db", R"({"orgId":1})", "invalid args `orgId` for command `save_shop_db`: invalid type: integer `1`, expected a string" },
        { "save_shop_db", nullptr,
            "invalid args `orgId` for command `save_shop_db`: command save_shop_db expected a value for key orgId but the IPC call used a bytes payload" },
    };
    for (const auto& c : cases) {
        auto result = c.arguments ? call_json(c.command, c.arguments) : call_command(c.command, Bytes { '{', '}' });
        EXPECT_TRUE(result.handled);
        EXPECT_EQ(result.answers, 1);
        EXPECT_EQ(result.kind, ipc::AnswerKind::Error) << c.arguments;
        EXPECT_EQ(result.text, c.error);
    }
    // No refused call got as far as the disk.
    EXPECT_FALSE(std::filesystem::exists(data_home()));
}

TEST_F(Dispatch, IgnoresExtraMembersAndTakesAnyPayloadWhereNoneIsRead)
{
    auto persisted = call_json("persist_shop_db", R"({"orgId":"org-1","other":[1,2],"OrgId":5})");
    ASSERT_TRUE(persisted.ok()) << persisted.text;
    EXPECT_EQ(answer_json(persisted)["path"], (store_root() / "org-1" / "shop.db").string());

    for (const char* command : { "list_shop_orgs", "local_data_dir" }) {
        EXPECT_TRUE(call_command(command, Bytes { 1, 2, 3 }).ok()) << command;
        EXPECT_TRUE(call_json(command, "[null]").ok()) << command;
    }
}

struct EscapeCase {
    const char* name;
    std::string data_home_suffix;
    std::string expected_json_suffix;
};

// The path answers are written as compact JSON with the standard escapes,
// and text that is not UTF-8 never reaches the writer as such.
TEST_F(Dispatch, WritesPathAnswersAsCompactJson)
{
    const EscapeCase cases[] = {
        { "backslash doubled", "back\\slash", R"(back\\slash/Orvinel")" },
        { "quote and solidus", "q\"/", R"(q\"/Orvinel")" },
        { "control characters", "\x01\t\x7f", "\\u0001\\t\x7f/Orvinel\"" },
        { "not UTF-8", "bad\xff", "bad\xEF\xBF\xBD/Orvinel\"" },
        { "non-ASCII unchanged", "caf\xC3\xA9", "caf\xC3\xA9/Orvinel\"" },
    };
    for (const auto& c : cases) {
        std::string data_home = root().string() + "/" + c.data_home_suffix;
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        auto result = call_json("local_data_dir", "{}");
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.text, "\"" + root().string() + "/" + c.expected_json_suffix) << c.name;
    }

    ::setenv("XDG_DATA_HOME", (root().string() + "/a\\b").c_str(), 1);
    auto persisted = call_json("persist_shop_db", R"({"orgId":"x"})");
    ASSERT_TRUE(persisted.ok()) << persisted.text;
    EXPECT_EQ(persisted.text, "{\"path\":\"" + root().string() + "/a\\\\b/Orvinel/x/shop.db\"}");
}

} // namespace
} // namespace orv::testing
