#include "framework/plugins/image/image_plugin.hpp"
#include "framework/plugins/resources/resources_plugin.hpp"
#include "tests/plugins/plugin_call.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace orv::testing {
namespace {

using plugins::WebviewResources;

// Something else that lives in a resource table.
class OtherThing final : public plugins::Resource {
public:
    static constexpr std::string_view KIND = "Menu";
    [[nodiscard]] std::string_view kind() const override { return KIND; }
};

class ImageResources : public ::testing::Test {
protected:
    ImageResources()
    {
        plugins::register_image_plugin(router, resources);
        plugins::register_resources_plugin(router, resources);
    }

    std::uint32_t new_image(const FakeDocument& doc)
    {
        auto answer = call(router, "image|new", R"({"rgba":[0,9,10,99,100,199,200,255],"width":2,"height":1})", doc.ref);
        EXPECT_TRUE(answer.ok) << answer.text;
        return answer.ok ? answer.value().get<std::uint32_t>() : 0;
    }

    static std::string rid_args(std::uint32_t rid) { return R"({"rid":)" + std::to_string(rid) + "}"; }

    std::shared_ptr<WebviewResources> resources = std::make_shared<WebviewResources>();
    ipc::PluginRouter router;
    FakeDocument page { "main", 1 };
};

TEST_F(ImageResources, NewGivesAnIdWhoseBytesAndSizeComeBack)
{
    std::uint32_t rid = new_image(page);
    EXPECT_EQ(call(router, "image|size", rid_args(rid), page.ref).value(), nlohmann::json::parse(R"({"width":2,"height":1})"));
    EXPECT_EQ(call(router, "image|rgba", rid_args(rid), page.ref).text, "[0,9,10,99,100,199,200,255]");
}

struct ErrorCase {
    const char* name;
    const char* command;
    std::optional<std::string> arguments;
    std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class ImageArguments : public ImageResources, public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(ImageArguments, AreRefusedWithAClearError)
{
    const ErrorCase& c = GetParam();
    auto answer = call(router, c.command, c.arguments, page.ref);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.answers, 1);
    EXPECT_EQ(answer.text, c.error);
    EXPECT_EQ(resources->table_for(page.ref).size(), 0U);
}

const std::string NEW = "invalid args `rgba` for command `new`: ";

const ErrorCase ERROR_CASES[] = {
    { "missing_rgba", "image|new", R"({"width":1,"height":1})", NEW + "command new missing required key rgba" },
    { "bytes_payload", "image|new", BYTES_PAYLOAD, NEW + "command new expected a value for key rgba but the IPC call used a bytes payload" },
    { "rgba_text", "image|new", R"({"rgba":"AAAA","width":1,"height":1})", NEW + "invalid type: string \"AAAA\", expected a sequence" },
    { "rgba_map", "image|new", R"({"rgba":{"0":1},"width":1,"height":1})", NEW + "invalid type: map, expected a sequence" },
    { "rgba_element_256", "image|new", R"({"rgba":[0,0,0,256],"width":1,"height":1})", NEW + "invalid value: integer `256`, expected u8" },
    { "rgba_element_negative", "image|new", R"({"rgba":[0,-1,0,0],"width":1,"height":1})", NEW + "invalid value: integer `-1`, expected u8" },
    { "rgba_element_fraction", "image|new", R"({"rgba":[0,0.5,0,0],"width":1,"height":1})",
        NEW + "invalid type: floating point `0.5`, expected u8" },
    { "rgba_element_text", "image|new", R"({"rgba":["1",0,0,0],"width":1,"height":1})", NEW + "invalid type: string \"1\", expected u8" },
    { "missing_width", "image|new", R"({"rgba":[],"height":1})",
        "invalid args `width` for command `new`: command new missing required key width" },
    { "width_negative", "image|new", R"({"rgba":[],"width":-2,"height":1})",
        "invalid args `width` for command `new`: invalid value: integer `-2`, expected u32" },
    { "width_fraction", "image|new", R"({"rgba":[0,0,0,0],"width":1.5,"height":1})",
        "invalid args `width` for command `new`: invalid type: floating point `1.5`, expected u32" },
    { "height_text", "image|new", R"({"rgba":[],"width":1,"height":"1"})",
        "invalid args `height` for command `new`: invalid type: string \"1\", expected u32" },
    { "height_too_large", "image|new", R"({"rgba":[],"width":1,"height":4294967296})",
        "invalid args `height` for command `new`: invalid value: integer `4294967296`, expected u32" },
    { "zero_by_zero", "image|new", R"({"rgba":[],"width":0,"height":0})", "an image needs a width and a height of at least 1, not 0 × 0" },
    { "zero_width", "image|new", R"({"rgba":[],"width":0,"height":3})", "an image needs a width and a height of at least 1, not 0 × 3" },
    { "overflow_32_bits", "image|new", R"({"rgba":[],"width":65536,"height":16384})",
        "an image of 65536 × 16384 pixels is too large: width × height × 4 bytes do not fit in 32 bits" },
    // 2^32 - 1 squared would wrap 64 bits once multiplied by 4.
    { "overflow_64_bits", "image|new", R"({"rgba":[],"width":4294967295,"height":4294967295})",
        "an image of 4294967295 × 4294967295 pixels is too large: width × height × 4 bytes do not fit in 32 bits" },
    // 16384 × 16384 × 4 is 2^30: too few bytes, judged before any is converted.
    { "large_but_short", "image|new", R"({"rgba":["x"],"width":16384,"height":16384})",
        "the pixels hold 1 byte, but an image of 16384 × 16384 pixels needs exactly 1073741824 (width × height × 4)" },
    { "one_byte_short", "image|new", R"({"rgba":[1,2,3,4,5,6,7],"width":2,"height":1})",
        "the pixels hold 7 bytes, but an image of 2 × 1 pixels needs exactly 8 (width × height × 4)" },
    { "one_byte_over", "image|new", R"({"rgba":[1,2,3,4,5],"width":1,"height":1})",
        "the pixels hold 5 bytes, but an image of 1 × 1 pixels needs exactly 4 (width × height × 4)" },
    { "rgba_unknown_rid", "image|rgba", R"({"rid":99})", "resource id 99 not found" },
    { "size_missing_rid", "image|size", R"({})", "invalid args `rid` for command `size`: command size missing required key rid" },
    { "size_rid_text", "image|size", R"({"rid":"1"})", "invalid args `rid` for command `size`: invalid type: string \"1\", expected u32" },
    { "rgba_rid_negative", "image|rgba", R"({"rid":-1})", "invalid args `rid` for command `rgba`: invalid value: integer `-1`, expected u32" },
    { "close_unknown", "resources|close", R"({"rid":5})", "resource id 5 not found" },
    { "close_missing_rid", "resources|close", R"([])", "invalid args `rid` for command `close`: command close missing required key rid" },
    { "close_rid_null", "resources|close", R"({"rid":null})", "invalid args `rid` for command `close`: invalid type: null, expected u32" },
    { "close_bytes_payload", "resources|close", BYTES_PAYLOAD,
        "invalid args `rid` for command `close`: command close expected a value for key rid but the IPC call used a bytes payload" },
};

INSTANTIATE_TEST_SUITE_P(Commands, ImageArguments, ::testing::ValuesIn(ERROR_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageResources, AnIdOfAnotherKindIsRefusedNamingIt)
{
    auto other = resources->table_for(page.ref).add(std::make_shared<OtherThing>());
    for (const char* command : { "image|rgba", "image|size" })
        EXPECT_EQ(call(router, command, rid_args(other), page.ref).text,
            "resource id " + std::to_string(other) + " is of kind Menu, not Image")
            << command;
    // close takes any kind.
    EXPECT_TRUE(call(router, "resources|close", rid_args(other), page.ref).ok);
}

TEST_F(ImageResources, IdsBelongToTheirWebview)
{
    FakeDocument side { "side", 2 };
    std::uint32_t mine = new_image(page);
    std::uint32_t theirs = new_image(side);
    EXPECT_EQ(mine, theirs); // numbered per webview
    EXPECT_TRUE(call(router, "resources|close", rid_args(theirs), side.ref).ok);
    EXPECT_EQ(call(router, "resources|close", rid_args(theirs), side.ref).text, "resource id 1 not found");
    // The page's own image with the same number is untouched.
    EXPECT_TRUE(call(router, "image|size", rid_args(mine), page.ref).ok);
}

TEST_F(ImageResources, IdsAreNeverReusedAndGoWithTheirDocument)
{
    std::uint32_t first = new_image(page);
    ASSERT_TRUE(call(router, "resources|close", rid_args(first), page.ref).ok);
    std::uint32_t second = new_image(page);
    EXPECT_GT(second, first);

    resources->forget_document(page.ref.document_id);
    EXPECT_EQ(call(router, "image|size", rid_args(second), page.ref).text, "resource id 2 not found");
    std::uint32_t third = new_image(page);
    EXPECT_GT(third, second);

    // The webview's next document starts with an empty table.
    FakeDocument reloaded { "main", 9 };
    EXPECT_EQ(call(router, "image|rgba", rid_args(third), reloaded.ref).text, "resource id 3 not found");
    EXPECT_GT(new_image(reloaded), third);
}

TEST_F(ImageResources, ImagesFromEncodedFormatsAreNotBuiltInAndReadNothing)
{
    char existing[] = "/tmp/orv-image-XXXXXX";
    int fd = mkstemp(existing);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::pair<const char*, std::optional<std::string>> calls[] = {
        { "from_bytes", R"({"bytes":[137,80,78,71]})" },
        { "from_bytes", BYTES_PAYLOAD },
        { "from_bytes", R"({})" },
        { "from_path", std::string(R"({"path":")") + existing + R"("})" },
        { "from_path", R"({"path":"/nonexistent/x.png"})" },
        { "from_path", R"({"path":5})" },
    };
    for (const auto& [command, arguments] : calls) {
        auto answer = call(router, std::string("image|") + command, arguments, page.ref);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, plugins::image_format_error(command));
        EXPECT_NE(answer.text.find(command), std::string::npos);
    }
    std::remove(existing);
    EXPECT_EQ(resources->table_for(page.ref).size(), 0U);
}

} // namespace
} // namespace orv::testing
