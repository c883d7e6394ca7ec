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

Result<std::shared_ptr<const CompiledComponent>> compile(UrlComponent which, std::string_view input,
    const detail::EncodingCallback& encode, const detail::PatternOptions& options)
{
    auto component = detail::compile_component(input, encode, options);
    if (!component)
        return make_error(std::string("invalid ") + COMPONENT_NAMES[static_cast<std::size_t>(which)] + " pattern \""
            + std::string(input) + "\": " + component.error());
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
    // Compiles one component into its slot, in the standard's order: the
    // pathname's options depend on the compiled protocol.
    auto add = [&pattern](UrlComponent which, const std::string& input, const detail::EncodingCallback& encode,
                   const detail::PatternOptions& options) -> Result<void> {
        auto compiled = compile(which, input, encode, options);
        if (!compiled)
            return make_error(std::move(compiled.error()));
        pattern.m_components[static_cast<std::size_t>(which)] = std::move(*compiled);
        return {};
    };
    const auto defaults = detail::default_options();
    auto compile_options = defaults;
    compile_options.ignore_case = options.ignore_case;
    auto path_options = detail::pathname_options();
    path_options.ignore_case = options.ignore_case;
    auto canonicalize_port = [](std::string_view v) { return detail::canonicalize_port(v); };

    Result<void> added = add(UrlComponent::Protocol, *p.protocol, detail::canonicalize_protocol, defaults);
    if (added)
        added = add(UrlComponent::Username, *p.username, detail::canonicalize_username, defaults);
    if (added)
        added = add(UrlComponent::Password, *p.password, detail::canonicalize_password, defaults);
    if (added) {
        added = add(UrlComponent::Hostname, *p.hostname,
            is_ipv6_hostname_pattern(*p.hostname) ? detail::canonicalize_ipv6_hostname : detail::canonicalize_hostname,
            detail::hostname_options());
    }
    if (added)
        added = add(UrlComponent::Port, *p.port, canonicalize_port, defaults);
    if (added) {
        if (detail::matches_special_scheme(*pattern.m_components[static_cast<std::size_t>(UrlComponent::Protocol)]))
            added = add(UrlComponent::Pathname, *p.pathname, detail::canonicalize_pathname, path_options);
        else
            added = add(UrlComponent::Pathname, *p.pathname, detail::canonicalize_opaque_pathname, compile_options);
    }
    if (added)
        added = add(UrlComponent::Search, *p.search, detail::canonicalize_search, compile_options);
    if (added)
        added = add(UrlComponent::Hash, *p.hash, detail::canonicalize_hash, compile_options);
    if (!added)
        return make_error(std::move(added.error()));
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
