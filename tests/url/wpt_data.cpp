#include "wpt_data.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orv::url::test {

namespace {

int hex4(const std::string& s, std::size_t at)
{
    if (at + 4 > s.size())
        return -1;
    int v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        v *= 16;
        if (c >= '0' && c <= '9')
            v += c - '0';
        else if (c >= 'a' && c <= 'f')
            v += c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v += c - 'A' + 10;
        else
            return -1;
    }
    return v;
}

std::string replace_lone_surrogates(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != 'u') {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
            const int v = hex4(text, i + 2);
            if (v >= 0xD800 && v <= 0xDBFF) {
                const bool pair = i + 11 < text.size() + 0 && text[i + 6] == '\\' && text[i + 7] == 'u'
                    && hex4(text, i + 8) >= 0xDC00 && hex4(text, i + 8) <= 0xDFFF;
                if (pair) {
                    out += text.substr(i, 12);
                    i += 11;
                    continue;
                }
                out += "\\uFFFD";
                i += 5;
                continue;
            }
            if (v >= 0xDC00 && v <= 0xDFFF) {
                out += "\\uFFFD";
                i += 5;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace

std::string wpt_path(const std::string& file_name) { return std::string(ORV_WPT_DIR) + "/" + file_name; }

std::optional<nlohmann::json> load_wpt(const std::string& file_name)
{
    const std::string path = wpt_path(file_name);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // A malformed file comes back discarded, which the tests report as a failure.
    return nlohmann::json::parse(replace_lone_surrogates(text.str()), nullptr, false);
}

} // namespace orv::url::test
