// The spell book screen: the hero's spells as cards over the frozen world
// map, fifteen to a page on desktops, filtered by a three-way list mode and
// paged by arrows, wheel and keys. A click on an affordable card casts the
// spell on the own army or sends the map into targeting mode for an enemy
// spell. It stands above the world map frame, whose targeting slot it sets.
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/types.h"
#include "ka/data/spells.h"
#include "runtime/local.h"
#include "ui/core/screen.h"
#include "ui/windows/spell_marks.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::spellbook {

// What the book asks of the screens around it.
struct BookSide {
    virtual ~BookSide() = default;
    // The frozen world map and the game bar behind the window; the screen a
    // bar button asks for.
    virtual std::optional<Screen> backdrop() = 0;
    // How a cast from the book is marked on the map.
    virtual MapMarks& marks() = 0;
};

// One frame's inputs: the game (changed by casts), the art, the app's
// notice line (the cast's message on the way back to the map) and the
// screens behind.
struct BookFrame {
    rules::game::Game& game;
    const assets::Assets& assets;
    std::optional<std::string>& notice;
    BookSide& side;
};

// Where the window and its cards lie this frame.
struct BookLayout {
    gfx::Rect window;
    std::optional<float> window_k;  // the portrait layout's scale
    bool portrait = false;
};
BookLayout book_layout();

// The card grid of a content rectangle: cards per page, the slots' places
// (page slot order) and the card text scale.
struct BookGrid {
    std::size_t rows = 5;
    std::vector<gfx::Rect> slots;
    float text_s = 1;
    gfx::Rect mode_button;
    gfx::Rect back_button;                  // "<"
    gfx::Rect next_button;                  // ">"
    std::optional<gfx::Rect> close_button;  // portrait only
};
BookGrid book_grid(const gfx::Rect& content, const gfx::Rect& window, bool portrait);
// The grid the last frame drew, in screen pixels.
inline constinit local::Local<std::optional<BookGrid>> SHOWN{
    [] { return std::optional<BookGrid>{}; }};

// The book's spells the mode lists, in book order, with their book indices.
struct Listed {
    const ka::data::SpellDef* spell = nullptr;
    std::size_t index = 0;
};
std::vector<Listed> listed(const rules::game::Game& game, std::uint8_t mode);
// The mode button's label.
std::string mode_label(std::uint8_t mode);

// One frame of the spell book; none keeps it, the world map closes it, any
// other screen replaces it.
std::optional<Screen> frame(BookFrame in, screens::SpellBook& book);

}  // namespace ui::spellbook
