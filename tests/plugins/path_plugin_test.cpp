#include "framework/plugins/path/path_plugin.hpp"
#include "tests/plugins/plugin_call.hpp"

#include <gtest/gtest.h>

#include <map>

namespace orv::testing {
namespace {

using platform::UserDir;

// A machine whose Video and Runtime folders are not set.
std::optional<platform::NativePath> fake_user_dir(UserDir which)
{
    static const std::map<UserDir, std::string> folders {
        { UserDir::Audio, "/home/u/Music" },
        { UserDir::Cache, "/home/u/.cache" },
        { UserDir::Config, "/home/u/.config" },
        { UserDir::Data, "/home/u/.local/share" },
        { UserDir::LocalData, "/home/u/.local/share" },
        { UserDir::Desktop, "/home/u/Desktop" },
        { UserDir::Document, "/home/u/Documents" },
        { UserDir::Download, "/home/u/Downloads/" },
        { UserDir::Executable, "/opt/shop/bin" },
        { UserDir::Font, "/home/u/.local/share/fonts" },
        { UserDir::Home, "/home/u" },
        { UserDir::Picture, "/home/u/Pictures" },
        { UserDir::Public, "/home/u/Public" },
        { UserDir::Resource, "/opt/shop/bin" },
        { UserDir::Temp, "/tmp" },
        { UserDir::Template, "/home/u/Templates" },
    };
    auto found = folders.find(which);
    if (found == folders.end())
        return std::nullopt;
    return platform::NativePath(found->second);
}

class PathPlugin : public ::testing::Test {
protected:
    PathPlugin()
    {
        plugins::register_path_plugin(router,
            { { fake_user_dir, "org.example.shop" }, [] { return std::optional<std::string>("/work/cwd"); } });
    }
    ipc::PluginRouter router;
};

struct PathCase {
    const char* name;
    const char* command;
    std::optional<std::string> arguments;
    bool ok;
    std::string answer; // the JSON answer, or the error text
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class PathCommands : public PathPlugin, public ::testing::WithParamInterface<PathCase> { };

TEST_P(PathCommands, AnswerByThePathRules)
{
    const PathCase& c = GetParam();
    auto answer = call(router, std::string("path|") + c.command, c.arguments);
    EXPECT_EQ(answer.ok, c.ok) << answer.text;
    EXPECT_EQ(answer.text, c.answer);
    EXPECT_EQ(answer.answers, 1);
}

std::string arg_error(const char* key, const char* command, const std::string& reason)
{
    return std::string("invalid args `") + key + "` for command `" + command + "`: " + reason;
}

const PathCase PATH_CASES[] = {
    { "normalize_dots", "normalize", R"({"path":"/a/./b/../c"})", true, R"("/a/c")" },
    { "normalize_slash_runs", "normalize", R"({"path":"//a///b"})", true, R"("/a/b")" },
    { "normalize_keeps_trailing_slash", "normalize", R"({"path":"a/b/"})", true, R"("a/b/")" },
    { "normalize_above_root", "normalize", R"({"path":"/../../a"})", true, R"("/a")" },
    { "normalize_above_start", "normalize", R"({"path":"a/../../b"})", true, R"("../b")" },
    { "normalize_to_nothing", "normalize", R"({"path":"a/.."})", true, R"(".")" },
    { "normalize_to_nothing_trailing", "normalize", R"({"path":"a/../"})", true, R"("./")" },
    { "normalize_empty", "normalize", R"({"path":""})", true, R"(".")" },
    { "normalize_root", "normalize", R"({"path":"/"})", true, R"("/")" },
    { "normalize_dotted_names", "normalize", R"({"path":"a/.../..b/b.."})", true, R"("a/.../..b/b..")" },
    { "normalize_missing", "normalize", R"({})", false, arg_error("path", "normalize", "command normalize missing required key path") },
    { "normalize_number", "normalize", R"({"path":1})", false, arg_error("path", "normalize", "invalid type: integer `1`, expected a string") },
    { "normalize_bytes_payload", "normalize", BYTES_PAYLOAD, false,
        arg_error("path", "normalize", "command normalize expected a value for key path but the IPC call used a bytes payload") },

    { "join_parts", "join", R"({"paths":["/a","b/","../c","d"]})", true, R"("/a/c/d")" },
    { "join_skips_empty", "join", R"({"paths":["","a","","b"]})", true, R"("a/b")" },
    { "join_absolute_inside", "join", R"({"paths":["a","/b"]})", true, R"("a/b")" },
    { "join_nothing", "join", R"({"paths":[]})", true, R"(".")" },
    { "join_only_empty", "join", R"({"paths":[""]})", true, R"(".")" },
    { "join_not_a_list", "join", R"({"paths":"a/b"})", false, arg_error("paths", "join", "invalid type: string \"a/b\", expected a sequence") },
    { "join_number_inside", "join", R"({"paths":["a",2]})", false, arg_error("paths", "join", "invalid type: integer `2`, expected a string") },
    { "join_missing", "join", R"({"path":["a"]})", false, arg_error("paths", "join", "command join missing required key paths") },

    { "resolve_relative", "resolve", R"({"paths":["a","../b"]})", true, R"("/work/cwd/b")" },
    { "resolve_last_absolute_wins", "resolve", R"({"paths":["/x","/y","z/"]})", true, R"("/y/z")" },
    { "resolve_nothing", "resolve", R"({"paths":[]})", true, R"("/work/cwd")" },
    { "resolve_above_root", "resolve", R"({"paths":["/..","a"]})", true, R"("/a")" },
    { "resolve_root", "resolve", R"({"paths":["/"]})", true, R"("/")" },
    { "resolve_null_inside", "resolve", R"({"paths":[null]})", false, arg_error("paths", "resolve", "invalid type: null, expected a string") },

    { "dirname_file", "dirname", R"({"path":"/a/b.txt"})", true, R"("/a")" },
    { "dirname_trailing_slashes", "dirname", R"({"path":"/a//b//"})", true, R"("/a")" },
    { "dirname_top", "dirname", R"({"path":"/a"})", true, R"("/")" },
    { "dirname_relative_name", "dirname", R"({"path":"a"})", true, R"(".")" },
    { "dirname_root", "dirname", R"({"path":"/"})", false, "path `/` is a root: it has no parent" },
    { "dirname_double_root", "dirname", R"({"path":"//"})", false, "path `//` is a root: it has no parent" },
    { "dirname_empty", "dirname", R"({"path":""})", false, "an empty path has no parent" },
    { "dirname_array", "dirname", R"({"path":["/a"]})", false, arg_error("path", "dirname", "invalid type: sequence, expected a string") },

    { "extname_last", "extname", R"({"path":"/d/x.tar.gz"})", true, R"("gz")" },
    { "extname_trailing_slash", "extname", R"({"path":"a/b.txt/"})", true, R"("txt")" },
    { "extname_dir_has_dot", "extname", R"({"path":"/a.d/b"})", false, "path `/a.d/b` has no extension" },
    { "extname_dot_file", "extname", R"({"path":"/home/.bashrc"})", false, "path `/home/.bashrc` has no extension" },
    { "extname_dot_file_with_one", "extname", R"({"path":".config.json"})", true, R"("json")" },
    { "extname_ends_in_dot", "extname", R"({"path":"a."})", false, "path `a.` has no extension" },
    { "extname_dot_dot", "extname", R"({"path":".."})", false, "path `..` has no extension" },
    { "extname_root", "extname", R"({"path":"/"})", false, "path `/` is a root: it has no last component" },

    { "basename_file", "basename", R"({"path":"/a/b.txt"})", true, R"("b.txt")" },
    { "basename_with_ext", "basename", R"({"path":"/a/b.txt","ext":".txt"})", true, R"("b")" },
    { "basename_other_ext", "basename", R"({"path":"/a/b.txt","ext":".md"})", true, R"("b.txt")" },
    { "basename_ext_is_all", "basename", R"({"path":"/a/.txt","ext":".txt"})", true, R"(".txt")" },
    { "basename_ext_null", "basename", R"({"path":"a/b/","ext":null})", true, R"("b")" },
    { "basename_ext_number", "basename", R"({"path":"a","ext":1})", false, arg_error("ext", "basename", "invalid type: integer `1`, expected a string") },
    { "basename_root", "basename", R"({"path":"/"})", false, "path `/` is a root: it has no last component" },
    { "basename_empty", "basename", R"({"path":""})", false, "an empty path has no last component" },

    { "is_absolute_yes", "is_absolute", R"({"path":"/a"})", true, "true" },
    { "is_absolute_no", "is_absolute", R"({"path":"a/b"})", true, "false" },
    { "is_absolute_empty", "is_absolute", R"({"path":""})", true, "false" },
    { "is_absolute_bool", "is_absolute", R"({"path":true})", false, arg_error("path", "is_absolute", "invalid type: boolean `true`, expected a string") },
};

INSTANTIATE_TEST_SUITE_P(Text, PathCommands, ::testing::ValuesIn(PATH_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathPlugin, EveryBaseDirectoryHasItsNumber)
{
    const std::map<std::uint32_t, std::string> expected {
        { 1, "/home/u/Music" },
        { 2, "/home/u/.cache" },
        { 3, "/home/u/.config" },
        { 4, "/home/u/.local/share" },
        { 5, "/home/u/.local/share" },
        { 6, "/home/u/Documents" },
        { 7, "/home/u/Downloads/" },
        { 8, "/home/u/Pictures" },
        { 9, "/home/u/Public" },
        { 11, "/opt/shop/bin" },
        { 12, "/tmp" },
        { 13, "/home/u/.config/org.example.shop" },
        { 14, "/home/u/.local/share/org.example.shop" },
        { 15, "/home/u/.local/share/org.example.shop" },
        { 16, "/home/u/.cache/org.example.shop" },
        { 17, "/home/u/.local/share/org.example.shop/logs" },
        { 18, "/home/u/Desktop" },
        { 19, "/opt/shop/bin" },
        { 20, "/home/u/.local/share/fonts" },
        { 21, "/home/u" },
        { 23, "/home/u/Templates" },
    };
    for (std::uint32_t n = 1; n <= 23; ++n) {
        auto answer = call(router, "path|resolve_directory", R"({"directory":)" + std::to_string(n) + "}");
        auto found = expected.find(n);
        if (found == expected.end()) {
            EXPECT_FALSE(answer.ok) << n;
            continue;
        }
        EXPECT_TRUE(answer.ok) << n << ": " << answer.text;
        EXPECT_EQ(answer.value(), found->second) << n;
    }
}

TEST_F(PathPlugin, ResolveDirectoryJoinsARelativePathAndRefusesTheRest)
{
    const PathCase cases[] = {
        { "joined", "", R"({"directory":14,"path":"db/shop.sqlite"})", true, R"("/home/u/.local/share/org.example.shop/db/shop.sqlite")" },
        { "joined_normalised", "", R"({"directory":7,"path":"./a//b/../c"})", true, R"("/home/u/Downloads/a/c")" },
        { "empty_path", "", R"({"directory":21,"path":""})", true, R"("/home/u")" },
        { "null_path", "", R"({"directory":21,"path":null})", true, R"("/home/u")" },
        { "unset_video", "", R"({"directory":10})", false, "the base directory Video has no value on this machine" },
        { "unset_runtime", "", R"({"directory":22,"path":"x"})", false, "the base directory Runtime has no value on this machine" },
        { "absolute_path", "", R"({"directory":21,"path":"/etc/passwd"})", false,
            arg_error("path", "resolve_directory", "path `/etc/passwd` is absolute: it must be relative") },
        { "path_number", "", R"({"directory":21,"path":3})", false,
            arg_error("path", "resolve_directory", "invalid type: integer `3`, expected a string") },
        { "zero", "", R"({"directory":0})", false,
            arg_error("directory", "resolve_directory", "invalid value: integer `0`, expected a base directory from 1 to 23") },
        { "twenty_four", "", R"({"directory":24})", false,
            arg_error("directory", "resolve_directory", "invalid value: integer `24`, expected a base directory from 1 to 23") },
        { "negative", "", R"({"directory":-1})", false,
            arg_error("directory", "resolve_directory", "invalid value: integer `-1`, expected u32") },
        { "fraction", "", R"({"directory":1.5})", false,
            arg_error("directory", "resolve_directory", "invalid type: floating point `1.5`, expected u32") },
        { "name", "", R"({"directory":"Home"})", false,
            arg_error("directory", "resolve_directory", "invalid type: string \"Home\", expected u32") },
        { "missing", "", R"({"path":"a"})", false,
            arg_error("directory", "resolve_directory", "command resolve_directory missing required key directory") },
    };
    for (const auto& c : cases) {
        auto answer = call(router, "path|resolve_directory", c.arguments);
        EXPECT_EQ(answer.ok, c.ok) << c.name;
        EXPECT_EQ(answer.text, c.answer) << c.name;
    }
}

TEST(PathPluginSystem, AppDirectoriesNeedAnIdentifierAndResolveNeedsAWorkingDirectory)
{
    ipc::PluginRouter router;
    plugins::register_path_plugin(router, { { fake_user_dir, "" }, [] { return std::optional<std::string>(); } });
    EXPECT_EQ(call(router, "path|resolve_directory", R"({"directory":13})").text,
        "the base directory AppConfig needs the application's identifier, which is empty");
    EXPECT_TRUE(call(router, "path|resolve_directory", R"({"directory":3})").ok);
    EXPECT_EQ(call(router, "path|resolve", R"({"paths":["a"]})").text,
        "the working directory cannot be told, so a relative path cannot be resolved");
    EXPECT_EQ(call(router, "path|resolve", R"({"paths":["a","/b","c"]})").text, R"("/b/c")");
}

} // namespace
} // namespace orv::testing
