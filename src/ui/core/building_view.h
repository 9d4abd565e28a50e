// The state of one open building window, kept by value inside the building
// screen (and copied into the army screen to come back to). Only view state:
// what the player did in the building is in the game. The window that reads
// and writes it is ui/windows/town/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ui::building_view {

// A building's tabs by the byte the rules list them with; 8 is the Exit
// button, drawn as a tab but none.
enum class BuildingTab : std::uint8_t {
    Hall,
    Barracks,
    Garrison,
    Store,
    Market,
    Sanctuary,
    Tribute,
    Ships,
    Exit,
};

// The barracks' running card animation: a hired unit flying from its
// recruit tile, a heal or raise, or a unit sliding to another cell.
struct CardAnimation {
    enum class Kind : std::uint8_t { Join, Heal, Slide, None };
    Kind kind = Kind::None;
    std::uint64_t index = 0;  // the army unit
    std::uint64_t tile = 0;   // a join's recruit tile
    std::int32_t x = 0;       // a slide's start, screen units
    std::int32_t y = 0;
    std::int64_t duration = 0;  // a slide's, ms
    std::int64_t started = 0;   // UI clock, ms
    bool operator==(const CardAnimation&) const = default;
};

// Whose sheet the barracks' side panel shows.
struct SideSheet {
    enum class Kind : std::uint32_t { Recruit, Army, Nothing };
    Kind kind = Kind::Nothing;
    std::uint32_t unit = 0;  // unit kind id of a recruit
    std::uint64_t index = 0;
    bool operator==(const SideSheet&) const = default;
};

// The army or garrison unit in hand.
struct Selection {
    enum class Side : std::uint8_t { Army, Garrison, None };
    Side side = Side::None;
    std::uint64_t index = 0;
    bool operator==(const Selection&) const = default;
};

// The garrison's open take-back question; row 3 is none.
struct TakeBack {
    std::uint64_t index = 0;
    std::uint8_t row = 3;
    std::uint8_t column = 0;
    std::int32_t price = 0;
    bool operator==(const TakeBack&) const = default;
};

// The main hall's picked offer; the index counts only while `on`.
struct HallPick {
    bool on = false;
    std::uint64_t index = 0;
    bool operator==(const HallPick&) const = default;
};

struct BuildingView {
    std::optional<std::uint64_t> selected_row;
    HallPick hall_pick;
    CardAnimation card_animation;
    std::string search_text;
    SideSheet side_sheet;
    Selection selection;
    TakeBack take_back;
    std::uint64_t market_top = 0;
    std::uint64_t hall_top = 0;
    std::uint64_t text_top = 0;
    std::uint64_t store_top = 0;
    std::uint64_t pack_top = 0;
    std::int32_t tribute_gold = 0;
    std::int32_t tribute_mana = 0;
    std::uint8_t trade_side = 0;  // 0 buy, 1 sell
    bool tribute_taken = false;
    // The village window was drawn before; the message slot's text it found
    // on its first frame (the arrival's tribute line, which the window's
    // own figures show), kept until the slot changes.
    bool village_seen = false;
    std::optional<std::string> found_notice;
    std::uint8_t order = 0;  // 0 to 4
    BuildingTab tab = BuildingTab::Hall;
    std::uint8_t group = 0;  // 0: all

    bool operator==(const BuildingView&) const = default;
};

}  // namespace ui::building_view
