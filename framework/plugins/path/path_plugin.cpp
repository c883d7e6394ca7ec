#include "framework/plugins/path/path_plugin.hpp"

#include "base/utf8.hpp"
#include "framework/ipc/arguments.hpp"
#include "framework/plugins/path/path_text.hpp"
#include "framework/plugins/plugin_answer.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace orv::plugins {

namespace {

using Json = nlohmann::json;

Result<std::vector<std::string>> read_paths(std::string_view command, ipc::Invocation& invocation)
{
    auto list = ipc::read_array_argument(command, "paths", invocation);
    if (!list)
        return make_error(std::move(list.error()));
    std::vector<std::string> paths;
    paths.reserve(list->size());
    for (Json& element : *list) {
        auto text = ipc::string_value(element);
        if (!text)
            return make_error(ipc::argument_error(command, "paths", text.error()));
        paths.push_back(std::move(*text));
    }
    return paths;
}

Result<Json> resolve_directory(const PathPluginDeps& deps, ipc::Invocation& invocation)
{
    constexpr std::string_view command = "resolve_directory";
    auto number = ipc::read_u32_argument(command, "directory", invocation);
    if (!number)
        return make_error(std::move(number.error()));
    auto directory = base_directory_from_number(*number);
    if (!directory)
        return make_error(ipc::argument_error(command, "directory", directory.error()));
    auto path = ipc::read_optional_string_argument(command, "path", invocation);
    if (!path)
        return make_error(std::move(path.error()));
    if (*path && is_absolute_path(**path))
        return make_error(ipc::argument_error(command, "path", "path `" + **path + "` is absolute: it must be relative"));
    auto base = resolve_base_directory(*directory, deps.directories);
    if (!base)
        return make_error(std::move(base.error()));
    if (!*path || (*path)->empty())
        return std::move(*base);
    return normalize_path(*base + "/" + **path);
}

Result<Json> resolve(const PathPluginDeps& deps, ipc::Invocation& invocation)
{
    auto paths = read_paths("resolve", invocation);
    if (!paths)
        return make_error(std::move(paths.error()));
    if (std::ranges::any_of(*paths, [](const std::string& p) { return is_absolute_path(p); }))
        return resolve_paths(*paths, "/");
    auto working_dir = deps.working_dir ? deps.working_dir() : std::nullopt;
    if (!working_dir || !is_absolute_path(*working_dir))
        return make_error("the working directory cannot be told, so a relative path cannot be resolved");
    return resolve_paths(*paths, *working_dir);
}

Result<Json> join(const PathPluginDeps&, ipc::Invocation& invocation)
{
    auto paths = read_paths("join", invocation);
    if (!paths)
        return make_error(std::move(paths.error()));
    return join_paths(*paths);
}

Result<Json> to_json(Result<std::string> text)
{
    if (!text)
        return make_error(std::move(text.error()));
    return std::move(*text);
}

Result<Json> basename(const PathPluginDeps&, ipc::Invocation& invocation)
{
    auto path = ipc::read_string_argument("basename", "path", invocation);
    if (!path)
        return make_error(std::move(path.error()));
    auto ext = ipc::read_optional_string_argument("basename", "ext", invocation);
    if (!ext)
        return make_error(std::move(ext.error()));
    return to_json(base_name(*path, *ext ? std::optional<std::string_view>(**ext) : std::nullopt));
}

ipc::PluginCommand path_command(std::string command, Result<Json> (*run)(std::string_view))
{
    return [command = std::move(command), run](ipc::Invocation& invocation) {
        auto path = ipc::read_string_argument(command, "path", invocation);
        if (!path)
            answer(invocation, make_error(std::move(path.error())));
        else
            answer(invocation, run(*path));
    };
}

std::optional<std::string> process_working_dir()
{
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    if (error || !is_valid_utf8(path.native()))
        return std::nullopt;
    return path.native();
}

} // namespace

PathPluginDeps system_path_deps(std::string identifier)
{
    return { DirectoryLookup { platform::user_dir, std::move(identifier) }, process_working_dir };
}

void register_path_plugin(ipc::PluginRouter& router, PathPluginDeps deps)
{
    auto shared = std::make_shared<const PathPluginDeps>(std::move(deps));
    auto with_deps = [&](Result<Json> (*run)(const PathPluginDeps&, ipc::Invocation&)) -> ipc::PluginCommand {
        return [shared, run](ipc::Invocation& invocation) { answer(invocation, run(*shared, invocation)); };
    };
    router.register_plugin("path",
        {
            { "resolve_directory", with_deps(resolve_directory) },
            { "resolve", with_deps(resolve) },
            { "join", with_deps(join) },
            { "basename", with_deps(basename) },
            { "normalize", path_command("normalize", [](std::string_view p) -> Result<Json> { return normalize_path(p); }) },
            { "dirname", path_command("dirname", [](std::string_view p) { return to_json(parent_path(p)); }) },
            { "extname", path_command("extname", [](std::string_view p) { return to_json(extension(p)); }) },
            { "is_absolute", path_command("is_absolute", [](std::string_view p) -> Result<Json> { return is_absolute_path(p); }) },
        });
}

} // namespace orv::plugins
