#include "framework/assets/asset_path.hpp"

#include "base/utf8.hpp"
#include "framework/url/percent_encoding.hpp"

namespace orv::assets {
namespace {

std::string_view strip_origin(std::string_view url, std::string_view own_origin)
{
    if (url.starts_with(own_origin) && (url.size() == own_origin.size() || url[own_origin.size()] == '/'))
        return url.substr(own_origin.size());
    // Another spelling of the origin (the host may hand over a normalised
    // URL): drop the scheme and authority, whatever they are.
    std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return url;
    std::size_t path = url.find('/', scheme + 3);
    return path == std::string_view::npos ? std::string_view {} : url.substr(path);
}

} // namespace

std::string request_path(std::string_view url, std::string_view own_origin)
{
    url = url.substr(0, url.find_first_of("?#"));
    std::string_view rest = strip_origin(url, own_origin);
    if (rest.ends_with('/'))
        rest.remove_suffix(1);
    std::string path = utf8_lossy(url::detail::percent_decode(rest));
    if (path.empty())
        path = "index.html";
    if (path.starts_with('/'))
        path.erase(0, 1);
    return path;
}

std::string asset_key(std::string_view path)
{
    std::string key = "/";
    key += path;
    return key;
}

} // namespace orv::assets
