// The army window's side panes: the unit sheet with its preview and worn
// presses, the pack with its group row and search, the upgrade tree with
// the promotion, the dismiss panel and the two checkboxes, and the item
// tooltip.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "rules/day/actions.h"
#include "rules/day/battle.h"
#include "rules/day/buildings.h"
#include "rules/economy/noon.h"
#include "rules/economy/town.h"
#include "rules/game/game.h"
#include "rules/game/hero_pack.h"
#include "rules/items/item_texts.h"
#include "rules/items/pack_order.h"
#include "rules/script/labels.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/battle/tree/state.h"
#include "ui/battle/tree/window.h"
#include "ui/battle/view.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/item_text.h"
#include "ui/display/window_layout.h"
#include "ui/draw/sharp.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/input/popup_place.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/army/army_parts.h"
#include "ui/windows/army_text.h"
#include "ui/windows/hero/hero_panes.h"
#include "ui/windows/item_filter.h"
#include "ui/windows/items_view.h"
#include "ui/windows/town/refusals.h"

namespace ui::items_view {

namespace army_panes {

using rules::content::UnitId;
using Stat = ka::data::Stat;

constexpr gfx::Color SHEET_NOT_FIGHTING{1.0f, 0.7f, 0.25f, 1.0f};
constexpr gfx::Color POTIONS_USED{0.45f, 0.7f, 1.0f, 1.0f};
constexpr gfx::Color TITLE{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color DARK{0.0f, 0.0f, 0.0f, 0.6f};
constexpr gfx::Color BOX_OUTLINE{0.85f, 0.85f, 0.85f, 0.8f};
// OPEN_LINE and SHUT_LINE colour the links of the upgrade tree, which are drawn only when the pane
// has no background picture.
constexpr gfx::Color OPEN_LINE{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color SHUT_LINE{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color GREEN{0.35f, 1.0f, 0.35f, 1.0f};
constexpr gfx::Color GREEN_SOFT{0.35f, 1.0f, 0.35f, 0.6f};
constexpr gfx::Color PANEL{0.25f, 0.04f, 0.02f, 0.55f};

// Grows the box by the same amount on each side and keeps its centre: a 40 by 40 box widened by 2
// becomes 44 by 44.
gfx::Rect widened(gfx::Rect r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

gfx::Vec2 middle_of(gfx::Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The pull rule: an item just picked up from `cell` is pulled from it.
void pull_from(bool held_before, const rules::game::Game& game, gfx::Rect cell) {
    // A swap does not count as a pull: the hand was already full, so the pull state stays as it
    // was. Callers must read held_before ahead of the press, since the press changes held_item.
    if (!held_before && game.held_item) item_pull::state() = item_pull::State{cell, 0};
}

// An id the content does not know makes no sound.
void pack_item_sound(const rules::game::Game& game, rules::content::ItemId id) {
    if (const ka::data::ArtefactDef* def = game.content->try_item(id))
        audio::cue(audio::Cue::Kind::Item, static_cast<std::uint8_t>(def->artefact_type));
}

// A tree box: backing, portrait (locked when closed) and outline.
void portrait_box(const assets::Assets& assets, std::uint32_t kind, gfx::Rect box, bool locked) {
    // The backing goes down first and reaches 2 units past the box on each side, so it stays
    // visible as a dark rim round the portrait.
    paint::fill(widened(box, 2), DARK);
    if (locked)
        assets.draw_portrait_locked(kind, false, box);
    else
        assets.draw_portrait(kind, false, box);
    paint::outline(box, 1, BOX_OUTLINE);
}

// Opacity runs from 0 to 255. Zero or less draws nothing and anything higher is capped, so 128
// gives about 0.5 in all four channels and 400 gives 1.
void additive_glow(gfx::Rect box, std::int32_t opacity) {
    if (opacity <= 0) return;
    const float a = static_cast<float>(std::min(opacity, 255)) / 255.0f;
    chrome::additive([&] { paint::fill(box, {a, a, a, a}); });
}

// The bottom edge of the checkbox rows for the text-size growth t′.
float checkbox_bottom(const ArmyLayout& l) {
    // Maps v through bands tested from the highest down, so their order matters. The lines for y
    // meet at 28, 300 and 326, but b steps from about 75.6 to 83.9 inside 300 to 326. With t2 = 0,
    // v is 150, y is 122 * 0.9950367 + 28 = 149.39 and b is 75.62, so the edge lies 225.02 units,
    // plus the stack, below the window's top before scaling by k. Below 28, v is used as it is
    // with b = 76.
    const float v = 150 - l.t2;
    float y = v;
    float b = 76;
    if (v >= 326) {
        y = (v - 326) * 0.9950367f + 327.35f;
        b = 75.62279f;
    } else if (v >= 300) {
        y = (v - 300) * 1.1038462f + 298.65f;
        b = 83.89231f;
    } else if (v >= 28) {
        y = (v - 28) * 0.9950367f + 28;
        b = 75.62279f;
    }
    return l.window.y + (y + l.stack + b) * l.k;
}

// Counts the filled item slots, the unit's personal items included.
std::size_t worn_count(const rules::units::Unit& u) {
    return static_cast<std::size_t>(
        std::count_if(u.items.begin(), u.items.end(), [](const auto& c) { return c.has_value(); }));
}

}  // namespace army_panes

using namespace army_panes;

// Index 0 is the hero and counts as no selection here, as does an index past the end of the squad.
// A caller that gets a value can therefore index the squad with it and knows it is not the hero.
std::optional<std::size_t> selected_unit(const rules::game::Game& game, const screens::Army& page) {
    if (page.selected_unit && *page.selected_unit != 0 && *page.selected_unit < game.squad.size())
        return page.selected_unit;
    return std::nullopt;
}

// The shown unit: the picked one, else the one a promotion left, else the hero.
std::size_t shown_index(const rules::game::Game& game, const screens::Army& page) {
    if (page.picked_unit) return *page.picked_unit;
    // The slot keeps its value between frames while the squad can shrink, so it is compared with
    // the squad's size before use.
    if (const auto unit = PANEL_UNIT.slot(); unit && *unit < game.squad.size()) return *unit;
    return 0;
}

// Expects index, unit, name and preview to be set already, as shown_sheet does. A preview
// describes a kind rather than a squad member, so everything that depends on the squad member is
// left out or worked out from the kind.
static void fill_army_sheet(ShownSheet& s, const rules::game::Game& game) {
    const rules::content::Content& content = *game.content;
    const rules::units::Unit& u = s.unit;
    s.stats = u.stats(content);
    std::int32_t defence = 0;
    // The hero's buildings add to both defence stats of a real unit. This must come before
    // of_unit, which builds the sheet from these stats. A preview gets no bonus, and its
    // building_defence stays 0.
    if (!s.preview) {
        defence = rules::game::hero_building_defence(game);
        s.stats[Stat::DefenceBlow] += defence;
        s.stats[Stat::DefenceShot] += defence;
    }
    s.sheet = unit_sheet::of_unit(u, content, s.name, s.stats);
    if (s.preview) {
        s.sheet.worn = {};
        const ka::data::UnitDef& def = content.unit(u.def);
        const bool hero_kind = rules::content::HeroClass::of_unit(u.def).has_value();
        const bool undead = def.nature == ka::data::Nature::Undead;
        // Hero kinds and the undead show no wage in a preview. For the others the 64-bit wage is
        // clamped to 0..INT32_MAX before the cast, so a huge value shows as the maximum instead of
        // wrapping.
        s.sheet.wage = hero_kind || undead ? 0
                                           : static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                                 content.wage(u.def), 0, INT32_MAX));
    } else {
        s.sheet.wage = rules::economy::wage(game, s.index);
        s.sheet.lines = potion_status(content, u.potions);
        // The line is never added for the hero at index 0, even with battle_disabled set. It must
        // follow the assignment of the potion lines, which would otherwise overwrite it.
        if (s.index != 0 && u.battle_disabled)
            s.sheet.lines.emplace_back(std::string(i18n::tr("Not fighting")), SHEET_NOT_FIGHTING);
        if (content.rules().two_potions)
            s.sheet.lines.emplace_back(i18n::fill(i18n::tr("Potions before next battle: {used}/2"),
                                                  {{"used", std::to_string(u.potions_drunk)}}),
                                       POTIONS_USED);
    }
    s.sheet.building_defence = defence;
    s.sheet.named = !s.preview && u.named != 0;
    s.sheet.second_row = u.slot.row == rules::formation::Row::Back;
    s.sheet.unpaid = !s.preview && u.unpaid;
    // Only the real unit at index 0 gets a hero class; a preview of a hero kind does not.
    s.sheet.hero_class =
        s.index == 0 && !s.preview ? rules::content::HeroClass::of_unit(u.def) : std::nullopt;
}

// Shows either the real unit or a preview of the kind last left in PANEL_TYPE by upgrade_pane. The
// preview also needs a selected unit other than the hero and a kind the content knows; if any of
// these fails, the real unit is shown.
void shown_sheet(ShownSheet& s, const rules::game::Game& game, const screens::Army& page) {
    const rules::content::Content& content = *game.content;
    s.index = shown_index(game, page);
    const rules::units::Unit& real = game.squad.at(s.index);
    const auto kind = PANEL_TYPE.slot();
    s.preview = false;
    if (kind && selected_unit(game, page) && content.try_unit(*kind)) {
        s.preview = true;
        // The preview is a fresh unit of the hovered kind in the real unit's row and column, so
        // the sheet's second-row mark stays right. It is healed to full, so the real unit's wounds
        // do not show on it.
        s.unit = rules::units::Unit::make(content, *kind, real.slot.row, real.slot.col);
        s.unit.heal_full(content);
        s.name = content.unit(*kind).name;
    } else {
        s.unit = real;
        s.name = rules::script::squad_label(game, s.index);
    }
    fill_army_sheet(s, game);
}

void sheet_pane(Pane& p) {
    rules::game::Game& game = p.in.game;
    const rules::content::Content& content = *game.content;
    ShownSheet s;
    shown_sheet(s, game, p.page);
    // This remains the squad's own unit even when s.unit is a preview. It must be alive for its
    // personal items to count as its own in the check below.
    const rules::units::Unit& real = game.squad.at(s.index);

    const auto hit = ka_font::with_native_metrics([&] {
        return draw_sheet(p.in.assets, content, s.sheet, !s.preview, p.notes.hovered_item,
                          {p.l.window.x, p.l.window.y});
    });

    // The shown unit's own items cannot be taken off while it lives.
    if (p.notes.hovered_item && !s.preview && real.hp > 0)
        for (std::size_t c = 0; c < std::min<std::size_t>(real.personal, 6); ++c)
            if (real.items[c] && real.items[c]->value == *p.notes.hovered_item)
                p.notes.own_item = true;

    // Clicks on a preview do nothing, because the sheet then shows a unit that is not in the
    // squad. The hand is read before worn_press so that pull_from can tell a pick-up from a swap
    // or a put-down.
    if (hit && !s.preview) {
        const bool held = game.held_item.has_value();
        p.in.notice = worn_press(game, s.index, hit->index);
        pull_from(held, game, hit->rect);
    }
}

// Group, order and search text live in slots that outlast the frame. Each frame rebuilds the list
// of matching pack cells from them, and the drawing, the click and the Enter key all work from
// that list.
void pack_pane(Pane& p) {
    rules::game::Game& game = p.in.game;
    const rules::content::Content& content = *game.content;

    // The group row; a right click in it steps the order.
    const std::array<gfx::Rect, 9> cells = item_filter::row_cells(p.l.group_row);
    const rules::pack_order::ItemGroup before = GROUP.slot();
    const std::uint8_t sort_before = SORT.slot();
    // The first eight cells choose a group; the ninth is kept for the search button.
    rules::pack_order::ItemGroup group = item_filter::group_row(
        content, p.in.assets, std::span<const gfx::Rect>(cells.data(), 8), before);
    std::uint8_t sort = sort_before;
    // The order steps through 0, 1, 2, 3, 4 and back to 0.
    if (widgets::right_clicked() && widgets::pointer_in_rect(p.l.group_row))
        sort = static_cast<std::uint8_t>((sort + 1) % 5);
    // A new group or order gives a different list, so the old scroll position would point at
    // unrelated items; the view goes back to the top.
    if (group.value != before.value || sort != sort_before) {
        GROUP.slot() = group;
        SORT.slot() = sort;
        p.in.pack_scroll = 0;
    }

    // The search over the pack in view order.
    std::string text = FILTER.slot();
    const auto order = rules::pack_order::pack_view_order(game.pack.cells, content, group, sort);
    // A text of blanks only counts as no search, so every item in the group matches.
    const bool blank = base::unicode::trim(text).empty();
    // Holds indices of pack cells in view order, not positions in the view. If the view runs
    // through cells 7, 2, 4 and only 2 and 4 match, this is {2, 4}, and Enter takes cell 2.
    std::vector<std::size_t> listed;
    for (const auto& [index, item] : order)
        if (blank || rules::items::filter_match(text, content, item, rules::items::bonus_name))
            listed.push_back(index);
    const std::array<input::KeyCode, 2> hotkeys{
        static_cast<input::KeyCode>(keymap::key(keymap::Action::HeroArmy)),
        static_cast<input::KeyCode>(keymap::key(keymap::Action::Music))};
    // The counts come from the text as it stood before this call. An edit made in the button is
    // stored in FILTER afterwards and narrows the list from the next frame on.
    const item_filter::Keys keys = item_filter::search_button(PACK_FILTER, text, cells[8], hotkeys,
                                                              listed.size(), order.size(), sort);
    p.notes.search_keys = keys.engaged;
    FILTER.slot() = text;

    // The pack.
    const bool narrowed = !blank || group.value != 0 || sort != 0;
    // No value means the whole pack is shown, while an empty span means nothing matched. The span
    // points into listed, which must not change until pack_view has returned.
    const std::optional<std::span<const std::size_t>> shown =
        narrowed ? std::optional<std::span<const std::size_t>>(listed) : std::nullopt;
    if (const auto click =
            pack_view(game, p.in.assets, p.l.pack, p.in.pack_scroll, p.notes.hovered_item, shown)) {
        p.in.notice.reset();
        // Read before pack_click, which may fill or empty the hand; pull_from needs the state from
        // before.
        const bool held = game.held_item.has_value();
        auto result = pack_click(game, click->in_pack, click->index);
        pull_from(held, game, click->cell);
        p.in.notice = std::move(result);
    }

    // Enter picks up the first listed item.
    if (keys.submitted && !listed.empty() && !game.held_item) {
        // The press can end in a pick-up, a put-down or a swap, each with the sound of the item
        // involved; for a swap that is the item taken. Other outcomes are silent.
        const auto outcome =
            rules::items::press_pack(game, static_cast<std::uint32_t>(listed.front()));
        if (const auto* o = std::get_if<rules::items::PickedUp>(&outcome))
            pack_item_sound(game, o->item);
        if (const auto* o = std::get_if<rules::items::PutDown>(&outcome))
            pack_item_sound(game, o->item);
        if (const auto* o = std::get_if<rules::items::Swapped>(&outcome))
            pack_item_sound(game, o->taken);
    }
}

// Drives the promotion that a click in upgrade_pane began: WAITING until shortly before the end,
// then PROMOTED until the time is up, then back to IDLE with the page set to the promoted unit. It
// must be called on every frame while one runs, with the same clock that gave start_ms.
void promotion_step(ArmyFrame& in, screens::Army& page, std::int64_t now) {
    rules::game::Game& game = in.game;
    Promotion& pr = PROMO.slot();
    if (pr.stage == Promotion::IDLE) return;
    // While waiting, the unit must still be of the old kind, and afterwards of the new one. If the
    // squad has shifted or the unit has changed, the index may mean another unit, so the promotion
    // is dropped. This also ends a refused one: its stage moves to PROMOTED while the unit keeps
    // its old kind, so the next call clears it.
    const bool ours =
        pr.unit < game.squad.size() &&
        game.squad[pr.unit].def == (pr.stage == Promotion::WAITING ? pr.from_kind : pr.to_kind);
    if (!ours) {
        pr = Promotion{};
        return;
    }
    const std::int64_t t = now - pr.start_ms;
    // The rules are applied in the last 100 ms: with a duration of 1000, t = 900 still waits and t
    // = 901 promotes. After a long frame t may already be past the end, and then the promotion and
    // the finish below both happen in this call. The stage changes even on refusal, so promote is
    // tried only once.
    if (pr.stage == Promotion::WAITING && t > pr.duration_ms - 100) {
        if (rules::game::promote(game, pr.unit, pr.to_kind))
            in.notice.reset();
        else
            in.notice = std::string(i18n::tr("Not possible."));
        pr.stage = Promotion::PROMOTED;
    }
    if (t < pr.duration_ms) {
        // Set again on each call until the time is up, to hold the widgets back while the effect
        // plays.
        widgets::BLOCKED.slot() = true;
        return;
    }
    // The pick must go, because shown_index prefers it to PANEL_UNIT. Clearing PANEL_TYPE ends the
    // preview, so the sheet shows the promoted unit itself.
    page.picked_unit.reset();
    page.selected_unit = pr.unit;
    PANEL_TYPE.slot().reset();
    PANEL_UNIT.slot() = pr.unit;
    // Must come last: pr refers to the slot itself, and the lines above still read pr.unit.
    pr = Promotion{};
}

void upgrade_pane(Pane& p, std::size_t u) {
    rules::game::Game& game = p.in.game;
    const rules::content::Content& content = *game.content;
    const assets::Assets& assets = p.in.assets;
    const rules::units::Unit& unit = game.squad[u];
    const float k = p.l.k;
    const gfx::Rect& w = p.l.window;

    // 1. The title.
    ka_font::with_face(ka_font::Face::Caption, [&] {
        const std::string title = army_text("UpgradeTree", "Upgrade tree");
        const float size = ka_font::native_size(ka_font::Face::Caption, 15 * k);
        // Measured at the size it is drawn with, because title_x is the title's centre and half
        // the width is taken off.
        const float tw = widgets::measure(title, size).width;
        // The older game's text top is the bitmap face's baseline here.
        const float top = w.y + (40 + p.l.stack) * k + 0.36f * std::round(13 * k);
        chrome::shadow_text(title, w.x + p.l.title_x * k - tw / 2, top, size, TITLE);
    });

    // 2. The pane.
    const gfx::Rect P = p.l.tree_pane;
    // The picture is optional. Without it the links between the unit and its options are drawn as
    // plain lines in step 4.
    const std::optional<gfx::Texture> picture = chrome::win("UpgradeTree");
    if (picture) {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{P.w, P.h};
        sharp::draw(*picture, P.x, P.y, gfx::Color{1, 1, 1, 1}, params);
    }
    paint::outline(widened(P, 2 * k), 2 * k, {0, 0, 0, 0.7f});
    paint::outline(widened(P, k), k, {0.78f, 0.8f, 0.82f, 0.9f});

    // 3. The boxes.
    const float s = std::min(0.28f * P.w, 0.36f * P.h);
    const gfx::Rect own{P.x + (P.w - s) / 2, P.y + 0.95f * P.h - s, s, s};
    static constexpr std::array<float, 3> CENTRES{0.17f, 0.5f, 0.83f};
    const auto option_box = [&](std::uint8_t column) {
        return gfx::Rect{P.x + CENTRES[std::min<std::uint8_t>(column, 2)] * P.w - s / 2,
                         P.y + 0.04f * P.h, s, s};
    };
    const std::vector<rules::units::UpgradeStep> options = unit.upgrade_tree(content, false);
    // The portraits are locked all together, and only when no option is open. A single closed
    // option is told apart by its missing glow frame.
    const bool any_open =
        std::any_of(options.begin(), options.end(), [](const auto& o) { return o.open; });
    const Promotion& pr = PROMO.slot();
    // A promotion of another unit does not animate this tree.
    const bool running = pr.stage != Promotion::IDLE && pr.unit == u;
    const PromoLook look = running ? promo_look(p.now - pr.start_ms, pr.duration_ms) : PromoLook{};
    std::optional<UnitId> hovered;

    // 4. The options.
    for (std::size_t i = 0; i < options.size(); ++i) {
        const rules::units::UpgradeStep& o = options[i];
        const std::uint8_t column = option_column(content, unit.def, o.target, i);
        const gfx::Rect box = option_box(column);
        if (!picture)
            paint::line(own.x + s / 2, own.y + s / 2, box.x + s / 2, box.y + s / 2, 3,
                        o.open ? OPEN_LINE : SHUT_LINE);
        portrait_box(assets, o.target.value, box, !any_open);
        const bool over = widgets::mouse_in(box);
        if (o.open) chrome::glow_frame(box, over ? GREEN : GREEN_SOFT, false);
        // The chosen column takes the stronger of glow and flash, the others the flash alone.
        // pr.option holds a column, not an index into options, so it is compared with column.
        if (running) {
            if (column == std::min<std::uint8_t>(pr.option, 2))
                additive_glow(box, std::max(look.glow, look.flash));
            else
                additive_glow(box, look.flash);
        }
        if (over) hovered = o.target;
        // A click only records the promotion; promotion_step carries it out later. Both kinds are
        // stored so that it can check the unit is still the same. As running was worked out before
        // the loop, the effects begin on the next frame.
        if (o.open && !running && over && widgets::clicked()) {
            audio::cue(audio::Cue::Kind::UnitUpgrade);
            PROMO.slot() = Promotion{u,
                                     column,
                                     p.now,
                                     promotion_duration(content, unit.def, o.target),
                                     unit.def,
                                     o.target,
                                     Promotion::WAITING};
        }
    }

    // 5. The unit's own box.
    portrait_box(assets, unit.def.value, own, !any_open);
    // Health below zero is drawn as zero.
    chrome::wounds(own, std::max(unit.hp, 0), unit.max_hp(content));
    if (unit.hp < 1) chrome::death_veil(own);
    if (widgets::mouse_in(own)) hovered = unit.def;
    if (running) additive_glow(own, look.flash);

    // 6. The promotion's effect, lifted from the option to the unit.
    const ka::data::BattleEffect& effect = content.globals().effects[6];
    // An effect with a blank name is not drawn.
    if (running && !base::unicode::trim(effect.name).empty()) {
        const gfx::Vec2 a = middle_of(option_box(pr.option));
        const gfx::Vec2 b = middle_of(own);
        // A straight path between the two centres: lift 0 is the option and 1 the unit. In the 300
        // by 200 pane the middle column's centre is 44 from the top and the unit's 154, so a lift
        // of 0.5 puts the effect at 99.
        const gfx::Vec2 c{a.x + (b.x - a.x) * look.lift, a.y + (b.y - a.y) * look.lift};
        const float side = s * 92.0f / 94.0f;
        battle_view::draw_effect_frame(content.globals().effects, 6,
                                       {c.x - side / 2, c.y - side / 2, side, side},
                                       static_cast<std::size_t>(look.frame));
    }

    // 7. The preview and the upgrade line.
    PANEL_TYPE.slot() = hovered;
    if (hovered && i18n::lang() == i18n::Lang::Ru) {
        const std::size_t n = options.empty() ? 6 : (unit.level < 2 ? 4 : 5);
        p.notes.upgrade_line = army_line(n, rules::script::squad_label(game, u));
    }

    // 8. The whole tree.
    if (evo_tree::pane_button(P)) evo_tree::open(content, u, unit.def.value, 0);
}

// Dismissing takes two presses: the first stores the unit's index in CONFIRM, the second starts
// the card effect. The squad itself is changed in dismiss_now, not here.
void dismiss_pane(Pane& p, std::size_t u) {
    rules::game::Game& game = p.in.game;
    const rules::content::Content& content = *game.content;
    const rules::units::Unit& unit = game.squad[u];
    const float k = p.l.k;
    const bool dead = unit.hp < 1;

    // The panel with the portrait.
    const gfx::Rect Q = p.l.dismiss_panel;
    paint::fill(Q, PANEL);
    chrome::silver_frame(Q, 1);
    const float q = 53.692276f * k;
    const gfx::Rect face{Q.x + 4 * k, Q.y + 4 * k, q, q};
    p.in.assets.draw_portrait(unit.def.value, false, face);
    chrome::wounds(face, std::max(unit.hp, 0), unit.max_hp(content));
    if (dead) chrome::death_veil(face);

    // Dismiss or Bury, then Confirm and Cancel.
    const float bx = Q.x + 16 * k + q;
    const float by = Q.y + 14 * k;
    // Leaves 8 * k free to the right of the buttons: 16 * k + q in front of them and 8 * k behind
    // make up the 24 * k + q taken off.
    const float bw = Q.w - q - 24 * k;
    const float bh = Q.h - 28 * k;
    // Compared with this unit's index, so a request made for one unit does not show the confirm
    // buttons for another.
    if (CONFIRM.slot() == u) {
        // Two equal halves with a gap of 6 * k: for bw = 106 and k = 1, each is 50 wide and Cancel
        // starts at 56.
        const float c = (bw - 6 * k) * 0.5f;
        if (widgets::red_button(bx, by, c, bh, i18n::tr("Confirm"), true)) {
            CONFIRM.slot().reset();
            audio::cue(audio::Cue::Kind::CardMove);
            // The kind and slot are stored with the index so that dismiss_now can tell whether the
            // index still means the same unit.
            CARD_FX.slot() = CardFx{2, u, p.now, 350, CardFx::DISMISS, unit.def, unit.slot};
        }
        if (widgets::red_button(bx + c + 6 * k, by, c, bh, i18n::tr("Cancel"), true))
            CONFIRM.slot().reset();
    } else {
        const std::string label =
            dead ? army_text("Bury", "Bury") : army_text("Dismiss", "Dismiss");
        if (widgets::red_button(bx, by, bw, bh, label, true)) {
            CONFIRM.slot() = u;
            // The warning comes with the first press, while the items can still be taken off. With
            // nothing worn, the notice is left alone.
            if (const std::size_t n = worn_count(unit); n > 0)
                p.in.notice = i18n::fill(
                    i18n::tr("{name} wears {n} item(s): they will be lost "
                             "with it. Take them off first to keep them."),
                    {{"name", std::string(unit.name(content))}, {"n", std::to_string(n)}});
        }
    }

    // The checkbox rows, up from the bottom edge.
    const bool ready = unit.promotion_ready(content, false);
    const float dp = display::DP.load();
    // With dp at 0 the rows follow the window scale but never go below 18: k = 1 gives 18 and k =
    // 2 gives 25.6. With dp set, the 48 * dp minimum outweighs the text height: dp = 2 gives a row
    // of 96 and a text size of 25.
    float h = std::max(18.0f, 0.8f * 16 * k);
    float size = 16 * k;
    if (dp > 0) {
        h = std::max({18.0f, 0.8f * 12.5f * dp, 48 * dp});
        size = 12.5f * dp;
    }
    const float x0 = p.l.window.x + p.l.check_left * k;
    const float B = checkbox_bottom(p.l);
    float E = B;
    std::optional<gfx::Rect> remind;
    // The reminder row takes the bottom place and pushes the other one up. With dp = 0, k = 1 and
    // h = 18 it starts at B - 18, E becomes B - 22 and the upper row starts at B - 40. When no
    // promotion is ready, E stays at B and the upper row moves down into its place.
    if (ready) {
        remind = gfx::Rect{x0, B - h, 248 * k, h};
        E = B - h - (dp > 0 ? 0.0f : 4 * k);
    }
    // A dead unit has no battle row, though it can still have the reminder.
    if (!dead) {
        const gfx::Rect row{x0, E - h, 248 * k, h};
        if (const auto v = widgets::checkbox_row_centred(
                row, size, i18n::tr("Exclude from battles"), unit.battle_disabled)) {
            rules::game::set_unit_battle_disabled(game, u, *v);
            p.page.picked_unit.reset();
            p.page.selected_unit.reset();
        }
    }
    if (remind) {
        if (const auto v = widgets::checkbox_row_centred(*remind, size, i18n::tr("Don't remind"),
                                                         game.squad[u].sign_off))
            game.squad[u].sign_off = *v;
    }
}

// Removes the unit that the confirmed card effect was started for. A failure is put into the
// notice, and both outcomes clear the page's selection, whose indices may no longer fit the squad.
void dismiss_now(ArmyFrame& in, screens::Army& page, const CardFx& fx) {
    rules::game::Game& game = in.game;
    // The unit asked for only: the squad may have changed since the click.
    if (fx.unit >= game.squad.size()) return;
    const rules::units::Unit& unit = game.squad[fx.unit];
    // Another unit may have moved to this index, so kind and slot must both match what was stored
    // at the click; otherwise nothing is removed and nothing is reported.
    if (!(unit.def == fx.kind) || !(unit.slot == fx.slot)) return;
    // Name and death are read before the dismissal, because unit refers into the squad and must
    // not be used once its entry is gone.
    const std::string name(unit.name(*game.content));
    const bool dead = unit.hp < 1;
    const auto result = rules::town::dismiss(game, fx.unit);
    if (result) {
        in.notice = i18n::fill(
            dead ? i18n::tr("{name} is laid to rest.") : i18n::tr("{name} leaves your army."),
            {{"name", name}});
    } else {
        in.notice = building_view::service_error(result.error());
    }
    page.picked_unit.reset();
    page.selected_unit.reset();
}

void item_tooltip(const Pane& p) {
    const rules::game::Game& game = p.in.game;
    // No tooltip while an item is in the hand, even if the pointer rests on another one.
    if (!p.notes.hovered_item || game.held_item || !input::item_hint_hover()) return;
    const rules::content::ItemId item(*p.notes.hovered_item);
    if (!game.content->try_item(item)) return;
    const float k = p.l.k;
    const gfx::Vec2 size = item_text::tooltip_size(game, item, k);
    const gfx::Vec2 at = widgets::pointer();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    // The tooltip goes to the right of the pointer and flips to the left if it would cross the
    // screen's edge. On an 800 wide screen with k = 1, a 300 wide tooltip at pointer 600 would end
    // at 921, so it starts at 279 instead. The clamps keep 6 units free at the sides; if it is too
    // wide for both, the left margin wins and the right side runs over.
    float x = at.x + 21 * k;
    if (x + size.x > sw) x = at.x - 21 * k - size.x;
    x = std::max(x, 6.0f);
    x = std::min(x, std::max(sw - size.x - 6, 6.0f));
    // Near the bottom it slides up instead of flipping: with a height of 600, a 200 high tooltip
    // at pointer 500 starts at 396, not 537. The top margin of 4 wins if it does not fit.
    float y = std::min(at.y + 37 * k, sh - size.y - 4);
    y = std::max(y, 4.0f);
    const gfx::Rect r = popup::placed({x, y, size.x, size.y}, at, size.x, size.y);
    // The shadow must be drawn before the tooltip, which then covers all but its offset edges.
    paint::fill({r.x + 6 * k, r.y + 6 * k, r.w, r.h}, {0, 0, 0, 0.45f});
    item_text::draw(game, p.in.assets, item, r, item_text::TooltipStyle::Floating, k);
}

}  // namespace ui::items_view
