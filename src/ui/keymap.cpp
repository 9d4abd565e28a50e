/*
 * Maps actions to key codes, and key names to codes, for bindings the player can change. The
 * current bindings live in the shared BINDINGS slot, which reset() refills with the defaults,
 * load() overrides from name pairs and key() reads. load() keeps whatever is already bound, so
 * call reset() first when old overrides must not survive.
 */
#include "ui/keymap.h"

namespace ui::keymap {
namespace {

// The function keys have consecutive codes, so the rest are written as offsets: F12 is F1 + 11 =
// 65481.
constexpr KeyCode F1 = 65470;

// The size is 26 letters, 10 digits, 12 function keys and 13 named keys; a new entry must raise it
// here and in KEY_NAMES.
constexpr std::array<KeyName, 61> make_key_names() {
    constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view DIGITS = "0123456789";
    constexpr std::string_view F_NAMES[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
    std::array<KeyName, 61> t{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < LETTERS.size(); ++i) {
        // The views point into string literals, which outlive this function, so the names stay
        // valid in the returned table.
        t[n++] = {LETTERS.substr(i, 1), static_cast<KeyCode>(65 + i)};
    }
    for (std::size_t i = 0; i < DIGITS.size(); ++i) {
        t[n++] = {DIGITS.substr(i, 1), static_cast<KeyCode>(48 + i)};
    }
    for (std::size_t i = 0; i < 12; ++i) t[n++] = {F_NAMES[i], static_cast<KeyCode>(F1 + i)};
    t[n++] = {"Tab", 65289};
    t[n++] = {"Space", 32};
    t[n++] = {"GraveAccent", 96};
    t[n++] = {"Minus", 45};
    t[n++] = {"Equal", 61};
    t[n++] = {"Comma", 44};
    t[n++] = {"Period", 46};
    t[n++] = {"Slash", 47};
    t[n++] = {"Semicolon", 59};
    t[n++] = {"Apostrophe", 39};
    t[n++] = {"LeftBracket", 91};
    t[n++] = {"RightBracket", 93};
    t[n++] = {"Backslash", 92};
    // A short table would end in an entry with an empty name, which key_code("") would then match.
    if (n != t.size()) throw "the key-name table is not full";
    return t;
}

// Indexed by the action's numeric value, so the rows must follow the order of the Action enum.
constexpr std::array<KeyCode, ACTION_COUNT> DEFAULT_KEYS = {
    '1',     // Wait1
    '4',     // Wait4
    F1 + 3,  // EndlessWait: F4
    F1 + 4,  // EndEndlessWait: F5, shared with QuickSave
    'M',     // Minimap
    'J',     // Journal
    'B',     // SpellBook
    'A',     // HeroArmy
    65289,   // CentreHero: Tab
    F1 + 2,  // Debug: F3
    96,      // Console: GraveAccent
    F1,      // Help: F1
    F1 + 1,  // Language: F2
    F1 + 4,  // QuickSave: F5
    F1 + 8,  // QuickLoad: F9
    F1 + 9,  // LatestAutosave: F10
    'N',     // Music
    'P',     // Photo
};

}  // namespace

const std::array<KeyName, 61> KEY_NAMES = make_key_names();

KeyCode default_key(Action a) {
    return DEFAULT_KEYS[static_cast<std::size_t>(a)];
}

// The match is exact, including case: "M" is found, "m" is not.
std::optional<KeyCode> key_code(std::string_view name) {
    for (const KeyName& k : KEY_NAMES) {
        if (k.name == name) return k.code;
    }
    return std::nullopt;
}

KeyCode key(Action a) {
    const Bindings& b = BINDINGS.slot();
    const auto it = b.find(a);
    // An action with no binding falls back to its default, so lookups work even before reset() or
    // load() has run.
    return it != b.end() ? it->second : default_key(a);
}

void reset() {
    Bindings& b = BINDINGS.slot();
    // Needed because emplace leaves an existing entry as it is, so old overrides would otherwise
    // stay.
    b.clear();
    for (std::size_t i = 0; i < ACTION_COUNT; ++i) {
        b.emplace(static_cast<Action>(i), default_key(static_cast<Action>(i)));
    }
}

void load(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Bindings& b = BINDINGS.slot();
    for (const auto& [action, key_name] : pairs) {
        const auto a = record::from_string<Action>(action);
        // An unknown action or key name skips only its own pair. When an action repeats, the last
        // valid pair wins, and two actions may share one key.
        if (!a) continue;
        const auto code = key_code(key_name);
        if (!code) continue;
        b[*a] = *code;
    }
}

}  // namespace ui::keymap
