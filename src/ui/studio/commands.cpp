/*
 * Holds the studio's command table and turns key presses into command ids. presses() gives each
 * newly pressed key a name and the held modifiers; pressed() matches these against the bindings,
 * while clipboard() handles the fixed copy, cut and paste keys. A text stored in Keys under a
 * command's id replaces the table's default: no entry means the default, an empty text means no
 * key. The settings grid changes Keys: a click in Grid::show starts a capture, and Grid::take
 * passes the next press to rebind, which refuses a key that is already taken.
 */
#include "ui/studio/commands.h"

#include <algorithm>

#include "base/panic.h"
#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/input/input.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"

namespace ui::studio::commands {

namespace {

// The order here is ctrl, shift, alt, while Binding::text writes Ctrl, Alt, Shift: B(true, false,
// true, "S") reads "Ctrl+Alt+S".
constexpr Binding B(bool ctrl, bool shift, bool alt, std::string_view key) {
    return Binding{ctrl, shift, alt, key};
}

// Input layer codes of the modifier keys (left and right).
constexpr std::uint16_t SHIFT_L = 0xffe1, SHIFT_R = 0xffe2, CTRL_L = 0xffe3, CTRL_R = 0xffe4,
                        ALT_L = 0xffe9, ALT_R = 0xffea;

// The range is wider than the six codes above, and a code anywhere in it never becomes a press of
// its own.
bool is_modifier(std::uint16_t code) {
    return code >= 0xffe1 && code <= 0xffee;
}

// The digit is required so that the plain letter "F" does not count as a function key.
bool function_key(std::string_view name) {
    return name.size() >= 2 && name[0] == 'F' && name[1] >= '0' && name[1] <= '9';
}

// Modifiers must agree exactly, so Ctrl+Shift+S does not trigger a command bound to Ctrl+S.
bool same(const Press& p, const Binding& b) {
    return p.ctrl == b.ctrl && p.shift == b.shift && p.alt == b.alt && p.name == b.key;
}

// Commands of two different limited scopes may share a key; one that works everywhere may share
// its key with no other.
bool can_clash(const Command& a, const Command& b) {
    return a.scope == Scope::Everywhere || b.scope == Scope::Everywhere || a.scope == b.scope;
}

ImU32 colour(std::uint32_t rgb) {
    return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255);
}

ImVec4 colour4(std::uint32_t rgb) {
    return ImGui::ColorConvertU32ToFloat4(colour(rgb));
}

// A label in the studio's sense ("Save" is a verb here).
std::string_view label_of(const Command& c) {
    return i18n::tr_ctx("studio", c.label);
}

// The dim colour of descriptions and notes: (110, 117, 128).
constexpr std::uint32_t DIM_RGB = 0x6E7580;

// The widest translated label or note of the table.
float max_label_width() {
    // Measured anew on each call, so the grid's first column follows the current font and
    // language. Notes count too, as they are drawn in the same column under the label.
    float widest = 0;
    for (const Command& c : TABLE) {
        const std::string_view label = label_of(c);
        widest = std::max(widest, ImGui::CalcTextSize(label.data(), label.data() + label.size()).x);
        if (!c.note.empty())
            widest = std::max(widest, ImGui::CalcTextSize(std::string(i18n::tr(c.note)).c_str()).x);
    }
    return widest;
}

}  // namespace

// The order matters, because key_name computes positions in it: letters at 0 to 25, digits at 26
// to 35, F1 to F12 at 36 to 47. The names after these are only searched for, by Binding::parse.
// Bindings keep views of these texts, so the array must live as long as the program.
const std::array<std::string_view, 72> KEY_NAMES{
    "A",      "B",    "C",   "D",      "E",        "F",     "G",     "H",         "I",
    "J",      "K",    "L",   "M",      "N",        "O",     "P",     "Q",         "R",
    "S",      "T",    "U",   "V",      "W",        "X",     "Y",     "Z",         "0",
    "1",      "2",    "3",   "4",      "5",        "6",     "7",     "8",         "9",
    "F1",     "F2",   "F3",  "F4",     "F5",       "F6",    "F7",    "F8",        "F9",
    "F10",    "F11",  "F12", "Tab",    "Esc",      "Enter", "Space", "Backspace", "Delete",
    "Insert", "Home", "End", "PageUp", "PageDown", "Up",    "Down",  "Left",      "Right",
    "[",      "]",    ",",   ".",      "-",        "=",     ";",     "\\",        "`"};

// The ids serve as keys in the stored bindings, so renaming one detaches what a user has stored
// for it. For one press the first matching row wins, which makes the order count if two rows ever
// share a key. A row with a note is listed in the grid but never triggered by a key, as pressed()
// skips it. Rows without a default key, such as "exit", can still be given one.
const std::array<Command, 56> TABLE{{
    {"save",
     "Save",
     0xE248,
     B(true, false, false, "S"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"save-all",
     "Save all",
     0xEAF4,
     B(true, true, false, "S"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"undo",
     "Undo",
     0xE038,
     B(true, false, false, "Z"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"redo",
     "Redo",
     0xE036,
     B(true, true, false, "Z"),
     B(true, false, false, "Y"),
     Scope::Everywhere,
     false,
     {}},
    {"check",
     "Check",
     0xE40C,
     B(false, false, false, "F7"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"play",
     "Play",
     0xE3D0,
     B(false, false, false, "F5"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"palette",
     "Command palette",
     0xE30C,
     B(true, true, false, "P"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"ws-map",
     "Map workspace",
     0xE31A,
     B(false, false, true, "1"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"ws-story",
     "Story workspace",
     0xE0E6,
     B(false, false, true, "2"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"drawer",
     "Bottom panel",
     0xE13C,
     B(true, false, false, "J"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"side-panels",
     "Hide side panels",
     0xEC24,
     B(false, false, false, "Tab"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"cancel",
     "Cancel",
     0xE4F6,
     B(false, false, false, "Esc"),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"settings",
     "Settings",
     0xE270,
     B(true, false, false, ","),
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"copy",
     "Copy",
     0xE1CA,
     B(true, false, false, "C"),
     std::nullopt,
     Scope::MapWorkspace,
     true,
     {}},
    {"cut", "Cut", 0xEAE0, B(true, false, false, "X"), std::nullopt, Scope::MapWorkspace, true, {}},
    {"paste",
     "Paste",
     0xE196,
     B(true, false, false, "V"),
     std::nullopt,
     Scope::MapWorkspace,
     true,
     {}},
    {"paste-in-place",
     "Paste in place",
     0xE198,
     B(true, true, false, "V"),
     std::nullopt,
     Scope::MapWorkspace,
     true,
     {}},
    {"select-all",
     "Select all",
     0xE746,
     B(true, false, false, "A"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"deselect",
     "Deselect",
     0xEAF8,
     B(true, false, false, "D"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"invert",
     "Invert selection",
     0xE744,
     B(true, true, false, "I"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"save-stamp",
     "Save selection as stamp",
     0xEA48,
     B(true, false, true, "S"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"commit-paste",
     "Commit the paste",
     0xE182,
     B(false, false, false, "Enter"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-select",
     "Select and move",
     0xE1DC,
     B(false, false, false, "V"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-brush",
     "Brush",
     0xE6F0,
     B(false, false, false, "B"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-eraser",
     "Eraser",
     0xE21E,
     B(false, false, false, "E"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-fill",
     "Fill",
     0xE392,
     B(false, false, false, "G"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-eyedrop",
     "Eyedropper",
     0xE568,
     B(false, false, false, "I"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-marquee",
     "Marquee",
     0xE69A,
     B(false, false, false, "M"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-lasso",
     "Lasso",
     0xEDC6,
     B(false, false, false, "L"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-wand",
     "Magic wand",
     0xE6B6,
     B(false, false, false, "W"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-stamp",
     "Stamp",
     0xEA48,
     B(false, false, false, "S"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-army",
     "Army",
     0xE5BA,
     B(false, false, false, "A"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-building",
     "Building",
     0xE102,
     B(false, false, false, "U"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-point",
     "Point",
     0xE316,
     B(false, false, false, "P"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"tool-trigger", "Trigger zone", 0xE6D0, B(false, false, false, "R"), std::nullopt,
     Scope::MapWorkspace, false, "not in the package format yet"},
    {"tool-hand",
     "Hand",
     0xE298,
     B(false, false, false, "H"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"brush-smaller",
     "Brush smaller",
     0xE32A,
     B(false, false, false, "["),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"brush-larger",
     "Brush larger",
     0xE3D4,
     B(false, false, false, "]"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"density-less",
     "Density less",
     0xE32A,
     B(false, true, false, "["),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"density-more",
     "Density more",
     0xE3D4,
     B(false, true, false, "]"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"size-1",
     "Brush size 1",
     0xE18A,
     B(false, false, false, "1"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"size-2",
     "Brush size 2",
     0xE18A,
     B(false, false, false, "2"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"size-3",
     "Brush size 3",
     0xE18A,
     B(false, false, false, "3"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"size-4",
     "Brush size 4",
     0xE18A,
     B(false, false, false, "4"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"size-5",
     "Brush size 5",
     0xE18A,
     B(false, false, false, "5"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"size-6",
     "Brush size 6",
     0xE18A,
     B(false, false, false, "6"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"size-9",
     "Brush size 9",
     0xE18A,
     B(false, false, false, "9"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"swap-picks",
     "Swap the last two picks",
     0xE0A0,
     B(false, false, false, "X"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"zoom-in",
     "Zoom in",
     0xE310,
     B(true, false, false, "="),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"zoom-out",
     "Zoom out",
     0xE30E,
     B(true, false, false, "-"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"zoom-fit",
     "Fit the map",
     0xE626,
     B(true, false, false, "0"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"zoom-100",
     "Zoom 100 %",
     0xE1D4,
     B(true, false, false, "1"),
     std::nullopt,
     Scope::MapWorkspace,
     false,
     {}},
    {"delete",
     "Delete",
     0xE4A6,
     B(false, false, false, "Delete"),
     B(false, false, false, "Backspace"),
     Scope::Everywhere,
     false,
     {}},
    {"reset-layout",
     "Reset layout",
     0xE094,
     std::nullopt,
     std::nullopt,
     Scope::Everywhere,
     false,
     {}},
    {"start-page", "Start page", 0xE2C2, std::nullopt, std::nullopt, Scope::Everywhere, false, {}},
    {"exit", "Exit", 0xE42A, std::nullopt, std::nullopt, Scope::Everywhere, false, {}},
}};

// Returns a pointer into the static table, which stays valid, or null for an unknown id.
const Command* find(std::string_view id) {
    for (const Command& c : TABLE)
        if (c.id == id) return &c;
    return nullptr;
}

// The result must stay readable for Binding::parse, since this is the form in which rebind stores
// a key.
std::string Binding::text() const {
    std::string out;
    if (ctrl) out += "Ctrl+";
    if (alt) out += "Alt+";
    if (shift) out += "Shift+";
    out += key;
    return out;
}

// Strips modifiers from the front until none is left, then looks up the rest as a key name:
// "Ctrl+Shift+Z" becomes "Shift+Z", then "Z". Modifiers may come in any order, but names must
// match KEY_NAMES exactly, case included. An empty text gives no binding, which is how a command
// without a key is read back.
std::optional<Binding> Binding::parse(std::string_view text) {
    Binding b;
    for (;;) {
        bool* flag = nullptr;
        std::size_t length = 0;
        if (text.starts_with("Ctrl+")) {
            flag = &b.ctrl;
            length = 5;
        } else if (text.starts_with("Alt+")) {
            flag = &b.alt;
            length = 4;
        } else if (text.starts_with("Shift+")) {
            flag = &b.shift;
            length = 6;
        }
        // A modifier's text alone is no key ("Ctrl+" never names the key "+").
        if (!flag || text.size() == length) break;
        // A repeated modifier, as in "Ctrl+Ctrl+S", makes the whole text invalid.
        if (*flag) return std::nullopt;
        *flag = true;
        text.remove_prefix(length);
    }
    const auto it = std::find(KEY_NAMES.begin(), KEY_NAMES.end(), text);
    if (it == KEY_NAMES.end()) return std::nullopt;
    // The key views the entry in KEY_NAMES and not the caller's text, so the binding outlives that
    // text.
    b.key = *it;
    return b;
}

std::optional<Binding> binding_of(const Command& command, const Keys& keys) {
    const auto it = keys.find(std::string(command.id));
    // An entry decides alone, even when it is empty or cannot be parsed: the command then has no
    // key and does not fall back to the default.
    if (it != keys.end()) return Binding::parse(it->second);
    return command.key;
}

// Joins label, key and note, leaving out what is absent. With no stored keys, untranslated, "save"
// gives "Save · Ctrl+S" and "tool-trigger" gives "Trigger zone · R — not in the package format
// yet".
std::string tip(const Command& command, const Keys& keys) {
    std::string out(label_of(command));
    if (const auto b = binding_of(command, keys)) {
        out += " · ";
        out += b->text();
    }
    if (!command.note.empty()) {
        out += " — ";
        out += i18n::tr(command.note);
    }
    return out;
}

// An unknown id gives an empty text here, whereas cmd_button panics on one.
std::string tip_of(std::string_view id, const Keys& keys) {
    const Command* c = find(id);
    return c ? tip(*c, keys) : std::string{};
}

// Names a key code, or returns an empty view for one that cannot be bound. Each name must also
// stand in KEY_NAMES in the same spelling, or a binding stored with it could not be parsed again.
std::string_view key_name(std::uint16_t code) {
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
        // Digits sort below letters in the character set, so one comparison tells them apart: 'C'
        // gives 2 and '7' gives 26 + 7 = 33.
        const std::size_t at = code >= 'A' ? code - 'A' : 26 + (code - '0');
        return KEY_NAMES[at];
    }
    // The twelve codes are consecutive like the names: 0xffc2 gives 36 + 4 = 40, which is "F5".
    if (code >= 0xffbe && code <= 0xffc9) return KEY_NAMES[36 + (code - 0xffbe)];
    switch (code) {
        case 0xff09:
            return "Tab";
        case 0xff1b:
            return "Esc";
        // Two codes share this name, so a binding to Enter answers to both.
        case 0xff0d:
        case 0xff8d:
            return "Enter";
        case ' ':
            return "Space";
        case 0xff08:
            return "Backspace";
        case 0xffff:
            return "Delete";
        case 0xff63:
            return "Insert";
        case 0xff50:
            return "Home";
        case 0xff57:
            return "End";
        case 0xff55:
            return "PageUp";
        case 0xff56:
            return "PageDown";
        case 0xff52:
            return "Up";
        case 0xff54:
            return "Down";
        case 0xff51:
            return "Left";
        case 0xff53:
            return "Right";
        case '[':
            return "[";
        case ']':
            return "]";
        case ',':
            return ",";
        case '.':
            return ".";
        case '-':
            return "-";
        case '=':
            return "=";
        case ';':
            return ";";
        case '\\':
            return "\\";
        case '`':
            return "`";
        default:
            return {};
    }
}

std::vector<Press> presses() {
    std::vector<Press> out;
    // The modifiers are read once and apply to all keys of this frame; left and right count the
    // same.
    const bool ctrl = input::is_key_down(CTRL_L) || input::is_key_down(CTRL_R);
    const bool shift = input::is_key_down(SHIFT_L) || input::is_key_down(SHIFT_R);
    const bool alt = input::is_key_down(ALT_L) || input::is_key_down(ALT_R);
    for (const std::uint16_t code : input::get_keys_pressed()) {
        // Without this, pressing Ctrl on the way to Ctrl+K would already end a capture.
        if (is_modifier(code)) continue;
        // Keys without a name are kept, so that capture() can report them as impossible to bind.
        out.push_back({ctrl, shift, alt, key_name(code), code});
    }
    return out;
}

// Finds at most one command for each press. The results `ids` and `taken` grow together, so entry
// n of one belongs to entry n of the other.
Matched pressed(std::span<const Press> presses, const Keys& keys, bool story_shown,
                bool text_field) {
    Matched out;
    for (const Press& p : presses) {
        if (p.name.empty()) continue;
        // While a text field has the keyboard, plain and shifted keys belong to the typing, and
        // that includes Esc, Tab and Delete. Combinations with Ctrl or Alt and the function keys
        // still get through.
        if (text_field && !p.ctrl && !p.alt && !function_key(p.name)) continue;
        for (const Command& c : TABLE) {
            // Fixed commands are matched by clipboard(), so handling them here as well would
            // report them twice.
            if (c.fixed || !c.note.empty()) continue;
            // A text field switches off the map commands even for combinations with Ctrl, so
            // Ctrl+A does not select the map's cells during typing.
            if ((story_shown || text_field) && c.scope == Scope::MapWorkspace) continue;
            const auto b = binding_of(c, keys);
            // The alternate key is compared whatever Keys holds: "redo" still answers to Ctrl+Y
            // after its main key was changed.
            if ((b && same(p, *b)) || (c.alternate && same(p, *c.alternate))) {
                out.ids.push_back(c.id);
                out.taken.push_back(p.code);
                break;
            }
        }
    }
    return out;
}

// Takes no Keys, because these bindings cannot be changed. In a text field it reports nothing,
// which leaves the combinations to the field.
Matched clipboard(std::span<const Press> presses, bool text_field) {
    Matched out;
    if (text_field) return out;
    for (const Press& p : presses) {
        if (!p.ctrl || p.alt) continue;
        std::string_view id;
        if (p.name == "C") {
            id = "copy";
        } else if (p.name == "X") {
            id = "cut";
        } else if (p.name == "V") {
            // Shift makes a difference only for V; Ctrl+Shift+C still means "copy".
            id = p.shift ? "paste-in-place" : "paste";
        }
        if (id.empty()) continue;
        out.ids.push_back(id);
        out.taken.push_back(p.code);
    }
    return out;
}

std::optional<Captured> capture(std::span<const Press> presses) {
    if (presses.empty()) return std::nullopt;
    // Only the first press counts; others that arrive in the same frame are ignored.
    const Press& p = presses.front();
    if (p.name.empty()) return Unnamed{};
    // Only a bare Esc cancels. With a modifier, as in Ctrl+Esc, it is an ordinary key to bind.
    if (p.name == "Esc" && !p.ctrl && !p.shift && !p.alt) return Cancel{};
    return Binding{p.ctrl, p.shift, p.alt, p.name};
}

// Stores a new key for a command, or removes its key when `binding` is empty. An empty result
// means that nothing was refused, which includes an unknown id, where Keys stays unchanged. A
// refusal names either the fixed command itself or the command that holds the key.
std::optional<Refused> rebind(Keys& keys, std::string_view id, std::optional<Binding> binding) {
    const Command* command = find(id);
    if (!command) return std::nullopt;
    if (command->fixed) return Refused{true, {}};
    // Removing a key needs no clash test, as more than one command may be without one.
    if (binding) {
        for (const Command& other : TABLE) {
            if (other.id == command->id || !can_clash(*command, other)) continue;
            // Compares with the key in force and not the default, so a key that its owner has
            // given up is free again. Alternates always count, because pressed() always accepts
            // them. Giving "play" Ctrl+S is refused with "save"; giving "tool-brush" F7 is refused
            // with "check", which works everywhere.
            const auto current = binding_of(other, keys);
            if ((current && *current == *binding) ||
                (other.alternate && *other.alternate == *binding))
                return Refused{false, other.id};
        }
    }
    const std::string key(command->id);
    // Choosing the default again removes the entry instead of storing a copy, so the grid's Reset
    // is disabled for that row. For a command without a default, removing its key ends here too.
    if (binding == command->key) {
        keys.erase(key);
    } else {
        // The empty text records that the key was removed; erasing the entry would bring the
        // default back.
        keys[key] = binding ? binding->text() : std::string{};
    }
    return std::nullopt;
}

// Feeds the frame's presses to a waiting capture and returns the codes it used up, so that the
// caller can keep them from acting as commands too. `changed` becomes true only when Keys really
// differs afterwards.
std::vector<std::uint16_t> Grid::take(std::span<const Press> presses, Keys& keys, bool& changed) {
    changed = false;
    if (!capturing || presses.empty()) return {};
    const std::vector<std::uint16_t> hidden{presses.front().code};
    const auto got = capture(presses);
    // Copies the view before `capturing` is reset below; the text it refers to is in the command
    // table and stays valid.
    const std::string_view id = *capturing;
    if (!got) return {};
    // The capture ends whatever the outcome, so after a refusal the user has to click the shortcut
    // again. Cancel matches neither branch below: it leaves no note and no change, but its press
    // is still returned as used.
    capturing.reset();
    if (std::holds_alternative<Unnamed>(*got)) {
        note = Note{id, {}, true};
    } else if (const Binding* b = std::get_if<Binding>(&*got)) {
        // The copy is compared afterwards because rebind also succeeds when the same key is chosen
        // again.
        const Keys before = keys;
        if (const auto refused = rebind(keys, id, *b)) {
            note = Note{id, refused->taken_by, false};
        } else {
            changed = keys != before;
        }
    }
    return hidden;
}

// Draws a row per command and returns true only when a Reset was clicked. A newly captured key is
// reported by take() instead, so a caller that saves the bindings has to look at both.
bool Grid::show(Keys& keys) {
    bool changed = false;
    constexpr ImGuiTableFlags FLAGS = ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg;
    if (!ImGui::BeginTable("##bindings", 3, FLAGS)) return false;
    const float z = theme::current_zoom();
    // At least 230 units at zoom 1, and wider when a translation needs it, so that no label is cut
    // off.
    ImGui::TableSetupColumn("##name", ImGuiTableColumnFlags_WidthFixed,
                            std::max(230 * z, max_label_width()));
    ImGui::TableSetupColumn("##key");
    ImGui::TableSetupColumn("##reset");
    for (const Command& c : TABLE) {
        // The buttons carry the same labels from row to row, such as "Reset", so the command's id
        // has to tell them apart.
        ImGui::PushID(c.id.data(), c.id.data() + c.id.size());
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        const std::string_view label = label_of(c);
        ImGui::TextUnformatted(label.data(), label.data() + label.size());
        if (!c.note.empty())
            ImGui::TextColored(colour4(DIM_RGB), "%s", std::string(i18n::tr(c.note)).c_str());
        ImGui::TableNextColumn();
        const auto b = binding_of(c, keys);
        // "Not set" covers a command without a default, one whose key was removed and one whose
        // stored text cannot be parsed.
        const std::string shown = b ? b->text() : std::string(i18n::tr("Not set"));
        if (c.fixed) {
            ImGui::TextColored(colour4(theme::SECONDARY_RGB), "%s", shown.c_str());
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip(
                    "%s", std::string(i18n::tr("Copy, cut and paste keys are fixed")).c_str());
        } else if (capturing == c.id) {
            // The waiting row shows its prompt as a disabled button of the same size, so the row
            // keeps its shape and cannot be clicked again.
            ImGui::BeginDisabled();
            ImGui::Button(std::string(i18n::tr("Press a key…")).c_str(), ImVec2(150 * z, 26 * z));
            ImGui::EndDisabled();
        } else if (ImGui::Button(shown.c_str(), ImVec2(150 * z, 26 * z))) {
            // Only one row can wait at a time; a click on another shortcut moves the capture there
            // and drops the old note.
            capturing = c.id;
            note.reset();
        }
        ImGui::TableNextColumn();
        // Asks for an entry and not for a key, so a command whose key was removed can be reset as
        // well. The value is taken before the button can erase the entry.
        const bool has_entry = keys.contains(std::string(c.id));
        ImGui::BeginDisabled(!has_entry || c.fixed);
        if (ImGui::Button(std::string(i18n::tr("Reset")).c_str())) {
            keys.erase(std::string(c.id));
            note.reset();
            changed = true;
        }
        ImGui::EndDisabled();
        // The message gets a table row of its own; the first column is skipped so that the text
        // stands under the shortcut button.
        if (note && note->id == c.id) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TableNextColumn();
            std::string text;
            // The order of the tests matters: an unnamed key also has an empty `taken_by`, and so
            // does a refusal for a fixed command, which is what remains for the last branch.
            if (note->unnamed) {
                text = i18n::tr("This key cannot be bound");
            } else if (const Command* other = find(note->taken_by)) {
                text = std::string(i18n::tr("Taken by")) + ": " + std::string(label_of(*other));
            } else {
                text = i18n::tr("This key is fixed");
            }
            ImGui::TextColored(colour4(theme::ERROR_RGB), "%s", text.c_str());
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
    return changed;
}

// Draws a command's square icon button and returns whether it was clicked. The click is only
// reported; running the command is up to the caller.
bool cmd_button(std::string_view id, const Keys& keys, bool enabled, bool selected,
                std::string_view extra) {
    const Command* c = find(id);
    // An id that is not in the table is a programming error, and `c` is dereferenced right below.
    if (!c) base::panic("a studio command");
    std::string tooltip = tip(*c, keys);
    if (!extra.empty()) {
        tooltip += ' ';
        tooltip += extra;
    }
    const float z = theme::current_zoom();
    // The command's id after "##" separates buttons with the same icon, such as "size-1" and
    // "size-2".
    const std::string label = icons::text(c->icon) + "##" + std::string(c->id);
    // `selected` does not change in between, so this push and the pop below always match.
    if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(26 * z, 26 * z));
    ImGui::EndDisabled();
    if (selected) ImGui::PopStyleColor();
    // The flag lets a disabled button still show its name and key.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", tooltip.c_str());
    return clicked;
}

}  // namespace ui::studio::commands
