/*
 * Draws the hero's sheet with worn items, the pack, the item description and the treasury figures,
 * and carries out clicks on the items. sheet_and_pack changes the game: a press on a worn or pack
 * cell may alter game.held_item, and its outcome replaces the frame's notice. It also hands
 * `hovered` to both item views, and description_box takes such an item id, so it should run after
 * them to show the current one. The treasury part only reads the game, with treasury_rows making
 * the texts that treasury places beside the icons.
 */
#include "ui/windows/hero/hero_panes.h"

#include <algorithm>
#include <string_view>

#include "rules/economy/noon.h"
#include "rules/game/game.h"
#include "rules/script/labels.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/dialogs/item_text.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/items_view.h"

namespace ui::items_view {

namespace {

constexpr gfx::Color POTION_BLUE{0.45f, 0.7f, 1.0f, 1.0f};
constexpr gfx::Color SHEET_DIVIDER{0.8f, 0.8f, 0.84f, 1.0f};
constexpr gfx::Color DESCRIPTION_TITLE{0.95f, 0.78f, 0.30f, 1.0f};
constexpr gfx::Color TREASURY_LABEL{1.0f, 1.0f, 0.6078f, 1.0f};
constexpr gfx::Color TREASURY_VALUE{0.9961f, 0.9961f, 0.9961f, 1.0f};

bool russian_texts() {
    return i18n::lang() == i18n::Lang::Ru;
}

// The pull rule: an item just picked up from `cell` is pulled from it.
void pull_if_picked(bool held_before, const rules::game::Game& game, gfx::Rect cell) {
    // `held_before` has to be read before the press is handled, as the press itself changes
    // held_item. Exchanging an item already held for another starts no pull.
    if (!held_before && game.held_item) item_pull::state() = item_pull::State{cell, 0};
}

}  // namespace

std::vector<std::pair<std::string, gfx::Color>> potion_status(
    const rules::content::Content& content, std::span<const rules::content::ItemId> potions) {
    std::vector<std::pair<std::string, gfx::Color>> out;
    // No potions means no status line at all. Otherwise the names share one line, joined as "A,
    // B", rather than taking a line apiece.
    if (potions.empty()) return out;
    std::string names;
    for (const rules::content::ItemId id : potions) {
        if (!names.empty()) names += ", ";
        names += content.item(id).name;
    }
    out.emplace_back(i18n::fill(i18n::tr("Until the next battle: {names}"), {{"names", names}}),
                     POTION_BLUE);
    return out;
}

// `stats` is computed from `unit`, and members are initialised in the order of their declaration,
// so `unit` must stay declared before `stats`.
HeroSheet::HeroSheet(const rules::game::Game& game)
    : unit(game.squad.at(0)),
      name(rules::script::squad_label(game, 0)),
      stats(unit.stats(*game.content)) {
    const rules::content::Content& content = *game.content;
    // of_unit assigns the whole sheet, so the hero's own fields below must be set after it or they
    // would be overwritten.
    sheet = unit_sheet::of_unit(unit, content, name, stats);
    sheet.lines = potion_status(content, unit.potions);
    sheet.wage = rules::economy::wage(game, 0);
    sheet.named = false;
    sheet.second_row = unit.slot.row == rules::formation::Row::Back;
    sheet.unpaid = unit.unpaid;
    sheet.hero_class = rules::content::HeroClass::of_unit(unit.def);
}

void sheet_and_pack(HeroFrame& in, screens::Hero& page, const HeroLayout& l,
                    std::optional<std::uint32_t>& hovered) {
    rules::game::Game& game = in.game;
    const float k = l.k;
    const float s = l.s;
    const gfx::Rect& w = l.window;

    // The sheet of member 0 in face 0; a worn cell pressed.
    {
        // Built anew on each call, so the sheet shows the game as it was before this frame's
        // press. The pack further down is drawn after that press and already sees its result.
        const HeroSheet hero(game);
        const gfx::Rect area{w.x + 2 * k, w.y + 27 * k, 244 * k, 571 * k};
        const auto hit = ka_font::with_face(ka_font::Face::Sans, [&] {
            return unit_sheet::draw_in_face(in.assets, *game.content, area, area, hero.sheet, true,
                                            hovered);
        });
        if (hit) {
            const bool held = game.held_item.has_value();
            in.notice = worn_press(game, 0, hit->index);
            pull_if_picked(held, game, hit->rect);
        }
    }

    // The divider.
    const float x = w.x + 247 * k;
    paint::line(x, w.y + 27 * k, x, w.y + w.h - 2, 1.5f * k, SHEET_DIVIDER);

    // The pack; a click clears the notice before it acts.
    const gfx::Rect pack{l.right.x + 10 * s, l.right.y + 9 * s, 294.41296f * s, 275 * s};
    if (const auto click =
            pack_view(game, in.assets, pack, page.pack_scroll, hovered, std::nullopt)) {
        in.notice.reset();
        const bool held = game.held_item.has_value();
        // The result waits in a local so that the pull is started right after the click; assigning
        // it then replaces the cleared notice.
        auto text = pack_click(game, click->in_pack, click->index);
        pull_if_picked(held, game, click->cell);
        in.notice = std::move(text);
    }
}

std::array<TreasuryRow, 4> treasury_rows(const rules::game::Game& game) {
    // The order is shared by four things: these labels, the values below, the line numbers of the
    // "Hero" section and the icons "res0" to "res3" in treasury. Move one and the others must
    // follow.
    static constexpr std::array<std::string_view, 4> LABELS = {
        "Gold reserve", "Mana reserve", "Income from castles", "Army upkeep"};
    const std::int32_t income = rules::economy::daily_income(game);
    const std::int32_t wages = rules::economy::daily_wages(game);
    // Signs are added by hand: an income of 120 reads "+ 120" and wages of 35 read "- 35", while
    // zero stays a bare "0".
    const std::array<std::string, 4> values = {
        std::to_string(game.gold), std::to_string(game.mana),
        income == 0 ? std::string("0") : "+ " + std::to_string(income),
        wages == 0 ? std::string("0") : "- " + std::to_string(wages)};
    std::array<TreasuryRow, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<std::string> own;
        // Looked up row by row, so one missing Russian line falls back to the translated label
        // without affecting the rest.
        if (russian_texts()) own = chrome::section_line("Hero", i);
        out[i].label = own ? std::move(*own) : std::string(i18n::tr(LABELS[i]));
        out[i].value = values[i];
    }
    return out;
}

void description_box(const HeroFrame& in, const HeroLayout& l,
                     std::optional<std::uint32_t> hovered) {
    const float s = l.s;
    const gfx::Rect box{l.right.x + 312 * s, l.right.y + 30 * s, 310 * s, 164 * s};
    std::optional<std::string> own;
    if (russian_texts()) own = chrome::window_text("Hero", "ItemDescript");
    const std::string title = own ? *own : std::string(i18n::tr("Item description"));
    const float size = face_size(1, s);
    ka_font::with_original_face(ka_font::Face::Caption, [&] {
        const float tw = widgets::measure(title, size).width;
        chrome::shadow_text(title, box.x + box.w / 2 - tw / 2, box.y - 7 * s, size,
                            DESCRIPTION_TITLE);
    });
    // While an item is carried, or when the hint input is off, the box stays empty even over an
    // item. The plain frame is drawn in the other branch alone, as the Boxed style is asked for
    // here.
    if (hovered && !in.game.held_item && input::item_hint_hover())
        item_text::draw(in.game, in.assets, rules::content::ItemId(*hovered), box,
                        item_text::TooltipStyle::Boxed, s);
    else
        chrome::text_box_no_corners(box);
}

void treasury(const rules::game::Game& game, const HeroLayout& l) {
    const float s = l.s;
    const gfx::Vec2 o = l.right;
    const auto frame = chrome::win_scaled("ResFrame", {1024, 1024, 1024}, {0, -15, -22});
    const std::array<TreasuryRow, 4> rows = treasury_rows(game);
    const float size = face_size(1, s);
    const auto picture = [s](const gfx::Texture& t, float x, float y) {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{t.size().x * s, t.size().y * s};
        sharp::draw(t, x, y, gfx::Color{1, 1, 1, 1}, params);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        // Rows are 78 units apart, at 325, 403, 481 and 559. Frame, icon and text are offset from
        // this y: the first frame starts at 297, its icon at 301 and its text at 314.
        const float y = 325 + 78 * static_cast<float>(i);
        // Missing art leaves out just that picture; the label and value are drawn regardless.
        if (frame) picture(*frame, o.x + 7 * s, o.y + (y - 28) * s);
        if (const auto icon = chrome::win("res" + std::to_string(i)))
            picture(*icon, o.x + 16 * s, o.y + (y - 24) * s);
        const gfx::Vec2 p{o.x + 94 * s, o.y + (y - 11) * s};
        ka_font::with_original_face(ka_font::Face::Caption, [&] {
            // p is the top of the text, and 0.8 of the size leads down to the baseline. The value
            // stands 20 units lower and further right.
            chrome::shadow_text(rows[i].label, p.x, p.y + 0.8f * size, size, TREASURY_LABEL);
            chrome::shadow_text(rows[i].value, p.x + 20 * s, p.y + 20 * s + 0.8f * size, size,
                                TREASURY_VALUE);
        });
    }
}

}  // namespace ui::items_view
