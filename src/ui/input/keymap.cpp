/*
 * Keeps which key each action is bound to and turns key codes into names and back. The names serve
 * for display and for the stored pairs, where only keys that differ from DEFAULT_KEYS are written.
 * An action absent from a map falls back to its default in looked_up, so the lookups and stored()
 * agree. Two actions share F5 by default, and assign takes care to move that pair together.
 */
#include "ui/input/keymap.h"

namespace ui::keymap {
namespace {

constexpr KeyCode F1 = 65470;

// 26 letters, 10 digits, 12 function keys and 13 named keys make 61; a new row needs a larger size
// in the array types too.
constexpr std::array<KeyName, 61> make_key_names() {
    constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view DIGITS = "0123456789";
    constexpr std::string_view F_NAMES[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
    std::array<KeyName, 61> t{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < LETTERS.size(); ++i) {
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
    // With fewer rows than the size, the initialisation of KEY_NAMES throws instead of leaving
    // blank entries at the end.
    if (n != t.size()) throw "the key-name table is not full";
    return t;
}

// Indexed by the Action's number, so the order has to follow the enum; a missing last entry would
// silently become key 0.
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

std::optional<KeyCode> key_code(std::string_view name) {
    for (const KeyName& k : KEY_NAMES) {
        if (k.name == name) return k.code;
    }
    return std::nullopt;
}

std::string_view key_name(KeyCode key) {
    for (const KeyName& k : KEY_NAMES) {
        if (k.code == key) return k.name;
    }
    return {};
}

std::string display(KeyCode key) {
    const std::string_view name = key_name(key);
    if (name.empty()) return "?";
    if (name == "GraveAccent") return "~";
    return std::string(name);
}

Bindings defaults() {
    Bindings b;
    for (const Action a : all_actions()) b.emplace(a, default_key(a));
    return b;
}

namespace {

KeyCode looked_up(const Bindings& map, Action a) {
    const auto it = map.find(a);
    return it != map.end() ? it->second : default_key(a);
}

// The other action of the pair that shares F5 by default, if `a` is one.
std::optional<Action> f5_partner(Action a) {
    if (a == Action::EndEndlessWait) return Action::QuickSave;
    if (a == Action::QuickSave) return Action::EndEndlessWait;
    return std::nullopt;
}

}  // namespace

KeyCode key(Action a) {
    const auto map = BINDINGS.slot().borrow();
    return looked_up(*map, a);
}

// Swaps rather than doubles: whoever held `key` gets the old key of `a`. From the defaults, giving
// Help F5 puts both EndEndlessWait and QuickSave on F1. The partner of `a` is skipped, so the pair
// may share a key. The caller's map is edited, not BINDINGS.
void assign(Bindings& map, Action a, KeyCode key) {
    const KeyCode old = looked_up(map, a);
    map[a] = key;
    const std::optional<Action> partner = f5_partner(a);
    for (const Action x : all_actions()) {
        if (x == a || x == partner) continue;
        const auto it = map.find(x);
        if (it != map.end() && it->second == key) {
            it->second = old;
            // The pair that shares a key moves together, so that neither is
            // left on a key that now belongs to `a`, nor on the one `x` takes.
            if (const std::optional<Action> other = f5_partner(x)) {
                const auto at = map.find(*other);
                if (at != map.end() && at->second == key) at->second = old;
            }
            // From the defaults, giving QuickSave F9 hands F5 to QuickLoad, so EndEndlessWait,
            // still on F5, follows to F9. With a free key nothing is swapped and it stays on F5.
            if (partner && looked_up(map, *partner) == old) map[*partner] = key;
            return;
        }
    }
}

std::optional<Action> action_on(KeyCode key) {
    const auto map = BINDINGS.slot().borrow();
    // On a shared key the action that comes first in all_actions() wins.
    for (const Action a : all_actions())
        if (looked_up(*map, a) == key) return a;
    return std::nullopt;
}

void reset() {
    *BINDINGS.slot().borrow_mut() = defaults();
}

// Lays the pairs over the current bindings: unknown actions or key names are skipped, actions not
// listed keep their key, and nothing is swapped.
void load(const Pairs& pairs) {
    const auto map = BINDINGS.slot().borrow_mut();
    for (const auto& [action, name] : pairs) {
        const auto a = record::from_string<Action>(action);
        if (!a) continue;
        const auto code = key_code(name);
        if (!code) continue;
        (*map)[*a] = *code;
    }
}

Pairs stored() {
    const auto map = BINDINGS.slot().borrow();
    Pairs out;
    for (const Action a : all_actions()) {
        const KeyCode k = looked_up(*map, a);
        if (k == default_key(a)) continue;
        out.emplace_back(std::string(action_name(a)), std::string(key_name(k)));
    }
    return out;
}

}  // namespace ui::keymap
