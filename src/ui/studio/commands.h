// The studio's commands: one fixed table that keys, buttons and the palette
// all name; each command's key binding (a default the user can change), the
// binding's text form, the matching of this frame's key presses, the capture
// of a new key, rebinding with its clash rule, the bindings grid and the
// command's icon button.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui::studio::commands {

enum class Scope : std::uint8_t { Everywhere, MapWorkspace };

// One key with its modifiers; `key` is one of KEY_NAMES.
struct Binding {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    std::string_view key;

    // "Ctrl+", "Alt+", "Shift+" for the set modifiers, then the key's name.
    std::string text() const;
    // A binding's text back; none for any other text (the empty one too).
    static std::optional<Binding> parse(std::string_view text);
    bool operator==(const Binding&) const = default;
};

struct Command {
    std::string_view id;
    std::string_view label;  // English, shown through the translation
    char32_t icon;
    std::optional<Binding> key;
    std::optional<Binding> alternate;  // works beside the binding, never changed
    Scope scope = Scope::Everywhere;
    bool fixed = false;       // its key cannot be changed
    std::string_view note{};  // why it is not available; never started by a key
};

extern const std::array<Command, 56> TABLE;
// The 72 key names of the text form.
extern const std::array<std::string_view, 72> KEY_NAMES;

// The command of an id; none for an unknown id.
const Command* find(std::string_view id);

using Keys = std::map<std::string, std::string>;

// The command's binding: the table's text when `keys` has the id (no key
// when it does not parse), else the default.
std::optional<Binding> binding_of(const Command& command, const Keys& keys);
// The translated label, " · " and the binding when there is one, " — " and
// the translated note when there is one.
std::string tip(const Command& command, const Keys& keys);
// `tip` of an id, empty for an unknown id.
std::string tip_of(std::string_view id, const Keys& keys);

// A fresh key press of this frame with the modifiers held. `name` is empty
// for a key the text form has no name for; `code` is the input layer's.
struct Press {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    std::string_view name;
    std::uint16_t code = 0;
};

// The key name of an input layer key code; empty when it has none.
std::string_view key_name(std::uint16_t code);
// This frame's fresh presses from the input layer, modifiers excepted.
std::vector<Press> presses();

struct Matched {
    std::vector<std::string_view> ids;  // in press order
    std::vector<std::uint16_t> taken;   // codes of the presses that started one
};
// The commands the presses start. While a text field has the keyboard a
// press counts only with Ctrl or Alt held or for F1 to F12; while the Story
// workspace is shown or a field has the keyboard the Map workspace's
// commands are skipped; fixed commands and those with a note never start by
// key. The first command of the table whose binding or alternate key equals
// the press takes it.
Matched pressed(std::span<const Press> presses, const Keys& keys, bool story_shown,
                bool text_field);

// The clipboard's keys, which the matching never starts: unless a text field
// has the keyboard, Ctrl+C gives `copy`, Ctrl+X `cut`, Ctrl+V `paste`, or
// `paste-in-place` with Shift held, in press order.
Matched clipboard(std::span<const Press> presses, bool text_field);

struct Cancel {
    bool operator==(const Cancel&) const = default;
};
// A press of a key without a name: refused, the binding stays as it was.
struct Unnamed {
    bool operator==(const Unnamed&) const = default;
};
using Captured = std::variant<Binding, Cancel, Unnamed>;
// The first press as a new binding; Esc alone cancels; none before a press.
std::optional<Captured> capture(std::span<const Press> presses);

struct Refused {
    bool fixed = false;         // the command's key is fixed
    std::string_view taken_by;  // else the command that has the key
    bool operator==(const Refused&) const = default;
};
// Gives the command `binding` (or no key). Refused for a fixed command, or
// when a command that can clash with it has that key as its binding or its
// alternate key; an unknown id changes nothing. A binding equal to the
// default removes the command's entry.
std::optional<Refused> rebind(Keys& keys, std::string_view id, std::optional<Binding> binding);

// The settings window's grid of bindings and its capture.
struct Grid {
    std::optional<std::string_view> capturing;
    // The command whose key was refused, and the one that has it (empty
    // when the key is fixed or has no name).
    struct Note {
        std::string_view id;
        std::string_view taken_by;
        bool unnamed = false;
    };
    std::optional<Note> note;

    // Before the toolkit's frame: while capturing, takes this frame's
    // presses. Gives the codes to hide from the toolkit. True in `changed`
    // when `keys` changed.
    std::vector<std::uint16_t> take(std::span<const Press> presses, Keys& keys, bool& changed);
    // Draws the grid in the toolkit's current window. True when `keys` changed.
    bool show(Keys& keys);
};

// An icon button of at least 26 × 26 points starting the command: its tip
// (and `extra` after a blank) on hover, selected and disabled as asked.
// True when clicked. An unknown id is a programming fault.
bool cmd_button(std::string_view id, const Keys& keys, bool enabled, bool selected,
                std::string_view extra = {});

}  // namespace ui::studio::commands
