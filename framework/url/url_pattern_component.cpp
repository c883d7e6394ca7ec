#include "framework/url/url_pattern_component.hpp"

namespace orv::url::detail {

Result<CompiledComponent> compile_component(std::string_view input, const EncodingCallback& encode,
    const PatternOptions& options)
{
    auto parts = parse_pattern_string(input, options, encode);
    if (!parts)
        return make_error(parts.error());
    auto generated = generate_regex_and_names(*parts, options);
    auto regex = Regex::compile(generated.regex, options.ignore_case);
    if (!regex)
        return make_error(regex.error());
    CompiledComponent component { generate_pattern_string(*parts, options), std::move(*regex),
        std::move(generated.names), false, false };
    for (const auto& part : *parts) {
        if (part.type == PartType::Regexp)
            component.has_regexp_groups = true;
    }
    component.matches_everything = parts->size() == 1 && (*parts)[0].type == PartType::FullWildcard
        && (*parts)[0].modifier == PartModifier::None && (*parts)[0].prefix.empty() && (*parts)[0].suffix.empty();
    return component;
}

bool matches_special_scheme(const CompiledComponent& protocol)
{
    for (const char* scheme : { "ftp", "file", "http", "https", "ws", "wss" }) {
        if (protocol.regex.matches(scheme))
            return true;
    }
    return false;
}

} // namespace orv::url::detail
