#include "framework/url_pattern/url_pattern_component.hpp"

namespace orv::url::detail {

namespace {

bool is_lone_full_wildcard(const std::vector<Part>& parts)
{
    return parts.size() == 1 && parts[0].type == PartType::FullWildcard && parts[0].modifier == PartModifier::None
        && parts[0].prefix.empty() && parts[0].suffix.empty();
}

bool is_fixed_text(const std::vector<Part>& parts)
{
    for (const auto& part : parts) {
        if (part.type != PartType::FixedText || part.modifier != PartModifier::None)
            return false;
    }
    return true;
}

} // namespace

bool CompiledComponent::matches(std::string_view input) const
{
    switch (shape) {
    case Shape::Everything:
        return true;
    case Shape::Literal:
        return input == literal;
    case Shape::Regex:
        break;
    }
    return regex->matches(input);
}

bool CompiledComponent::match(std::string_view input, std::vector<std::optional<std::string>>& groups) const
{
    groups.clear();
    switch (shape) {
    case Shape::Everything:
        groups.emplace_back(std::string(input));
        return true;
    case Shape::Literal:
        return input == literal;
    case Shape::Regex:
        break;
    }
    return regex->match(input, groups);
}

Result<CompiledComponent> compile_component(std::string_view input, const EncodingCallback& encode,
    const PatternOptions& options)
{
    auto parts = parse_pattern_string(input, options, encode);
    if (!parts)
        return make_error(parts.error());
    auto generated = generate_regex_and_names(*parts, options);
    CompiledComponent component;
    component.pattern = generate_pattern_string(*parts, options);
    component.names = std::move(generated.names);
    for (const auto& part : *parts) {
        if (part.type == PartType::Regexp)
            component.has_regexp_groups = true;
    }
    if (is_lone_full_wildcard(*parts)) {
        component.shape = CompiledComponent::Shape::Everything;
    } else if (is_fixed_text(*parts) && !options.ignore_case) {
        component.shape = CompiledComponent::Shape::Literal;
        for (const auto& part : *parts)
            component.literal += part.value;
    } else {
        auto regex = regex::Regex::compile(generated.regex, options.ignore_case);
        if (!regex)
            return make_error(regex.error());
        component.regex = std::move(*regex);
    }
    return component;
}

bool matches_special_scheme(const CompiledComponent& protocol)
{
    for (const char* scheme : { "ftp", "file", "http", "https", "ws", "wss" }) {
        if (protocol.matches(scheme))
            return true;
    }
    return false;
}

} // namespace orv::url::detail
