/*
 * Lays out and draws the texts of a spell card, and separately the paper beneath them. card_layout
 * picks colours and wraps the title and body for a width; card_text calls it, centres the result
 * in the rectangle and paints it, reporting each drawn line to the text probe. card_paper has to
 * be drawn before card_text, or it would cover the texts. Text sizes follow the scale s passed in,
 * while margins and the outline follow chrome::k().
 */
#include "ui/dialogs/spellbook_cards.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/utf8.h"
#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "rules/magic/spell_hint.h"
#include "runtime/i18n.h"
#include "ui/battle/badges/badges.h"
#include "ui/core/scale.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::spellbook {

namespace {

using ka_font::Face;

// SHORT_RED replaces GAIN, LOSS and COST throughout the body when mana is short; the title then
// takes TITLE_SHORT.
constexpr gfx::Color SHORT_RED{1.0f, 0.404f, 0.376f, 1.0f};
constexpr gfx::Color GAIN{0.294f, 0.725f, 1.0f, 1.0f};
constexpr gfx::Color LOSS{0.902f, 0.902f, 0.510f, 1.0f};
constexpr gfx::Color COST{0.922f, 0.647f, 0.294f, 1.0f};
constexpr gfx::Color TITLE{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color TITLE_SHORT{1.0f, 0.686f, 0.333f, 1.0f};
constexpr gfx::Color OUTLINE{0.8f, 0.8f, 0.84f, 1.0f};

struct PaperTone {
    std::array<std::int32_t, 3> mul;
    std::array<std::int32_t, 3> add;
};
// Indexed by the value of Paper, so the rows must stay in the enum's order. The second row is the
// first with 20 more added to each channel.
constexpr std::array<PaperTone, 3> TONES{{
    {{1024, 1024, 1024}, {-148, -132, -148}},
    {{1024, 1024, 1024}, {-128, -112, -128}},
    {{2700, 2700, 2700}, {-548, -548, -659}},
}};

// Each wrapped row becomes a line of one single-coloured piece, so it can stand in the same body
// as the mixed-colour effect lines.
void wrapped_into(std::vector<widgets::ColouredLine>& body, const std::string& text,
                  gfx::Color colour, float width, float size) {
    for (const std::string& line : widgets::wrap(text, width, size))
        body.push_back(widgets::ColouredLine{{line, colour}});
}

}  // namespace

std::string magic_text(std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text("Magic", key)) return *t;
    return std::string(i18n::tr(english));
}

// One title row of 18, a gap of 13 and three body rows of 13 make 70. Without a body the gap is 0
// and only the title counts.
float CardText::height() const {
    return static_cast<float>(title.size()) * title_line + gap +
           static_cast<float>(body.size()) * body_line;
}

void card_paper(gfx::Rect rect, Paper kind) {
    // The index is clamped, so a value beyond the enum takes the last tone and does not read past
    // the array.
    const PaperTone& tone = TONES[std::min<std::size_t>(static_cast<std::size_t>(kind), 2)];
    if (const std::optional<gfx::Texture> paper =
            chrome::win_scaled("Win-paper", tone.mul, tone.add))
        paint::image(*paper, gfx::Rect{20, 20, 286, 112}, rect, gfx::Color{1, 1, 1, 1});
    else
        chrome::surface_alpha(rect, chrome::SurfaceKind::BoxPaper, 1.0f);
    // The outline stays at least 1 thick where chrome::k() is smaller.
    paint::outline(rect, std::max(chrome::k(), 1.0f), OUTLINE);
}

CardText card_layout(const rules::game::Game& game, const ka::data::SpellDef& spell, float width,
                     bool check_mana, float s) {
    CardText out;
    const std::int32_t cost = rules::magic::cast_cost(game, spell).second;
    // Mana equal to the cost is enough. Without check_mana the card is never marked short,
    // whatever the hero has.
    out.short_of_mana = check_mana && game.mana < cost;

    // widgets::wrap measures with the current face, so title and body are each wrapped under the
    // face card_text draws them in.
    ka_font::with_face(Face::Body, [&] {
        out.title_size = ka_font::native_size(Face::Body, 17 * s);
        out.title_line = ka_font::native_line_height(Face::Body, 18 * s);
        out.title = widgets::wrap(spell.name, width, out.title_size);
    });
    // Set before the early return below, so a card without a body still carries valid body sizes,
    // which card_text reads.
    out.body_size = ka_font::native_size(Face::Sans, 12 * s);
    out.body_line = ka_font::native_line_height(Face::Sans, 13 * s);

    const rules::spell_hint::Lookup lookup = [](std::string_view key) {
        return spell_badges::label(key);
    };
    const auto entries = rules::spell_hint::effect_entries(spell, lookup);
    // A spell without effect entries shows its title alone: the cost and duration lines are left
    // out too, and the gap stays 0.
    if (entries.empty()) return out;

    ka_font::with_face(Face::Sans, [&] {
        // All effects are wrapped together, so several may share a row, each keeping its own
        // colour.
        std::vector<widgets::ColouredPiece> pieces;
        for (const auto& e : entries)
            pieces.emplace_back(e.text, out.short_of_mana ? SHORT_RED : e.positive ? GAIN : LOSS);
        out.body = widgets::wrap_coloured(pieces, width, out.body_size);

        const gfx::Color plain = out.short_of_mana ? SHORT_RED : COST;
        // Negative reading times count as 0. hours takes minutes, hence the factor 60: a cost of
        // 12 and a reading time of 3 give "Mana: 12, Reading: 3 h" in English.
        const std::int32_t reading = std::max(rules::magic::card_cast_hours(game, spell), 0);
        const std::string cost_line = magic_text("Mana", "Mana:") + " " + std::to_string(cost) +
                                      ", " + magic_text("Reading", "Reading:") + " " +
                                      hours(double(reading) * 60, false);
        wrapped_into(out.body, cost_line, plain, width, out.body_size);
        // A missing duration and one of 0 or less both read as an instant effect.
        const std::string lasts = spell.time_work && *spell.time_work > 0
                                      ? magic_text("TimeOfEffect", "Lasts:") + " " +
                                            hours(double(*spell.time_work) * 60, true)
                                      : magic_text("MomentaryEffect", "Instant effect");
        wrapped_into(out.body, lasts, plain, width, out.body_size);
    });
    out.gap = out.body_line;
    return out;
}

void card_text(const rules::game::Game& game, const ka::data::SpellDef& spell, gfx::Rect rect,
               bool check_mana, float s) {
    const float k = chrome::k();
    // The text width leaves 6 k free at each side of the card.
    const CardText t = card_layout(game, spell, rect.w - 12 * k, check_mana, s);
    // The block is centred vertically, but text taller than the card starts 3 k below the top
    // edge, so that the overflow falls at the bottom, where the body is cut.
    const float top = rect.y + std::max(3 * k, (rect.h - t.height()) / 2);
    const float cx = rect.x + rect.w / 2;

    ka_font::with_face(Face::Body, [&] {
        const gfx::Color colour = t.short_of_mana ? TITLE_SHORT : TITLE;
        for (std::size_t i = 0; i < t.title.size(); ++i) {
            const float baseline =
                top + static_cast<float>(i) * t.title_line + 0.72f * t.title_size;
            const float w = widgets::measure(t.title[i], t.title_size).width;
            // shadow_text is given the left edge, so half the measured width is taken off, while
            // probe_text takes the centre itself.
            chrome::shadow_text(t.title[i], cx - w / 2, baseline, t.title_size, colour);
            probe_text(t.title[i], cx, baseline, t.title_size);
        }
    });
    ka_font::with_face(Face::Sans, [&] {
        float baseline =
            top + static_cast<float>(t.title.size()) * t.title_line + t.gap + 0.72f * t.body_size;
        for (const widgets::ColouredLine& line : t.body) {
            // A body line whose baseline would come closer than 2 k to the bottom edge is dropped
            // with all that follow. Title lines are not cut.
            if (baseline > rect.y + rect.h - 2 * k) break;
            widgets::shadow_coloured(line, cx, baseline, t.body_size, true);
            // The probe gets the row as one string, its pieces joined by single spaces.
            std::string joined;
            for (const auto& [piece, colour] : line) {
                if (!joined.empty()) joined += ' ';
                joined += piece;
            }
            probe_text(joined, cx, baseline, t.body_size);
            baseline += t.body_line;
        }
    });
}

std::string hours(double minutes, bool long_form) {
    // 89 minutes give 1 and 90 give 2. std::max returns its first argument when the second is NaN,
    // so that becomes 0 as well.
    const double n = std::max(0.0, std::round(minutes / 60.0));
    const std::string unit = long_form ? magic_text("Hours", "hours") : magic_text("Hour", "h");
    return std::to_string(static_cast<std::int64_t>(n)) + " " + unit;
}

void probe_text(std::string_view text, float cx, float baseline, float size) {
    if (!text_probe::on() || base::unicode::trim(text).empty()) return;
    const widgets::TextSize m = widgets::measure(text, size);
    // The recorded ascent is at most that of a capital letter, and smaller when the text itself is
    // lower.
    const float ascent = std::min(widgets::measure("Н", size).ascent, m.ascent);
    text_probe::record(text, cx - m.width / 2, baseline, m.width, size, ascent);
}

}  // namespace ui::spellbook
