#include "framework/plugins/menu/accelerator.hpp"

#include <array>
#include <utility>
#include <vector>

namespace orv::plugins {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::uint8_t modifier_named(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, Modifier>, 14> NAMES { {
        { "cmdorctrl", MODIFIER_CONTROL },
        { "commandorcontrol", MODIFIER_CONTROL },
        { "cmdorcontrol", MODIFIER_CONTROL },
        { "commandorctrl", MODIFIER_CONTROL },
        { "ctrl", MODIFIER_CONTROL },
        { "control", MODIFIER_CONTROL },
        { "shift", MODIFIER_SHIFT },
        { "alt", MODIFIER_ALT },
        { "option", MODIFIER_ALT },
        { "super", MODIFIER_SUPER },
        { "cmd", MODIFIER_SUPER },
        { "command", MODIFIER_SUPER },
        { "meta", MODIFIER_SUPER },
        { "win", MODIFIER_SUPER },
    } };
    std::string name = lower(word);
    for (const auto& [known, modifier] : NAMES) {
        if (name == known)
            return modifier;
    }
    return MODIFIER_NONE;
}

// The canonical name of a key, or an empty text when `word` names none.
std::string key_named(std::string_view word)
{
    if (word.size() == 1) {
        char c = word[0];
        if (c >= 'a' && c <= 'z')
            return std::string(1, static_cast<char>(c - 'a' + 'A'));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return std::string(word);
        if (std::string_view(",./;'[]\\-=`").find(c) != std::string_view::npos)
            return std::string(word);
        return {};
    }
    std::string name = lower(word);
    if (name[0] == 'f' && name.size() <= 3) {
        int number = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return {};
            number = number * 10 + (name[i] - '0');
        }
        if (name[1] != '0' && number >= 1 && number <= 24)
            return "F" + std::to_string(number);
        return {};
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 23> NAMES { {
        { "plus", "Plus" },
        { "space", "Space" },
        { "enter", "Enter" },
        { "return", "Enter" },
        { "tab", "Tab" },
        { "backspace", "Backspace" },
        { "delete", "Delete" },
        { "del", "Delete" },
        { "escape", "Escape" },
        { "esc", "Escape" },
        { "insert", "Insert" },
        { "home", "Home" },
        { "end", "End" },
        { "pageup", "PageUp" },
        { "pagedown", "PageDown" },
        { "up", "Up" },
        { "down", "Down" },
        { "left", "Left" },
        { "right", "Right" },
        { "arrowup", "Up" },
        { "arrowdown", "Down" },
        { "arrowleft", "Left" },
        { "arrowright", "Right" },
    } };
    for (const auto& [known, canonical] : NAMES) {
        if (name == known)
            return std::string(canonical);
    }
    return {};
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

} // namespace

Result<Accelerator> parse_accelerator(std::string_view text)
{
    auto refuse = [&](std::string why) -> Result<Accelerator> {
        return make_error("the accelerator " + quoted(text) + " does not parse: " + why);
    };
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '+') {
            words.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    for (auto& word : words) {
        while (!word.empty() && word.front() == ' ')
            word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ')
            word.remove_suffix(1);
    }
    Accelerator accelerator;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i].empty())
            return refuse("an empty part before a '+'");
        std::uint8_t modifier = modifier_named(words[i]);
        if (modifier == MODIFIER_NONE)
            return refuse(quoted(words[i]) + " is not a modifier (Ctrl, CmdOrCtrl, Shift, Alt or Super)");
        if (accelerator.modifiers & modifier)
            return refuse(quoted(words[i]) + " repeats a modifier");
        accelerator.modifiers |= modifier;
    }
    std::string_view last = words.back();
    if (last.empty())
        return refuse(words.size() == 1 ? "it is empty" : "no key after the last '+'");
    if (modifier_named(last) != MODIFIER_NONE)
        return refuse("it has modifiers but no key");
    accelerator.key = key_named(last);
    if (accelerator.key.empty())
        return refuse(quoted(last) + " is not a key");
    return accelerator;
}

} // namespace orv::plugins
