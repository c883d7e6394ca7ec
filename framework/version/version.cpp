#include "framework/version/version.hpp"

#include <vector>

namespace orv::version {

namespace {

bool is_identifier_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

Result<std::uint64_t> parse_number(std::string_view s, std::string_view text, const char* what)
{
    if (!all_digits(s))
        return make_error("invalid version \"" + std::string(text) + "\": " + what + " is not a number");
    if (s.size() > 1 && s[0] == '0')
        return make_error("invalid version \"" + std::string(text) + "\": " + what + " has a leading zero");
    std::uint64_t value = 0;
    for (char c : s) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return make_error("invalid version \"" + std::string(text) + "\": " + what + " is too large");
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated identifiers; numeric ones of a pre-release carry no leading zero.
Result<void> check_identifiers(std::string_view part, std::string_view text, bool pre_release)
{
    const char* what = pre_release ? "pre-release" : "build metadata";
    std::size_t start = 0;
    for (;;) {
        const auto dot = part.find('.', start);
        const auto id = part.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (id.empty())
            return make_error("invalid version \"" + std::string(text) + "\": empty " + what + " identifier");
        for (char c : id) {
            if (!is_identifier_char(c))
                return make_error("invalid version \"" + std::string(text) + "\": invalid character in " + what);
        }
        if (pre_release && all_digits(id) && id.size() > 1 && id[0] == '0')
            return make_error("invalid version \"" + std::string(text) + "\": pre-release number with a leading zero");
        if (dot == std::string_view::npos)
            return {};
        start = dot + 1;
    }
}

} // namespace

Result<Version> parse_version(std::string_view text)
{
    std::string_view core = text;
    Version version;
    const auto plus = core.find('+');
    if (plus != std::string_view::npos) {
        const auto build = core.substr(plus + 1);
        if (auto ok = check_identifiers(build, text, false); !ok)
            return make_error(ok.error());
        version.build = std::string(build);
        core = core.substr(0, plus);
    }
    const auto dash = core.find('-');
    if (dash != std::string_view::npos) {
        const auto pre = core.substr(dash + 1);
        if (auto ok = check_identifiers(pre, text, true); !ok)
            return make_error(ok.error());
        version.pre_release = std::string(pre);
        core = core.substr(0, dash);
    }
    std::vector<std::string_view> numbers;
    std::size_t start = 0;
    for (;;) {
        const auto dot = core.find('.', start);
        numbers.push_back(core.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (numbers.size() != 3)
        return make_error("invalid version \"" + std::string(text) + "\": expected major.minor.patch");
    const char* names[] = { "major", "minor", "patch" };
    std::uint64_t* fields[] = { &version.major, &version.minor, &version.patch };
    for (std::size_t i = 0; i < 3; ++i) {
        auto n = parse_number(numbers[i], text, names[i]);
        if (!n)
            return make_error(n.error());
        *fields[i] = *n;
    }
    return version;
}

} // namespace orv::version
