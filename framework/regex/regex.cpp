#include "framework/regex/regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace orv::regex {

struct Regex::Code {
    pcre2_code* code { nullptr };
    ~Code() { pcre2_code_free(code); }
};

namespace {

// Match data is per thread: a compiled pattern is shared and immutable, and
// matching must not allocate on every call.
pcre2_match_data* thread_match_data()
{
    struct Holder {
        pcre2_match_data* data { pcre2_match_data_create(64, nullptr) };
        ~Holder() { pcre2_match_data_free(data); }
    };
    thread_local Holder holder;
    return holder.data;
}

std::string pcre2_message(int code)
{
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

} // namespace

Result<Regex> Regex::compile(std::string_view ecmascript_source, bool ignore_case)
{
    auto translated = translate_ecmascript_regex(ecmascript_source);
    if (!translated)
        return make_error("invalid regular expression /" + std::string(ecmascript_source) + "/: " + translated.error());
    // UTF with validity checks, '$' only at the very end, empty classes as
    // ECMAScript reads them, backreferences to unset groups match empty.
    std::uint32_t options = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF
        | PCRE2_NEVER_BACKSLASH_C;
    if (ignore_case)
        options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(), options,
        &error, &offset, nullptr);
    if (!code)
        return make_error("invalid regular expression /" + std::string(ecmascript_source) + "/: " + pcre2_message(error));
    auto holder = std::make_shared<Code>();
    holder->code = code;
    // No JIT: compiling it costs several times more than the interpreter
    // ever spends on the short anchored expressions of URL components.
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    Regex regex;
    regex.m_code = std::move(holder);
    regex.m_groups = captures;
    return regex;
}

bool Regex::matches(std::string_view subject) const
{
    auto* data = thread_match_data();
    const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
    return rc >= 0;
}

bool Regex::match(std::string_view subject, std::vector<std::optional<std::string>>& groups) const
{
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(m_code->code, nullptr);
    const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
    groups.clear();
    if (rc < 0) {
        pcre2_match_data_free(data);
        return false;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    const std::uint32_t pairs = pcre2_get_ovector_count(data);
    for (std::size_t g = 1; g <= m_groups; ++g) {
        if (g >= pairs || ov[2 * g] == PCRE2_UNSET) {
            groups.emplace_back(std::nullopt);
            continue;
        }
        groups.emplace_back(std::string(subject.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g])));
    }
    pcre2_match_data_free(data);
    return true;
}

} // namespace orv::regex
