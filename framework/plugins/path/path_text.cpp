#include "framework/plugins/path/path_text.hpp"

#include <vector>

namespace orv::plugins {

namespace {

// The components of `path` with "." and ".." worked out; ".." above the
// start is kept only where `above_start` (a relative path) allows it.
std::string normalize_components(std::string_view path, bool above_start)
{
    std::vector<std::string_view> kept;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (above_start)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (std::string_view part : kept) {
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

std::string_view without_trailing_slashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// The last component; empty for a root or an empty path.
std::string_view last_component(std::string_view path)
{
    path = without_trailing_slashes(path);
    if (path == "/")
        return {};
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Error no_last_component(std::string_view path)
{
    if (path.empty())
        return make_error("an empty path has no last component");
    return make_error("path `" + std::string(path) + "` is a root: it has no last component");
}

} // namespace

bool is_absolute_path(std::string_view path) { return path.starts_with('/'); }

std::string normalize_path(std::string_view path)
{
    if (path.empty())
        return ".";
    bool absolute = is_absolute_path(path);
    bool trailing = path.back() == '/';
    std::string out = normalize_components(path, !absolute);
    if (out.empty())
        return absolute ? "/" : trailing ? "./" : ".";
    if (trailing)
        out += '/';
    return absolute ? "/" + out : out;
}

std::string join_paths(std::span<const std::string> parts)
{
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return normalize_path(joined);
}

std::string resolve_paths(std::span<const std::string> parts, std::string_view working_dir)
{
    std::string resolved;
    bool absolute = false;
    for (auto part = parts.rbegin(); part != parts.rend() && !absolute; ++part) {
        if (part->empty())
            continue;
        resolved = *part + "/" + resolved;
        absolute = is_absolute_path(*part);
    }
    if (!absolute)
        resolved = std::string(working_dir) + "/" + resolved;
    return "/" + normalize_components(resolved, false);
}

Result<std::string> parent_path(std::string_view path)
{
    std::string_view trimmed = without_trailing_slashes(path);
    if (trimmed.empty() || trimmed == "/" || last_component(trimmed).empty()) {
        if (path.empty())
            return make_error("an empty path has no parent");
        return make_error("path `" + std::string(path) + "` is a root: it has no parent");
    }
    auto slash = trimmed.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(".");
    std::string_view parent = without_trailing_slashes(trimmed.substr(0, slash + 1));
    return std::string(parent);
}

Result<std::string> base_name(std::string_view path, std::optional<std::string_view> ext)
{
    std::string_view name = last_component(path);
    if (name.empty())
        return no_last_component(path);
    if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext))
        name.remove_suffix(ext->size());
    return std::string(name);
}

Result<std::string> extension(std::string_view path)
{
    std::string_view name = last_component(path);
    if (name.empty())
        return no_last_component(path);
    std::string_view stem = name.substr(std::min(name.find_first_not_of('.'), name.size()));
    auto dot = stem.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == stem.size())
        return make_error("path `" + std::string(path) + "` has no extension");
    return std::string(stem.substr(dot + 1));
}

} // namespace orv::plugins
