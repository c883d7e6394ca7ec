#include "framework/url_pattern/url_pattern.hpp"

#include "framework/url_pattern/url_pattern_canon.hpp"
#include "framework/url_pattern/url_pattern_component.hpp"
#include "framework/url_pattern/url_pattern_init.hpp"

namespace orv::url {

namespace {

using detail::CompiledComponent;

constexpr std::array<const char*, URL_COMPONENT_COUNT> COMPONENT_NAMES
    = { "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash" };

std::array<std::string, URL_COMPONENT_COUNT> components_of(const Url& url)
{
    return { url.scheme(), url.username(), url.password(), url.hostname(), url.port(), url.pathname(),
        url.query().value_or(""), url.fragment().value_or("") };
}

bool is_ipv6_hostname_pattern(std::string_view s)
{
    return (s.size() >= 1 && s[0] == '[') || (s.size() >= 2 && s[0] == '{' && s[1] == '[')
        || (s.size() >= 2 && s[0] == '\\' && s[1] == '[');
}

Result<std::shared_ptr<const CompiledComponent>> compile(std::size_t which, std::string_view input,
    const detail::EncodingCallback& encode, const detail::PatternOptions& options)
{
    auto component = detail::compile_component(input, encode, options);
    if (!component)
        return make_error(std::string("invalid ") + COMPONENT_NAMES[which] + " pattern \"" + std::string(input)
            + "\": " + component.error());
    return std::make_shared<const CompiledComponent>(std::move(*component));
}

} // namespace

Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init, UrlPatternOptions options)
{
    auto processed = detail::process_init(init, detail::InitType::Pattern);
    if (!processed)
        return make_error(processed.error());
    UrlPatternInit& p = *processed;
    for (auto* member : { &p.protocol, &p.username, &p.password, &p.hostname, &p.port, &p.pathname, &p.search, &p.hash }) {
        if (!*member)
            *member = "*";
    }
    if (is_special_scheme(*p.protocol)) {
        const auto port = default_port(*p.protocol);
        if (port && *p.port == std::to_string(*port))
            p.port = "";
    }
    UrlPattern pattern;
    const auto defaults = detail::default_options();
    const std::array<std::pair<const std::string*, detail::EncodingCallback>, 4> leading = { {
        { &*p.protocol, detail::canonicalize_protocol },
        { &*p.username, detail::canonicalize_username },
        { &*p.password, detail::canonicalize_password },
    } };
    for (std::size_t i = 0; i < 3; ++i) {
        auto c = compile(i, *leading[i].first, leading[i].second, defaults);
        if (!c)
            return make_error(c.error());
        pattern.m_components[i] = std::move(*c);
    }
    auto hostname = is_ipv6_hostname_pattern(*p.hostname)
        ? compile(3, *p.hostname, detail::canonicalize_ipv6_hostname, detail::hostname_options())
        : compile(3, *p.hostname, detail::canonicalize_hostname, detail::hostname_options());
    if (!hostname)
        return make_error(hostname.error());
    pattern.m_components[3] = std::move(*hostname);
    auto port = compile(4, *p.port, [](std::string_view v) { return detail::canonicalize_port(v); }, defaults);
    if (!port)
        return make_error(port.error());
    pattern.m_components[4] = std::move(*port);

    auto compile_options = defaults;
    compile_options.ignore_case = options.ignore_case;
    Result<std::shared_ptr<const CompiledComponent>> pathname;
    if (detail::matches_special_scheme(*pattern.m_components[0])) {
        auto path_options = detail::pathname_options();
        path_options.ignore_case = options.ignore_case;
        pathname = compile(5, *p.pathname, detail::canonicalize_pathname, path_options);
    } else {
        pathname = compile(5, *p.pathname, detail::canonicalize_opaque_pathname, compile_options);
    }
    if (!pathname)
        return make_error(pathname.error());
    pattern.m_components[5] = std::move(*pathname);
    auto search = compile(6, *p.search, detail::canonicalize_search, compile_options);
    if (!search)
        return make_error(search.error());
    pattern.m_components[6] = std::move(*search);
    auto hash = compile(7, *p.hash, detail::canonicalize_hash, compile_options);
    if (!hash)
        return make_error(hash.error());
    pattern.m_components[7] = std::move(*hash);
    return pattern;
}

Result<UrlPattern> UrlPattern::create(std::string_view input, const std::optional<std::string>& base_url,
    UrlPatternOptions options)
{
    auto init = parse_constructor_string(input);
    if (!init)
        return make_error(init.error());
    if (!base_url && !init->protocol)
        return make_error("relative URL pattern \"" + std::string(input) + "\" without a base URL");
    if (base_url)
        init->base_url = *base_url;
    return create(*init, options);
}

const std::string& UrlPattern::pattern(UrlComponent c) const { return m_components[static_cast<std::size_t>(c)]->pattern; }

bool UrlPattern::has_regexp_groups() const
{
    for (const auto& c : m_components) {
        if (c->has_regexp_groups)
            return true;
    }
    return false;
}

std::optional<UrlPatternResult> UrlPattern::match_components(const std::array<std::string, URL_COMPONENT_COUNT>& inputs,
    bool with_groups) const
{
    UrlPatternResult result;
    std::vector<std::optional<std::string>> groups;
    for (std::size_t i = 0; i < URL_COMPONENT_COUNT; ++i) {
        const CompiledComponent& component = *m_components[i];
        if (!with_groups) {
            if (!component.matches(inputs[i]))
                return std::nullopt;
            continue;
        }
        if (!component.match(inputs[i], groups))
            return std::nullopt;
        ComponentResult& out = result.components[i];
        out.input = inputs[i];
        for (std::size_t g = 0; g < groups.size() && g < component.names.size(); ++g)
            out.groups.emplace_back(component.names[g], std::move(groups[g]));
    }
    return result;
}

bool UrlPattern::test(const Url& url) const
{
    // Only the components that constrain anything are serialised.
    std::optional<std::array<std::string, URL_COMPONENT_COUNT>> all;
    for (std::size_t i = 0; i < URL_COMPONENT_COUNT; ++i) {
        const CompiledComponent& component = *m_components[i];
        if (component.shape == CompiledComponent::Shape::Everything)
            continue;
        bool ok = false;
        switch (static_cast<UrlComponent>(i)) {
        case UrlComponent::Protocol:
            ok = component.matches(url.scheme());
            break;
        case UrlComponent::Username:
            ok = component.matches(url.username());
            break;
        case UrlComponent::Password:
            ok = component.matches(url.password());
            break;
        case UrlComponent::Hostname:
            ok = component.matches(url.host_view());
            break;
        default:
            if (!all)
                all = components_of(url);
            ok = component.matches((*all)[i]);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool UrlPattern::test(std::string_view input) const
{
    auto url = parse_url(input);
    return url && test(*url);
}

Result<std::optional<UrlPatternResult>> UrlPattern::exec(const UrlPatternInput& input) const
{
    if (input.init) {
        if (input.base_url)
            return make_error("a base URL cannot be given with an init dictionary");
        auto processed = detail::process_init(*input.init, detail::InitType::Url);
        if (!processed)
            return std::optional<UrlPatternResult>();
        const UrlPatternInit& p = *processed;
        return match_components({ *p.protocol, *p.username, *p.password, *p.hostname, *p.port, *p.pathname, *p.search, *p.hash },
            true);
    }
    std::optional<Url> base;
    if (input.base_url) {
        auto parsed = parse_url(*input.base_url);
        if (!parsed)
            return std::optional<UrlPatternResult>();
        base = std::move(*parsed);
    }
    auto url = parse_url(input.url, base ? &*base : nullptr);
    if (!url)
        return std::optional<UrlPatternResult>();
    return match_components(components_of(*url), true);
}

} // namespace orv::url
