#pragma once

// Keyboard shortcuts of menu items, as pages write them: modifiers and one
// key joined by '+', e.g. "CmdOrCtrl+Shift+S". Names are compared without
// regard to case. Modifiers: CmdOrCtrl (also CommandOrControl, CmdOrControl,
// CommandOrCtrl), Ctrl (Control), Shift, Alt (Option), Super (Cmd, Command,
// Meta). Keys: a letter, a digit, F1–F24, one of the punctuation characters
// , . / ; ' [ ] \ - = ` , or Plus, Space, Enter (Return), Tab, Backspace,
// Delete (Del), Escape (Esc), Insert, Home, End, PageUp, PageDown and Up,
// Down, Left, Right (also ArrowUp and so on).

#include "base/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::plugins {

enum Modifier : std::uint8_t {
    MODIFIER_NONE = 0,
    MODIFIER_CONTROL = 1,
    MODIFIER_SHIFT = 2,
    MODIFIER_ALT = 4,
    MODIFIER_SUPER = 8,
};

struct Accelerator {
    std::uint8_t modifiers { MODIFIER_NONE };
    // The key by its canonical name: "A"–"Z", "0"–"9", "F1"–"F24", a
    // punctuation character, or one of the names above as written there
    // ("Plus", "PageUp", "Up", ...).
    std::string key;

    bool operator==(const Accelerator&) const = default;
};

// The accelerator that `text` names, or an error saying what does not parse.
// CmdOrCtrl is Ctrl on this platform.
[[nodiscard]] Result<Accelerator> parse_accelerator(std::string_view text);

} // namespace orv::plugins
