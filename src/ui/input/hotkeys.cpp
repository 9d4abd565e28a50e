/*
 * Builds the key help of each screen from tables and decides when a shortcut may act. `all_rows`
 * joins a place's own table with the common one, `row_words` cuts each row into words, and
 * `word_tile` finds the key of a word. `tiles` and `text_rows` walk the same rows in the same
 * order, so the text can take up actions left without a tile. Bindings are read from keymap on
 * each call, so the help follows the current keys.
 */
#include "ui/input/hotkeys.h"

#include <algorithm>
#include <span>

#include "runtime/i18n.h"
#include "ui/core/bench_phase.h"

namespace ui::hotkeys {
namespace {

using keymap::Action;

// A word in braces names an action and stands for the key bound to it; other words are fixed keys
// or plain text. A slash with spaces around it parts the words, while a comma, as in "Type,
// Ctrl+F", keeps them together.
struct Row {
    std::string_view keys;
    std::string_view what;
};

constexpr Row TITLE[] = {
    {"Click", "the menu's buttons; a scenario twice: go on"},
    {"{QuickLoad}", "load the quick save"},
    {"{LatestAutosave}", "load the latest autosave"},
    {"Esc", "in the main menu: quit the game"},
};

// In the last row C, X and V are meant with Ctrl, which is why `word_tile` gives no tile to a
// letter that shares its row with other words.
constexpr Row HERO_CHOICE[] = {
    {"Type", "the hero's name"},
    {"Backspace", "delete a letter"},
    {"Mouse, Shift + arrows", "move the cursor, select"},
    {"Ctrl+A / C / X / V", "select all, copy, cut, paste"},
};

// The world map's zoom keys: the wheel, "+" (typed on the "=" key) and "-".
constexpr std::string_view ZOOM_KEYS = "Wheel, + / -";

constexpr Row WORLD_MAP[] = {
    {"Click", "show the route; a second click on the spot: walk there"},
    {"Click / any key while walking", "stop after the step under way"},
    {"Right click / Space", "stop (a walk after its step, a wait at once); drop the route shown"},
    {"Right button held", "what stands there"},
    {"Right button held and moved", "drag the map"},
    {"Arrow keys, screen edges", "scroll the map"},
    {ZOOM_KEYS, "zoom"},
    {"0", "back to the map's zoom from the settings"},
    {"{Wait1} / {Wait4}", "wait 1 or 4 hours"},
    {"{EndlessWait} / {EndEndlessWait}", "wait without end / stop waiting"},
    {"Time panel", "hover its centre: buttons to wait 1 hour, see the hero, wait 4 hours"},
    {"Click / any key while waiting", "stop after the half hour under way"},
    {"Click where you stand", "the building again, or its garrison's battle"},
    {"{Minimap}", "minimap"},
    {"{Debug}", "debug: event points, lanterns, events of places"},
    {"{CentreHero}", "centre the camera on the hero"},
    {"{Journal}", "journal"},
    {"{SpellBook}", "spell book"},
    {"{HeroArmy}", "hero and army"},
    {"{QuickSave} / {QuickLoad}", "quick save / quick load"},
    {"Esc", "close the minimap, else the game menu"},
    {"{Console}", "cheat console (help lists its commands)"},
    {"{Photo}", "photo mode: the game stands still, the camera is free"},
};

constexpr Row BUILDING[] = {
    {"Click", "tabs and buttons"},
    {"Type, Ctrl+F", "market: filter the list (Enter picks the first, Esc clears)"},
    {"{QuickSave}", "quick save"},
    {"Esc", "back to the map"},
};

constexpr Row HERO_ARMY[] = {
    {"Click", "a unit, an item"},
    {"Type, Ctrl+F", "filter the backpack (Enter: the first to the unit, Esc clears)"},
    {"{QuickSave}", "quick save"},
    {"{HeroArmy} / Esc", "close"},
};

// Space, Q, W, S and Enter are matched by `battle_key`. A fixed key added here needs adding there
// too, or `gives_way` won't know that it is taken.
constexpr Row BATTLE[] = {
    {"Click a framed card", "attack or cast"},
    {"Click a lit cell", "step there"},
    {"Click your own card", "pass one action"},
    {"Space", "as a click on the unit's own card"},
    {"Q", "finish the battle automatically"},
    {"Enter", "before the first move: quick battle"},
    {"W", "watch the AI play both sides / take control back"},
    {"S", "while watching: speed 1x, 2x, 4x"},
    {"Q while watching", "skip to the end (the same result)"},
    {"Esc", "ways out of the battle"},
    {"Enter", "OK on the result"},
    {"{Console}", "cheat console (help lists its commands)"},
};

constexpr Row HERO[] = {
    {"Click an item", "wear it or take it off"},
    {"Drag an item", "onto a slot of the hero"},
    {"Left / Right", "change the diary's tab"},
    {"Up / Down, click", "pick an entry"},
    {"{QuickSave}", "quick save"},
    {"{Journal} / Esc", "close"},
};

constexpr Row SPELL_BOOK[] = {
    {"Click", "pick a spell"},
    {"Enter", "cast on your army"},
    {"{QuickSave}", "quick save"},
    {"{SpellBook} / Esc", "close"},
};

constexpr Row GAME_MENU[] = {
    {"{QuickSave}", "quick save"},
    {"Esc", "back to the game"},
};

constexpr Row SAVE[] = {
    {"Type", "the save's name"},
    {"Ctrl+A / C / X / V", "select all, copy, cut, paste"},
    {"Enter", "save"},
    {"Esc", "cancel"},
};

constexpr Row LOAD[] = {
    {"Click", "pick a save"},
    {"Enter", "load it"},
    {"Esc", "cancel"},
};

constexpr Row GAME_END[] = {
    {"Click", "the buttons"},
    {"{QuickLoad}", "load the quick save"},
    {"{LatestAutosave}", "load the latest autosave"},
};

constexpr Row CUSTOM_BATTLE[] = {
    {"Click a unit type", "add it to the army picked"},
    {"Click an army's name", "pick that army"},
    {"Click a unit", "pick it, to give it items"},
    {"- / + / ×", "level down, level up, remove"},
    {"Enter", "fight"},
    {"Esc", "back to the main menu"},
};

constexpr Row WATCH[] = {
    {"Space", "play or pause"},
    {"Esc", "exit the record"},
    {"Click the bar", "seek to its day or mark"},
};

// These rows follow those of every place and are not its own: words that name actions can give
// tiles, but fixed keys such as Y or Esc give none.
constexpr Row COMMON[] = {
    {"{Help}", "this list ({Help} or Esc closes it)"},
    {"{Language}", "the next language of the list"},
    {"Alt+Enter", "screen: windowed, borderless, full screen"},
    {"{QuickLoad}", "load the quick save"},
    {"{LatestAutosave}", "load the latest autosave"},
    {"{Music}", "music off / on"},
    {"Y / Enter / Space", "\"Yes\" in a question (Enter: OK)"},
    {"N / Esc", "\"No\" in a question"},
};

// The map editor has no rows of its own. The default hides a place missing from the switch by
// showing the title's rows, so a new place needs a case here and in `place_name`.
std::span<const Row> own_rows(HelpPlace place) {
    switch (place) {
        case HelpPlace::HeroChoice:
            return HERO_CHOICE;
        case HelpPlace::WorldMap:
            return WORLD_MAP;
        case HelpPlace::Building:
            return BUILDING;
        case HelpPlace::HeroArmy:
            return HERO_ARMY;
        case HelpPlace::Battle:
            return BATTLE;
        case HelpPlace::Hero:
            return HERO;
        case HelpPlace::SpellBook:
            return SPELL_BOOK;
        case HelpPlace::GameMenu:
            return GAME_MENU;
        case HelpPlace::Save:
            return SAVE;
        case HelpPlace::Load:
            return LOAD;
        case HelpPlace::GameEnd:
            return GAME_END;
        case HelpPlace::MapEditor:
            return {};
        case HelpPlace::CustomBattle:
            return CUSTOM_BATTLE;
        case HelpPlace::Watch:
            return WATCH;
        case HelpPlace::Title:
        default:
            return TITLE;
    }
}

bool benchmark_running() {
    return bench::PHASE.slot() == bench::Phase::Running;
}

// The places that offer quick save; a battle, the save and load screens and the title are among
// those that don't.
bool quick_save_place(HelpPlace place) {
    switch (place) {
        case HelpPlace::WorldMap:
        case HelpPlace::Building:
        case HelpPlace::HeroArmy:
        case HelpPlace::Hero:
        case HelpPlace::SpellBook:
        case HelpPlace::GameMenu:
            return true;
        default:
            return false;
    }
}

// Gives at least one word, the whole text when there is no separator. The words are views, so the
// text passed in must outlive them.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> out;
    constexpr std::string_view SEP = " / ";
    for (;;) {
        const std::size_t at = text.find(SEP);
        if (at == std::string_view::npos) break;
        out.push_back(text.substr(0, at));
        text.remove_prefix(at + SEP.size());
    }
    out.push_back(text);
    return out;
}

// Digits and signs don't count, so they may still give a tile in a row of several words.
bool single_letter(std::string_view word) {
    if (word.size() != 1) return false;
    const char c = word[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The tile of one word, or none. A word in braces takes the key now bound to its action, whatever
// `own` says; a fixed key must come from the place's own rows and be known by name.
std::optional<Tile> word_tile(std::string_view word, std::string_view what, bool own,
                              bool only_word) {
    if (word.size() >= 2 && word.front() == '{' && word.back() == '}') {
        const auto action = record::from_string<Action>(word.substr(1, word.size() - 2));
        // These two get no tile, which makes `text_rows` list them as text instead.
        if (!action || *action == Action::EndlessWait || *action == Action::Help)
            return std::nullopt;
        const keymap::KeyCode key = keymap::key(*action);
        // On the world map this action's row stands before the quick save's, and `tiles` keeps the
        // first tile on a key. With a shared key it would therefore push out the quick save's
        // tile, so it gives up its own.
        if (*action == Action::EndEndlessWait && key == keymap::key(Action::QuickSave))
            return std::nullopt;
        return Tile{keymap::display(key), std::string(what), static_cast<std::uint16_t>(key),
                    action};
    }
    if (!own) return std::nullopt;
    std::uint16_t key = 0;
    if (word == "Esc") {
        key = ESCAPE_KEY;
    } else if (word == "Enter") {
        key = ENTER_KEY;
    } else if (word == "Backspace") {
        key = BACKSPACE_KEY;
    } else {
        // "Q" alone in its row gives a tile, but the "C" of "Ctrl+A / C / X / V" doesn't, as it
        // isn't pressed on its own.
        if (single_letter(word) && !only_word) return std::nullopt;
        const auto code = keymap::key_code(word);
        if (!code) return std::nullopt;
        key = static_cast<std::uint16_t>(*code);
    }
    // No action marks a fixed key; `tile_enabled` and `split_tiles` tell the two sorts apart by
    // this.
    return Tile{std::string(word), std::string(what), key, std::nullopt};
}

}  // namespace

// The keys a battle takes for itself. An action bound to one of them is dropped from the battle's
// help by `gives_way`.
bool battle_key(keymap::KeyCode key) {
    return key == ' ' || key == 'Q' || key == 'W' || key == 'S' || key == ENTER_KEY ||
           key == KP_ENTER_KEY;
}

// Taken input, an open window or a running benchmark stops every kind. The map editor lets just
// the language through, and quick save needs both a fitting place and a game that can be saved
// now.
bool allowed(HelpPlace place, HotkeyKind kind, const HotkeyContext& ctx) {
    if (ctx.input_taken || ctx.window_up || benchmark_running()) return false;
    if (place == HelpPlace::MapEditor && kind != HotkeyKind::Language) return false;
    if (kind == HotkeyKind::QuickSave) return quick_save_possible(ctx) && quick_save_place(place);
    return true;
}

// Looks neither at the place nor at taken input; `allowed` adds both, so a caller that uses this
// alone must check them itself.
bool quick_save_possible(const HotkeyContext& ctx) {
    return !ctx.window_up && !benchmark_running() && ctx.game_loaded && !ctx.foe_met &&
           !ctx.endless_wait;
}

// Fixed keys have no action and stay enabled, as do actions without a case here, such as Journal.
// Quick save asks `allowed`, so its tile and its key follow the same rule.
bool tile_enabled(HelpPlace place, const Tile& tile, const HotkeyContext& ctx) {
    if (!tile.action) return true;
    switch (*tile.action) {
        case Action::Language:
            return !ctx.input_taken && !ctx.window_up && !benchmark_running();
        case Action::QuickSave:
            return allowed(place, HotkeyKind::QuickSave, ctx);
        case Action::QuickLoad:
        case Action::LatestAutosave:
            return !ctx.input_taken && !ctx.window_up && place != HelpPlace::MapEditor &&
                   !benchmark_running();
        case Action::Music:
            return !ctx.input_taken && !ctx.window_up;
        default:
            return true;
    }
}

// The place's rows come first. As `tiles` keeps the first tile on a key, the place's own wording
// wins over the common one.
std::vector<HelpRow> all_rows(HelpPlace place) {
    std::vector<HelpRow> out;
    for (const Row& r : own_rows(place)) out.push_back({r.keys, r.what, true});
    for (const Row& r : COMMON) out.push_back({r.keys, r.what, false});
    return out;
}

// Translated on each call, so the name follows the current language. An unlisted place is named as
// the title screen, in line with `own_rows`.
std::string place_name(HelpPlace place) {
    switch (place) {
        case HelpPlace::HeroChoice:
            return std::string(i18n::tr("Hero choice"));
        case HelpPlace::WorldMap:
            return std::string(i18n::tr("World map"));
        case HelpPlace::Building:
            return std::string(i18n::tr("Building"));
        case HelpPlace::HeroArmy:
            return std::string(i18n::tr("Hero and army"));
        case HelpPlace::Battle:
            return std::string(i18n::tr("Battle"));
        case HelpPlace::Hero:
            return std::string(i18n::tr("Hero"));
        case HelpPlace::SpellBook:
            return std::string(i18n::tr("Spell book"));
        case HelpPlace::GameMenu:
            return std::string(i18n::tr("Game menu"));
        case HelpPlace::Save:
            return std::string(i18n::tr("Save"));
        case HelpPlace::Load:
            return std::string(i18n::tr("Load"));
        case HelpPlace::GameEnd:
            return std::string(i18n::tr("End of the game"));
        case HelpPlace::MapEditor:
            return std::string(i18n::tr("Map editor"));
        case HelpPlace::CustomBattle:
            return std::string(i18n::tr("Custom battle"));
        case HelpPlace::Watch:
            return std::string(i18n::tr("Watching a record"));
        case HelpPlace::Title:
        default:
            return std::string(i18n::tr("Title screen"));
    }
}

// Puts the bound keys in place of the braces: with Help on F1, "{Help} or Esc closes it" becomes
// "F1 or Esc closes it". Braces around a name that is no action stay as they are.
std::string fill_keys(std::string_view text) {
    std::string out(text);
    for (const Action a : keymap::all_actions()) {
        const std::string placeholder = "{" + std::string(keymap::action_name(a)) + "}";
        if (out.find(placeholder) == std::string::npos) continue;
        const std::string shown = keymap::display(keymap::key(a));
        std::size_t at = 0;
        while ((at = out.find(placeholder, at)) != std::string::npos) {
            out.replace(at, placeholder.size(), shown);
            // Steps past the inserted key, so the search goes on behind it and can't find the same
            // placeholder in its own replacement.
            at += shown.size();
        }
    }
    return out;
}

namespace {

// One key word of a row, the part of the description that is its own, and
// the tile it gives; a word that gave way to an action is neither a tile
// nor listed.
struct Word {
    std::string_view word;
    std::string_view what;
    std::optional<Tile> tile;
    bool gave_way = false;
};

// Nothing for a word without braces, or for one whose name isn't an action's.
std::optional<Action> named_action(std::string_view word) {
    if (word.size() < 2 || word.front() != '{' || word.back() != '}') return std::nullopt;
    return record::from_string<Action>(word.substr(1, word.size() - 2));
}

bool names_action(std::string_view word) {
    return named_action(word).has_value();
}

// Whether the word gives way on the place: on the world map a fixed key that
// an action is bound to acts as that action; in a battle an action bound to
// one of the battle's keys does not act at all.
bool gives_way(std::string_view word, HelpPlace place) {
    if (place == HelpPlace::WorldMap) {
        // A word in braces is the action itself, so it stays. If Journal were bound to 0, the
        // fixed "0" would go and the journal's own row would show that key.
        if (names_action(word)) return false;
        const std::optional<keymap::KeyCode> key = keymap::key_code(word);
        // Words that are no key, such as a mouse click, have no code and so stay in the list.
        return key && keymap::action_on(*key).has_value();
    }
    if (place == HelpPlace::Battle) {
        const std::optional<Action> action = named_action(word);
        return action && battle_key(keymap::key(*action));
    }
    return false;
}

// Gives one entry for each word, in the row's order, also for those without a tile. With no place
// given, nothing gives way.
std::vector<Word> row_words(std::string_view key_text, std::string_view what, bool own,
                            std::optional<HelpPlace> place) {
    const std::vector<std::string_view> words = split(key_text);
    const std::vector<std::string_view> parts = split(what);
    std::vector<Word> out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // "{EndlessWait} / {EndEndlessWait}" has two words and two parts, so each gets its own.
        // "{Wait1} / {Wait4}" has one part for two words, and "{Music}" two parts for one, so
        // there each word gets the whole description.
        const std::string_view described = parts.size() == words.size() ? parts[i] : what;
        // Fixed keys of the common rows are exempt: they answer questions and stay listed even
        // where an action has the same key.
        if (place && (own || names_action(words[i])) && gives_way(words[i], *place)) {
            out.push_back({words[i], described, std::nullopt, true});
            continue;
        }
        out.push_back(
            {words[i], described, word_tile(words[i], described, own, words.size() == 1)});
    }
    return out;
}

// The text from the start of `first` to the end of `last`, two views into it.
std::string_view spanning(std::string_view first, std::string_view last) {
    // Holds just for views cut from one text, with `first` not behind `last`; `split` returns its
    // words in that order.
    return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
}

// A row without tiles as listed: without the words that gave way (and their
// own parts of the description); none when every word gave way.
std::optional<HelpRow> listed_row(const HelpRow& row, const std::vector<Word>& words) {
    const auto kept = [](const Word& w) { return !w.gave_way; };
    const auto first = std::find_if(words.begin(), words.end(), kept);
    // With at least one word kept, the search from the back below is sure to find one too, so its
    // result needs no check.
    if (first == words.end()) return std::nullopt;
    if (std::all_of(words.begin(), words.end(), kept)) return row;
    const auto last = std::find_if(words.rbegin(), words.rend(), kept);
    // The description is cut along with the words just when it has a part for each. If Space gives
    // way in "Right click / Space", the row becomes "Right click" with its description whole.
    const bool own_parts = split(row.what).size() == words.size();
    return HelpRow{spanning(first->word, last->word),
                   own_parts ? spanning(first->what, last->what) : row.what, row.own};
}

// The zoom keys as listed: the wheel, and "+" and "-" while no action has
// their key (one that has acts as that action, the zoom's keypad keys still
// zoom).
std::string_view zoom_keys() {
    const bool plus = !keymap::action_on('=');
    const bool minus = !keymap::action_on('-');
    if (plus && minus) return ZOOM_KEYS;
    if (plus) return "Wheel, +";
    if (minus) return "Wheel, -";
    return "Wheel";
}

}  // namespace

// Reads a single row apart from a place, so no word gives way, and two words on one key both keep
// their tiles.
std::vector<Tile> row_tiles(std::string_view key_text, std::string_view what, bool own) {
    std::vector<Tile> out;
    for (Word& w : row_words(key_text, what, own, std::nullopt))
        if (w.tile) out.push_back(std::move(*w.tile));
    return out;
}

std::vector<Tile> tiles(HelpPlace place) {
    std::vector<Tile> out;
    for (const HelpRow& row : all_rows(place)) {
        for (Word& w : row_words(row.key_text, row.what, row.own, place)) {
            if (!w.tile) continue;
            // One tile for each key, the first to claim it. On the title screen {QuickLoad} stands
            // in the own and the common rows but appears once; of two actions on one key, the
            // later is left to `text_rows`.
            const bool seen = std::any_of(out.begin(), out.end(),
                                          [&](const Tile& o) { return o.key == w.tile->key; });
            if (!seen) out.push_back(std::move(*w.tile));
        }
    }
    return out;
}

// The counterpart of `tiles`: it must meet the rows in the same order and compare by key in the
// same way, or an action could be missing from both or stand in both. Words keep their braces,
// which `fill_keys` replaces.
std::vector<HelpRow> text_rows(HelpPlace place) {
    std::vector<HelpRow> out;
    std::vector<Tile> shown;  // as `tiles` keeps them
    for (const HelpRow& row : all_rows(place)) {
        // Handled whole, before `row_words` would cut it into "Wheel, +" and "-", as `zoom_keys`
        // has its own wording for each case.
        if (place == HelpPlace::WorldMap && row.key_text == ZOOM_KEYS) {
            out.push_back({zoom_keys(), row.what, row.own});
            continue;
        }
        const std::vector<Word> words = row_words(row.key_text, row.what, row.own, place);
        // Without any tile the row stays in one piece, less the words that gave way; if all of
        // them did, it is left out.
        if (std::none_of(words.begin(), words.end(), [](const Word& w) { return w.tile; })) {
            if (const std::optional<HelpRow> listed = listed_row(row, words))
                out.push_back(*listed);
            continue;
        }
        // A row with tiles still lists as text each action none of the tiles
        // shown names: one that gives no tile, or whose tile gave way to an
        // earlier one of another action or a plain key on the same key.
        for (const Word& w : words) {
            if (w.gave_way) continue;
            if (w.tile) {
                const auto seen = std::find_if(shown.begin(), shown.end(),
                                               [&](const Tile& t) { return t.key == w.tile->key; });
                if (seen == shown.end()) {
                    shown.push_back(*w.tile);
                    continue;
                }
                // The same action already has this tile, as when a common row repeats one of the
                // place's own, so listing it again would add nothing.
                if (seen->action == w.tile->action) continue;
            } else if (!names_action(w.word)) {
                continue;
            }
            out.push_back({w.word, w.what, row.own});
        }
    }
    return out;
}

// Sorts the tiles into two groups, keeping their order within each. Outside the battle and the
// world map all of them go to `main`.
TileGroups split_tiles(HelpPlace place, std::vector<Tile> all) {
    const auto on_screen = [place](const Tile& t) {
        if (place == HelpPlace::Battle) {
            // Just fixed keys qualify in a battle, so S, Enter and the tiles of actions go to
            // `main`.
            return !t.action &&
                   (t.key == ' ' || t.key == 'Q' || t.key == 'W' || t.key == ESCAPE_KEY);
        }
        if (place == HelpPlace::WorldMap) {
            // Of the map's fixed keys Esc alone is put on screen; the actions that join it are
            // listed below, and a new one goes to `main` unless added there.
            if (!t.action) return t.key == ESCAPE_KEY;
            switch (*t.action) {
                case Action::Wait1:
                case Action::Wait4:
                case Action::Minimap:
                case Action::Journal:
                case Action::SpellBook:
                case Action::HeroArmy:
                case Action::CentreHero:
                    return true;
                default:
                    return false;
            }
        }
        return false;
    };
    TileGroups g;
    // The list was passed by value, so its tiles can be moved out instead of copied.
    for (Tile& t : all) (on_screen(t) ? g.on_screen : g.main).push_back(std::move(t));
    return g;
}

}  // namespace ui::hotkeys
