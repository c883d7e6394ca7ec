#include "framework/assets/serve.hpp"

#include "base/utf8.hpp"
#include "framework/assets/asset_path.hpp"
#include "framework/assets/content_type.hpp"
#include "framework/assets/csp.hpp"
#include "framework/assets/nonce_placeholders.hpp"

namespace orv::assets {
namespace {

// First hit wins; the start page answers every path that is not stored.
std::optional<std::string> find_key(const AssetProvider& provider, const std::string& key)
{
    for (std::string candidate : { key, key + ".html", key + "/index.html", std::string("/index.html") })
        if (provider.contains(candidate))
            return candidate;
    return std::nullopt;
}

std::string prepare_policy(const AssetProvider& provider, std::string_view csp, const std::string& key, std::string& page)
{
    auto directives = parse_csp(csp);
    std::vector<std::string_view> script_hashes, style_hashes;
    auto hashes = provider.hashes(key);
    for (const auto& hash : hashes)
        (hash.kind == CspHashKind::Script ? script_hashes : style_hashes).push_back(hash.source);
    auto script_nonces = fill_nonces(page, SCRIPT_NONCE_PLACEHOLDER);
    if (!script_nonces.empty() || !script_hashes.empty())
        add_page_sources(directives, "script-src", script_nonces, script_hashes);
    auto style_nonces = fill_nonces(page, STYLE_NONCE_PLACEHOLDER);
    if (!style_nonces.empty() || !style_hashes.empty())
        add_page_sources(directives, "style-src", style_nonces, style_hashes);
    return write_csp(directives);
}

} // namespace

AssetResponse serve_asset_request(const AssetProvider& provider, std::optional<std::string_view> csp,
    std::string_view own_origin, std::string_view url)
{
    AssetResponse response;
    std::string path = request_path(url, own_origin);
    auto key = find_key(provider, asset_key(path));
    auto bytes = key ? provider.get(*key) : std::nullopt;
    if (!bytes) {
        response.status = 404;
        response.headers.emplace_back("Access-Control-Allow-Origin", own_origin);
        return response;
    }
    response.headers.emplace_back("Content-Type", content_type(path, *bytes));
    if (key->ends_with(".html") && csp) {
        std::string page = utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        response.headers.emplace_back("Content-Security-Policy", prepare_policy(provider, *csp, *key, page));
        response.body = std::move(page);
    } else {
        response.body.assign(bytes->begin(), bytes->end());
    }
    response.headers.emplace_back("Access-Control-Allow-Origin", own_origin);
    return response;
}

} // namespace orv::assets
