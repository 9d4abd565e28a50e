/*
 * Shows a unit's main numbers on a small strip of three rows: attack or power with defence,
 * actions with initiative, and hits. strip_texts turns the input into coloured pieces by comparing
 * the current stats with the base ones, and strip_text places them, shrinking each row by
 * strip_row_size until it fits. The paper and its highlight are painted before the text, and
 * nothing is kept between calls.
 */
#include "ui/battle/sheet/strip.h"

#include <algorithm>
#include <cmath>

#include "runtime/i18n.h"
#include "ui/battle/sheet/blocks.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::unit_sheet {

namespace {

using ka::data::Stat;

constexpr gfx::Color rgb(float r, float g, float b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}
constexpr gfx::Color BLUE = rgb(75, 185, 255);
constexpr gfx::Color RED = rgb(255, 103, 96);
constexpr gfx::Color WHITE = rgb(255, 255, 255);
constexpr gfx::Color PALE = rgb(230, 230, 130);
constexpr gfx::Color ORANGE = rgb(235, 165, 75);
// Translucent and painted between paper and text, so it tints the paper and leaves the colours of
// the numbers alone.
constexpr gfx::Color MARK{0.75f, 0.25f, 0.0f, 0.4f};

// The strip is 94 units wide whatever its pixel size. The margins are 2 units on the left and 1 on
// the right, which is why each row has the width less 3 units, and the rows start 12 units apart.
void strip_text(gfx::Rect r, const StripTexts& texts) {
    const float q = r.w / 94.0f;
    const float size = base_size(ka_font::Face::Sans) * text_scale(q) / 0.72f;
    const float p = ka_font::native_size(ka_font::Face::Sans, size);
    const float x = r.x + 2.0f * q;
    const float right = r.x + r.w - q;
    const auto base = [](float top, float sz) { return top + baseline_offset(sz); };
    // Row 1, shrunk to fit.
    const float p1 = strip_row_size(texts, p, r.w - 3.0f * q);
    const float top1 = r.y + 2.0f * q;
    widgets::text_exact(texts.attack.text, x, base(top1, p1), p1, texts.attack.color);
    if (texts.defence) {
        const float w = widgets::measure(texts.defence->text, p1).width;
        widgets::text_exact(texts.defence->text, right - w, base(top1, p1), p1,
                            texts.defence->color);
    }
    // Row 2, shrunk to fit as row 1.
    const float top2 = r.y + 14.0f * q;
    // Borrows the attack and defence slots for this row's two texts, since strip_row_size measures
    // just those.
    const float p2 = strip_row_size({texts.actions, texts.initiative, {}}, p, r.w - 3.0f * q);
    widgets::text_exact(texts.actions.text, x, base(top2, p2), p2, texts.actions.color);
    const float wi = widgets::measure(texts.initiative.text, p2).width;
    widgets::text_exact(texts.initiative.text, right - wi, base(top2, p2), p2,
                        texts.initiative.color);
    // Row 3, centred on whole strip units, shrunk to fit.
    const float top3 = r.y + 26.0f * q;
    const float p3 = strip_row_size({texts.hits, std::nullopt, {}}, p, r.w - 3.0f * q);
    const float wh = widgets::measure(texts.hits.text, p3).width;
    // Rounds down to a whole unit: on a strip 188 pixels wide a unit is 2 pixels, and a text of
    // 101 leaves 21.75 units on the left, so it starts at 21 units, or 42 pixels.
    const float hx = r.x + std::floor((r.w - wh) / q * 0.5f) * q;
    widgets::text_exact(texts.hits.text, hx, base(top3, p3), p3, texts.hits.color);
}

}  // namespace

// Both stats blocks are dereferenced at once and must be set.
StripTexts strip_texts(const StripInput& in) {
    const rules::units::Stats& now = *in.now;
    const rules::units::Stats& base = *in.base;
    StripTexts out;
    // A magic unit with a blow of its own shows attack in cells 1 to 4 and power elsewhere; one
    // without a blow shows power in any cell.
    const bool power = in.magic && !(now[Stat::AttackBlow] > 0 && in.cell >= 1 && in.cell <= 4);
    bool higher = now[Stat::AttackBlow] > base[Stat::AttackBlow] ||
                  now[Stat::AttackShot] > base[Stat::AttackShot] ||
                  in.power > base[Stat::MagicPower];
    bool lower = now[Stat::AttackBlow] < base[Stat::AttackBlow] ||
                 now[Stat::AttackShot] < base[Stat::AttackShot] ||
                 in.power < base[Stat::MagicPower];
    // A rise in blow, shot or power wins over a fall in another: a blow from 30 to 35 with a shot
    // from 20 to 15 gives blue. All three count, whichever number is shown.
    const gfx::Color attack = higher ? BLUE : lower ? RED : WHITE;
    if (power) {
        out.attack = {i18n::fill(i18n::tr("Pwr: {power}"), {{"power", in.power}}), attack};
    } else {
        const std::int32_t v = std::max(now[Stat::AttackBlow], now[Stat::AttackShot]);
        out.attack = {i18n::fill(i18n::tr("A: {v}"), {{"v", v}}), attack};
    }
    // The extra defence goes to both numbers, the back bonus to the shot alone: 10 and 5 with a
    // back bonus of 20 and an extra of 10 read 20/35. With neither above zero the piece is left
    // out and the attack has the row to itself.
    const std::int32_t blow = now[Stat::DefenceBlow] + in.extra_defence;
    const std::int32_t shot = now[Stat::DefenceShot] + in.back_bonus + in.extra_defence;
    if (blow > 0 || shot > 0) {
        // One colour serves both numbers. It compares the stats without the two bonuses, taking
        // the shot defence when there is a back bonus and the blow defence otherwise.
        const Stat key = in.back_bonus > 0 ? Stat::DefenceShot : Stat::DefenceBlow;
        const gfx::Color colour = now[key] < base[key] ? RED : now[key] == base[key] ? PALE : BLUE;
        out.defence = StripPiece{
            i18n::fill(i18n::tr("D: {blow}/{shot}"), {{"blow", blow}, {"shot", shot}}), colour};
    }
    out.actions = {i18n::fill(i18n::tr("Mnvr: {mn}"), {{"mn", now[Stat::Manevres]}}),
                   now[Stat::Manevres] < base[Stat::Manevres] ? RED : WHITE};
    out.initiative = {i18n::fill(i18n::tr("Ini: {ini}"), {{"ini", now[Stat::Initiative]}}),
                      now[Stat::Initiative] < base[Stat::Initiative] ? RED : PALE};
    const std::int32_t max = now.max_hp();
    // Hits below zero are shown as 0, and hits at or above the maximum show the maximum alone.
    if (in.hp < max) {
        out.hits = {
            i18n::fill(i18n::tr("Hits: {hp}/{max}"), {{"hp", std::max(in.hp, 0)}, {"max", max}}),
            RED};
    } else {
        out.hits = {i18n::fill(i18n::tr("Hits: {max}"), {{"max", max}}), ORANGE};
    }
    return out;
}

// Goes down in halves, so 9 becomes 8.5, then 8, until the texts and the gap between them fit. The
// final max is needed because a step can pass the floor, as from 7.2 to 6.7; at 7 the row may
// still be wider than the room.
float strip_row_size(const StripTexts& texts, float p, float room) {
    const auto width = [&](float size) {
        float w = widgets::measure(texts.attack.text, size).width;
        if (texts.defence) {
            w += std::max(widgets::measure(" ", size).width, 0.3f * size) +
                 widgets::measure(texts.defence->text, size).width;
        }
        return w;
    };
    while (p > 7.0f && width(p) > room) p -= 0.5f;
    return std::max(p, 7.0f);
}

void stat_strip_paper(gfx::Rect r, bool highlight, std::uint8_t style) {
    // The texture is stretched to the strip; a style that yields none gets a plain brown paper
    // surface instead.
    if (const std::optional<gfx::Texture> paper = chrome::strip_texture(style)) {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{r.w, r.h};
        sharp::draw(*paper, r.x, r.y, gfx::WHITE, params);
    } else {
        chrome::surface_alpha(r, chrome::SurfaceKind::BrownPaper, 1.0f);
    }
    if (highlight) paint::fill(r, MARK);
}

void stat_strip_text(gfx::Rect r, const StripInput& in) {
    const StripTexts texts = strip_texts(in);
    ka_font::with_face(ka_font::Face::Sans, [&] { strip_text(r, texts); });
}

void stat_strip_impl(gfx::Rect r, const rules::units::Stats& now, const rules::units::Stats& base,
                     std::int32_t power, bool magic, unsigned cell, std::int32_t hp,
                     std::int32_t back_bonus, std::int32_t extra_defence, bool highlight,
                     std::uint8_t style) {
    stat_strip_paper(r, highlight, style);
    // Filled by position, with several neighbours of the same integer type, so a change in the
    // order of StripInput's fields could swap values here without an error.
    stat_strip_text(r, {&now, &base, power, magic, cell, hp, back_bonus, extra_defence});
}

}  // namespace ui::unit_sheet
