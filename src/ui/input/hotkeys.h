// What the key help lists for each kind of screen, which of its keys become
// buttons ("tiles") that run the key when tapped, and whether a global
// hotkey may act now. Key texts hold placeholders ("{QuickSave}") filled
// with the player's own bindings. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/local.h"
#include "ui/input/keymap.h"

namespace ui::hotkeys {

// The kind of screen the help is about; stored as one byte, a value above
// 14 counts as the title screen.
enum class HelpPlace : std::uint8_t {
    Title,
    HeroChoice,
    WorldMap,
    Building,
    HeroArmy,
    Battle,
    Hero,
    SpellBook,
    GameMenu,
    Save,
    Load,
    GameEnd,
    MapEditor,
    CustomBattle,
    Watch,
};

// The facts of this frame the hotkey rules read.
struct HotkeyContext {
    bool input_taken = false;  // the keyboard belongs to a field, popup or the console
    bool window_up = false;    // a window or queued dialog stands over the screen
    bool game_loaded = false;
    bool foe_met = false;  // a battle contact is pending
    bool endless_wait = false;
    bool operator==(const HotkeyContext&) const = default;
};

enum class HotkeyKind : std::uint8_t { Help, QuickSave, QuickLoad, LatestAutosave, Language };

struct HelpRow {
    std::string_view key_text;  // keys or gesture, " / " between keys
    std::string_view what;      // " / " between parts when each key has its own
    bool own = false;           // the place's row, not a common one
    bool operator==(const HelpRow&) const = default;
};

// One button of the help's tiles.
struct Tile {
    std::string label;  // the key as shown
    std::string what;   // untranslated description
    std::uint16_t key = 0;
    std::optional<keymap::Action> action;  // none for a plain key
    bool operator==(const Tile&) const = default;
};

// The framework's codes of the plain keys the rows name.
inline constexpr std::uint16_t ESCAPE_KEY = 0xff1b;
inline constexpr std::uint16_t ENTER_KEY = 0xff0d;
inline constexpr std::uint16_t BACKSPACE_KEY = 0xff08;
inline constexpr std::uint16_t KP_ENTER_KEY = 0xff8d;

// The battle's own keys: Space, Q, W, S and Enter. A battle keeps their
// presses: no action bound to one of them acts there.
bool battle_key(keymap::KeyCode key);

// Whether that global hotkey may act now (also the frame's quick-key rule).
bool allowed(HelpPlace place, HotkeyKind kind, const HotkeyContext& ctx);
// Whether the running game may be quick-saved now, wherever the player is and
// whoever has the keyboard: the save window's Quick save button.
bool quick_save_possible(const HotkeyContext& ctx);
// Whether the tile is active.
bool tile_enabled(HelpPlace place, const Tile& tile, const HotkeyContext& ctx);

// The place's rows followed by the eight common rows.
std::vector<HelpRow> all_rows(HelpPlace place);
// The place's shown name, translated.
std::string place_name(HelpPlace place);

// The text with every "{Action}" replaced by the shown key bound to it;
// braces naming no action stay.
std::string fill_keys(std::string_view text);

// The tiles of one row.
std::vector<Tile> row_tiles(std::string_view key_text, std::string_view what, bool own);
// The tiles of all the place's rows, the first tile for each key kept. On the
// world map a fixed key that an action is bound to ("Space", "0", "-")
// gives way to that action's tile; in a battle an action bound to one of the
// battle's keys gives no tile.
std::vector<Tile> tiles(HelpPlace place);
// The rows that give no tile at all, and each action of a row with tiles
// that no tile shown names (it gives none, or its tile gave way to another's
// on the same key), listed as text below the tiles; the words that gave way
// are left out of them, as are the world map's "+" and "-" of the zoom row
// while an action has their key.
std::vector<HelpRow> text_rows(HelpPlace place);

// The tiles of a touch layout: the main group and the keys that already have
// a button on the screen, each in tile order.
struct TileGroups {
    std::vector<Tile> main;
    std::vector<Tile> on_screen;
};
TileGroups split_tiles(HelpPlace place, std::vector<Tile> all);

// The help overlay asks for the key bindings window; the frame opens it.
inline constinit local::Local<bool> KEYS_ASKED{[] { return false; }};

}  // namespace ui::hotkeys
