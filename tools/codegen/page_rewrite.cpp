#include "tools/codegen/page_rewrite.hpp"

#include <algorithm>
#include <cctype>

namespace orv::codegen {
namespace {

bool starts_with_ci(std::string_view text, std::size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
            return false;
    return true;
}

bool ends_tag_name(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return true; // a tag cut off by the end of the page is still that tag
    char c = text[at];
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Position of the next "<name" start tag at or after `from`, skipping comments.
std::size_t find_start_tag(std::string_view html, std::string_view name, std::size_t from)
{
    for (std::size_t i = html.find('<', from); i != std::string_view::npos; i = html.find('<', i + 1)) {
        if (html.compare(i, 4, "<!--") == 0) {
            std::size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos)
                return std::string_view::npos;
            i = end + 2;
            continue;
        }
        if (starts_with_ci(html, i + 1, name) && ends_tag_name(html, i + 1 + name.size()))
            return i;
    }
    return std::string_view::npos;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Whether a start tag's text names the attribute (a crude but sufficient test
// for the pages we write ourselves: the name preceded by blank, followed by
// '=', blank, '/' or '>').
bool has_attribute(std::string_view tag, std::string_view name)
{
    std::string text = lower(tag);
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        bool before = at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1]));
        std::size_t next = at + name.size();
        bool after = next < text.size() && (text[next] == '=' || text[next] == '>' || text[next] == '/' || std::isspace(static_cast<unsigned char>(text[next])));
        if (before && after)
            return true;
    }
    return false;
}

std::string where(std::size_t at) { return "byte " + std::to_string(at); }

} // namespace

Result<std::string> add_style_nonces(std::string_view html, std::string_view placeholder)
{
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = find_start_tag(html, "style", 0); at != std::string_view::npos;
         at = find_start_tag(html, "style", at + 1)) {
        std::size_t close = html.find('>', at);
        if (close == std::string_view::npos)
            return make_error("element <style> at " + where(at) + ": start tag is not closed");
        std::string_view tag = html.substr(at, close - at);
        if (has_attribute(tag, "nonce"))
            continue;
        std::size_t insert = close;
        if (insert > at && html[insert - 1] == '/')
            --insert;
        out.append(html.substr(copied, insert - copied));
        out += " nonce=\"";
        out += placeholder;
        out += '"';
        copied = insert;
    }
    out.append(html.substr(copied));
    return out;
}

Result<std::vector<std::string>> inline_scripts(std::string_view html)
{
    std::vector<std::string> scripts;
    for (std::size_t at = find_start_tag(html, "script", 0); at != std::string_view::npos;) {
        std::size_t close = html.find('>', at);
        if (close == std::string_view::npos)
            return make_error("element <script> at " + where(at) + ": start tag is not closed");
        std::size_t end = std::string_view::npos;
        for (std::size_t i = html.find("</", close); i != std::string_view::npos; i = html.find("</", i + 2))
            if (starts_with_ci(html, i + 2, "script")) {
                end = i;
                break;
            }
        if (end == std::string_view::npos)
            return make_error("element <script> at " + where(at) + ": has no </script> end tag");
        if (!has_attribute(html.substr(at, close - at), "src"))
            scripts.emplace_back(html.substr(close + 1, end - close - 1));
        at = find_start_tag(html, "script", end);
    }
    return scripts;
}

} // namespace orv::codegen
