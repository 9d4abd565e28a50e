// Spell cards: the paper panel on which a spell of the hero's book shows its
// name, what it does, its mana cost, its reading time and how long it lasts.
// The spell book, the sanctuary's spell shop and the event window's spell
// tips draw their cards with these. Sizes are design units times the scale
// the caller passes. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "ka/data/spells.h"
#include "ui/kit/widgets/wrap.h"

namespace rules::game {
struct Game;
}

namespace ui::spellbook {

// The paper of a card: plain, highlighted (the pointer is over it) or short
// of mana.
enum class Paper : std::uint8_t { Plain = 0, Lit = 1, ShortOfMana = 2 };

// A card's texts laid out for one width.
struct CardText {
    std::vector<std::string> title;
    float title_size = 0;
    float title_line = 0;
    std::vector<widgets::ColouredLine> body;
    float body_size = 0;
    float body_line = 0;
    float gap = 0;  // between title and body: the body line height, or 0 without body
    bool short_of_mana = false;
    bool operator==(const CardText&) const = default;

    float height() const;
};

// Win-paper recoloured for the kind, stretched over the rectangle, and its
// outline; the box paper without the picture.
void card_paper(gfx::Rect rect, Paper kind);
// The card's texts for a width in pixels at scale s; short of mana when
// `check_mana` is set and the hero's mana is below the spell's cost here.
CardText card_layout(const rules::game::Game& game, const ka::data::SpellDef& spell, float width,
                     bool check_mana, float s);
// Lays out and draws the card's texts inside the rectangle, whole lines
// only.
void card_text(const rules::game::Game& game, const ka::data::SpellDef& spell, gfx::Rect rect,
               bool check_mana, float s);
// "n h" (short) or "n hours" (long) for the minutes rounded to whole hours,
// halves away from zero, never below 0.
std::string hours(double minutes, bool long_form);
// The older game's "Magic" text of `key` while the interface is Russian and
// the install has it, else the English literal's translation.
std::string magic_text(std::string_view key, std::string_view english);
// Records a drawn line (centre x, baseline, size) in the text probe while it
// is on.
void probe_text(std::string_view text, float cx, float baseline, float size);

}  // namespace ui::spellbook
