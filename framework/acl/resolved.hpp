#pragma once

// The resolved form of the capabilities: for each command the entries that
// grant it, with their compiled label and origin patterns.

#include "base/result.hpp"
#include "framework/glob/glob.hpp"
#include "framework/url/url.hpp"
#include "framework/url_pattern/url_pattern.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv::acl {

// A compiled origin pattern with the text it came from. The compiled pattern
// is immutable and shared: a copy takes a new reference and a copy of the text.
class RemoteUrlPattern {
public:
    RemoteUrlPattern(std::shared_ptr<const url::UrlPattern> pattern, std::string text)
        : m_pattern(std::move(pattern))
        , m_text(std::move(text))
    {
    }

    [[nodiscard]] bool test(const url::Url& origin) const { return m_pattern->test(origin); }
    [[nodiscard]] const std::string& text() const { return m_text; }
    [[nodiscard]] const url::UrlPattern& pattern() const { return *m_pattern; }

private:
    std::shared_ptr<const url::UrlPattern> m_pattern;
    std::string m_text;
};

// Compiles a remote origin pattern: the constructor string with an absent or
// empty search and hash, and an absent, empty or "/" pathname, widened to "*".
Result<RemoteUrlPattern> parse_url_pattern(std::string_view text);

struct LocalContext { };
struct RemoteContext {
    RemoteUrlPattern url;
};
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

struct ResolvedAccessEntry {
    std::optional<std::uint64_t> scope_id;
    std::vector<glob::GlobPattern> windows;
    std::vector<glob::GlobPattern> webviews;
    ExecutionContext context;
};

struct ResolvedScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

using CommandTable = std::map<std::string, std::vector<ResolvedAccessEntry>, std::less<>>;

struct ResolvedTable {
    CommandTable allowed;
    CommandTable denied;
    std::map<std::uint64_t, ResolvedScope> command_scopes;
    std::map<std::string, ResolvedScope> global_scopes;
    bool has_app_manifest { false };
};

} // namespace orv::acl
