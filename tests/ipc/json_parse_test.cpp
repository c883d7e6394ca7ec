#include "framework/ipc/json_parse.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orv::ipc {
namespace {

// The fast parser must agree with nlohmann on every text: the same value,
// or both refuse it.
void expect_same_as_nlohmann(const std::string& text)
{
    auto expected = nlohmann::json::parse(text, nullptr, false);
    auto got = parse_json_body(text);
    ASSERT_EQ(got.is_discarded(), expected.is_discarded()) << text;
    if (!expected.is_discarded()) {
        EXPECT_EQ(got, expected) << text;
        EXPECT_EQ(got.dump(), expected.dump()) << text;
    }
}

TEST(JsonBody, AgreesWithNlohmannOnEveryCase)
{
    const std::vector<std::string> cases {
        R"({"orgId":"acme","dataBase64":"aGVsbG8="})",
        R"(  { "orgId" : "a" , "n" : [ 1 , -2.5e3 , true , false , null ] }  )",
        "{}", "[]", "\"\"", "0", "-0", "1.0", "1e400", "-1E-2", "12345678901234567890",
        R"({"a":"\"\\\/\b\f\n\r\tA\u00e9\ud83d\ude00"})",
        R"({"a":"\ud800"})", // lone surrogate escape: nlohmann refuses
        "{\"a\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"}",
        "{\"a\":\"\xC3\"}", "{\"a\":\"\xC0\x80\"}", "{\"a\":\"\xED\xA0\x80\"}", "{\"a\":\"\xF4\x90\x80\x80\"}",
        "{\"a\":\"\x01\"}", "{\"a\":\"tab\there\"}", std::string("{\"a\":\"\0\"}", 8),
        R"({"a":1,"a":2})", R"({"b":1,"a":2})",
        "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\"1}", "{a:1}", "[1 2]", "01", "+1", ".5", "1.", "tru", "nulls",
        "{} {}", "{}x", "\"abc", "\"\\\"", "\"\\x\"", "\"\\u12\"", "[\"a\\\"b\"]",
        std::string(300, '[') + std::string(300, ']'), // deeper than the fast path goes
        std::string(300, '[') + std::string(299, ']'),
    };
    for (const auto& text : cases)
        expect_same_as_nlohmann(text);
}

TEST(JsonBody, AgreesWithNlohmannOnMutatedTexts)
{
    const std::string seed = R"({"orgId":"ac\u00e9me","dataBase64":"aGVs bG8=","n":[1,2.5,-3e2,true,null,{"x":"\"y\""}]})";
    std::mt19937 random(7);
    const std::string alphabet = "{}[]\":,\\ u0-9eE.+-tfnl\x01\x80\xC3\xA9\xFF";
    for (int round = 0; round < 5000; ++round) {
        std::string text = seed;
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            std::size_t at = random() % (text.size() + 1);
            char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: text.insert(text.begin() + static_cast<long>(at), c); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            default: if (at < text.size()) text[at] = c; break;
            }
        }
        expect_same_as_nlohmann(text);
    }
}

TEST(JsonBody, TakesALongPlainStringWhole)
{
    std::string big(5 * 1024 * 1024, 'A');
    auto value = parse_json_body(R"({"dataBase64":")" + big + R"("})");
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value["dataBase64"].get_ref<const std::string&>().size(), big.size());
}

} // namespace
} // namespace orv::ipc
