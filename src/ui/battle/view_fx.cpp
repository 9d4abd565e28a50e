// What the battle board shows over its cards: the running action's missile,
// strike and echo, the experience awards after a victory, the side sheet of
// one fighter and the click hint; the battle effect frames and the window's
// title.
#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ka/stored.h"
#include "rules/battle/battle.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/battle/badges/badges.h"
#include "ui/battle/layout.h"
#include "ui/battle/sheet/band.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/battle/view.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp.h"
#include "ui/input/popup_place.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::battle_view {

using rules::battle::ActKind;
using rules::battle::Team;

namespace {

// The hint box's paper, edge and first line. The second line is written in HINT_GOOD for healing
// and blessing and in HINT_BAD for the other acts.
constexpr gfx::Color HINT_FILL{0.93f, 0.89f, 0.72f, 0.95f};
constexpr gfx::Color HINT_EDGE{0.2f, 0.15f, 0.1f, 1.0f};
constexpr gfx::Color HINT_INK{0.08f, 0.05f, 0.02f, 1.0f};
constexpr gfx::Color HINT_GOOD{0.05f, 0.25f, 0.75f, 1.0f};
constexpr gfx::Color HINT_BAD{0.75f, 0.05f, 0.02f, 1.0f};
constexpr gfx::Color XP_BLUE{0.21568628f, 0.7058824f, 1.0f, 1.0f};

// The name becomes part of a path under Graphics/Battle, so separators, a colon and the dot names
// are turned down to keep it a single file name. The explicit length 4 makes the NUL character one
// of the searched ones; without it the literal would end before the NUL.
bool plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// Only a gain needs its sign added: 3 gives "+3", -2 already brings its minus, and 0 stays "0".
std::string signed_value(std::int32_t v) {
    return v > 0 ? "+" + std::to_string(v) : std::to_string(v);
}

// The height is the card's width too, so this is a square starting at the cell's corner. Effects,
// flashes and experience texts are placed against it. `off` shifts it by the caller's offset.
gfx::Rect square_of(const Layout& layout, const Battle& battle, const Fighter& f, gfx::Vec2 off) {
    const gfx::Vec2 at = layout.cell(battle.formation, f.team, f.row, f.col);
    return {at.x + off.x, at.y + off.y, layout.card_w, layout.card_w};
}

// Frames of Graphics/Battle/<name>.ugs tinted by the effect.
std::optional<std::vector<gfx::Texture>> tinted_frames(const ka::data::BattleEffect& effect) {
    // The root is copied out in its own scope, so the borrow of CHROME has ended before the file
    // is looked up and decoded.
    chrome::Path root;
    {
        auto c = chrome::CHROME.slot().borrow();
        if (!c->has_value()) return std::nullopt;
        root = (*c)->root;
    }
    auto found = ka::stored::find_file(root, fmt::format("Graphics/Battle/{}.ugs", effect.name));
    if (!found) return std::nullopt;
    auto frames = chrome::detail::preloader().decode_file(found->path);
    if (!frames) return std::nullopt;
    std::vector<gfx::Texture> out;
    // The set is all or nothing: one frame that can't be tinted or made into a texture drops the
    // whole effect. A partial list would shift the frame numbers that callers pick by progress.
    for (ka::gfx::Image& frame : *frames) {
        if (!ka::data::tint_picture(frame.rgba, frame.width, frame.height, effect)) {
            return std::nullopt;
        }
        auto tex = chrome::texture_of(frame);
        if (!tex) return std::nullopt;
        out.push_back(std::move(*tex));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

// The cache key holds the tint numbers as well as the name, because two effects may share one
// picture file and differ in colour. A name "x" with deltas 1, 2, 3, 4, 5 gives
// "battle-effect:x:1,2,3,4:5". A value that changes the tinted pixels must be part of this key, or
// one effect would get another's frames.
std::string effect_key(const ka::data::BattleEffect& effect) {
    return fmt::format("battle-effect:{}:{},{},{},{}:{}", effect.name, effect.deltas[0],
                       effect.deltas[1], effect.deltas[2], effect.deltas[3], effect.deltas[4]);
}

// Turns progress from 0 to 1 into a frame number at 24 steps for the whole effect: 0.5 gives frame
// 12, and 1 gives 24, which draw_effect_frame holds at the last frame the file has.
bool draw_effect(const std::array<ka::data::BattleEffect, 7>& effects, std::uint8_t number,
                 gfx::Rect square, float p) {
    // NaN passes through clamp unchanged, and casting it to an integer is undefined, so it counts
    // as the start of the effect.
    const float q = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
    return draw_effect_frame(effects, number, square,
                             static_cast<std::size_t>(std::floor(q * 24.0f)));
}

// Returns whether a picture was really drawn; draw_action weakens or leaves out its colour flash
// when it was. A number past the seven effects, a blank or unfit name and a file that gives no
// frames all end in false.
bool draw_effect_frame(const std::array<ka::data::BattleEffect, 7>& effects, std::uint8_t number,
                       gfx::Rect square, std::size_t frame) {
    if (number > 6) return false;
    const ka::data::BattleEffect& effect = effects[number];
    if (base::unicode::trim(effect.name).empty() || !plain_name(effect.name)) return false;
    const auto frames =
        chrome::cached_frames(effect_key(effect), [&] { return tinted_frames(effect); });
    if (!frames || frames->empty()) return false;
    const std::size_t n = frames->size();
    // A frame past the end shows the last one, so a short file freezes on its final picture
    // instead of reading outside the list.
    const std::size_t i = std::min(n - 1, frame);
    // Sizes here are given for a square 92 wide. At that width the picture is 220 on a side and
    // reaches 64 past the square both left and right; at 46 wide it is 110.
    const float c = square.w / 92.0f;
    const float side = 220.0f * c;
    const float cx = square.x + square.w / 2.0f;
    // The fifth delta moves the picture down by that many units of the 92 wide square, or up when
    // it is negative.
    const float cy = square.y + square.h / 2.0f + static_cast<float>(effect.deltas[4]) * c;
    chrome::premultiplied([&] {
        paint::image((*frames)[i], {cx - side / 2.0f, cy - side / 2.0f, side, side}, gfx::WHITE);
    });
    frame_probe::mark_effect();
    return true;
}

// Finds the enemy's name in steps: an army's shown name, its plain name when that is blank, or the
// garrison's location name. No foe, an index outside the world's lists or a blank name all end in
// the translated "the enemy", so the title has no hole in it.
std::string battle_title(const rules::game::Game& game) {
    std::string enemy;
    if (game.foe) {
        if (const auto* army = std::get_if<rules::game::Army>(&*game.foe)) {
            if (army->army < game.world.armies.size()) {
                const auto& a = game.world.armies[army->army];
                enemy = std::string(a.shown_name());
                if (base::unicode::trim(enemy).empty()) enemy = a.name;
            }
        } else {
            const std::uint64_t at = std::get<rules::game::Garrison>(*game.foe).location;
            if (at < game.world.locations.size()) enemy = game.world.locations[at].name;
        }
    }
    enemy = std::string(base::unicode::trim(enemy));
    if (enemy.empty()) enemy = i18n::tr("the enemy");
    const std::string hero = rules::game::hero_name(game);
    // In Russian the title comes from the window texts when they have one, with marks to be
    // replaced by the names. Without such a text, and in the other languages, the translated
    // sentence below is used.
    if (i18n::lang() == i18n::Lang::Ru) {
        if (auto own = chrome::window_text("Battle", "Title")) {
            std::string t = *own;
            const auto replace = [&](std::string_view mark, const std::string& with) {
                // The search goes on behind the inserted text. Starting again at `at` would loop
                // forever on a name that itself contains the mark.
                for (std::size_t at = t.find(mark); at != std::string::npos;
                     at = t.find(mark, at + with.size())) {
                    t.replace(at, mark.size(), with);
                }
            };
            replace("#HERONAME", hero);
            replace("#ARMYNAME", enemy);
            return t;
        }
    }
    return i18n::fill(i18n::tr("Battle: the army of hero {hero} against {enemy}!"),
                      {{"hero", hero}, {"enemy", enemy}});
}

// Draws one moment of the running action from its elapsed time. With an approach of 0.4 and a
// strike of 0.3, the missile flies until 0.4, the strike shows from 0.4 to 0.7, and with echo 0
// the missile flies back until 1.1. The echo strike fills the last strike length before end().
// Each window includes its start and excludes its end, so neighbouring stages don't overlap on a
// frame.
void BattleView::draw_action(const Layout& layout, gfx::Vec2 off) {
    // `fx` may be empty or hold another kind of effect. Both fighter numbers are checked before
    // they are used as indices below.
    const ActionFx* a = fx ? std::get_if<ActionFx>(&*fx) : nullptr;
    if (!a || a->actor >= battle.fighters.size() || a->step.target >= battle.fighters.size()) {
        return;
    }
    const float k = layout.k;
    const gfx::Rect from = square_of(layout, battle, fighter(a->actor), off);
    const gfx::Rect to = square_of(layout, battle, fighter(a->step.target), off);
    const std::uint8_t kind = a->kind();
    const float t = a->elapsed;
    const float ap = a->approach;
    const float st = a->strike;
    const float c = layout.card_w / 92.0f;
    // The missile.
    const auto missile = [&](gfx::Rect start, gfx::Rect end, float phase) {
        // With no approach time the missile counts as arrived, which also avoids dividing by zero.
        const float p = ap > 0 ? std::clamp(phase / ap, 0.0f, 1.0f) : 1.0f;
        // The picture follows the act's kind, and for kind 2 also the actor's side: army-2 for the
        // player's team, army-3 for the other. The return flight uses the same picture, since it
        // is chosen by the actor and not by the starting square.
        std::string name = "army-1";
        if (kind == 2) {
            name = battle.fighters[a->actor].team == Team::Player ? "army-2" : "army-3";
        } else if (kind == 3 || kind == 4) {
            name = "army-5";
        } else if (kind == 5 || kind == 6) {
            name = "army-4";
        }
        const auto pics = chrome::masked("masked:" + name + ":army-alpha", name, "army-alpha");
        if (!pics || pics->empty()) return;
        const float size = 56.0f / 92.0f * layout.card_w;
        const float sx = start.x + start.w / 2.0f;
        const float sy = start.y + start.h / 2.0f;
        // The centre moves in a straight line between the centres of the two squares, so at p =
        // 0.5 it is exactly halfway.
        const float cx = sx + p * (end.x + end.w / 2.0f - sx);
        const float cy = sy + p * (end.y + end.h / 2.0f - sy);
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{size, size};
        sharp::draw(pics->front(), cx - size / 2.0f, cy - size / 2.0f, gfx::WHITE, params);
    };
    if (t < ap) missile(from, to, t);
    // The squares are swapped for the way back, and the phase is counted from the end of the
    // strike, so it runs from 0 to the approach time again.
    if (a->echo == 0 && t >= ap + st && t < 2.0f * ap + st) missile(to, from, t - ap - st);
    const auto& effects = battle.globals().effects;
    const std::uint8_t number = effect_number(battle, a->actor, kind);
    // The strike.
    if (t >= ap && t < ap + st && st > 0) {
        const float p = (t - ap) / st;
        frame_probe::time(frame_probe::Stage::Effect, [&] {
            const bool drew = draw_effect(effects, number, to, p);
            // The flash fades out linearly with p. For kind 4 at p = 0.5 its alpha is 0.2, and 0.1
            // when the effect picture was drawn, so that the picture stays visible under it.
            gfx::Color flash{1.0f, 0.1f, 0.1f, (1 - p) * 0.45f};
            if (kind == 4) flash = {0.7f, 0.2f, 0.9f, (1 - p) * 0.4f};
            if (kind == 5) flash = {0.2f, 1.0f, 0.3f, (1 - p) * 0.4f};
            if (kind == 6) flash = {0.4f, 0.7f, 1.0f, (1 - p) * 0.4f};
            if (kind == 3) flash = {1.0f, 0.5f, 0.1f, (1 - p) * 0.45f};
            if (drew) flash.a /= 2;
            // Kinds 5 and 6 drop the flash altogether once their picture is drawn. Without the
            // picture the flash remains as the sign that something happened.
            if (!(drew && (kind == 5 || kind == 6))) paint::fill(to, flash);
            const std::string amount = std::to_string(a->step.primary.amount);
            // The default text is a loss. Kinds 4 and 6 show a word in place of the number, and
            // kind 5 turns the sign to a plus.
            std::string text = "-" + amount;
            gfx::Color colour = gfx::WHITE;
            switch (kind) {
                case 1:
                    text = i18n::fill(i18n::tr("-{amount} long!"), {{"amount", amount}});
                    break;
                case 3:
                    colour = {1.0f, 0.63f, 0.0f, 1.0f};
                    break;
                case 4:
                    text = i18n::tr("cursed");
                    colour = {0.78f, 0.48f, 1.0f, 1.0f};
                    break;
                case 5:
                    text = "+" + amount;
                    colour = {0.0f, 0.89f, 0.19f, 1.0f};
                    break;
                case 6:
                    text = i18n::tr("blessed");
                    colour = {0.45f, 0.7f, 1.0f, 1.0f};
                    break;
                default:
                    break;
            }
            // The text rises by 26 scaled units over the strike, starting a little above the
            // middle of the square.
            chrome::shadow_centered(text, to.x + to.w / 2.0f,
                                    to.y + 0.45f * layout.card_w - 26.0f * k * p,
                                    std::round(22.0f * k), colour);
        });
    }
    // The echo strike on the actor.
    if (a->echo != 2 && st > 0 && t >= a->end() - st && t < a->end()) {
        const float p = (t - (a->end() - st)) / st;
        // Echo 1 uses effect 2 and echo 0 repeats the strike's own effect, both on the actor's
        // square. Unlike in the strike, the red flash is drawn in full whether or not the picture
        // was.
        draw_effect(effects, a->echo == 1 ? 2 : number, from, p);
        paint::fill(from, {1.0f, 0.1f, 0.1f, (1 - p) * 0.35f});
        if (a->step.hit_back) {
            chrome::shadow_centered(
                i18n::fill(i18n::tr("-{c} counter"), {{"c", *a->step.hit_back}}),
                from.x + from.w / 2.0f, from.y + 0.45f * layout.card_w - 26.0f * k * p,
                std::round(18.0f * k), {0.9f, 0.16f, 0.22f, 1.0f});
        }
    }
    (void)c;
}

// Writes the title and the gain as two lines, each centred on its own measured width. Measuring
// and drawing happen under the same font face; with different faces the lines would sit off
// centre. Adding 0.8 of the font size moves the y from the line's top towards its baseline.
void experience_lines(float x, float w, float top, float scale, float size, std::string_view title,
                      std::int32_t xp) {
    ka_font::with_face(ka_font::Face::Body, [&] {
        const float cx = x + w / 2.0f;
        const float tw = widgets::measure(title, size).width;
        chrome::shadow_text(title, cx - tw / 2.0f, top + 30.0f * scale + 0.8f * size, size,
                            XP_BLUE);
        const std::string gain = "+ " + std::to_string(xp);
        const float gw = widgets::measure(gain, size).width;
        chrome::shadow_text(gain, cx - gw / 2.0f, top + 46.0f * scale + 0.8f * size, size, XP_BLUE);
    });
}

// Goes through the awards after a victory and draws each over its fighter, as an animated veil
// with text or as a plain bar. Without awards or content it draws nothing.
void BattleView::draw_experience(const Layout& layout, gfx::Vec2 off) {
    if (!xp || !battle.content) return;
    const rules::content::Content& content = *battle.content;
    const float k = layout.k;
    const float c = layout.card_w / 92.0f;
    // One veil frame lasts 3 milliseconds and the count wraps at 512, so a round takes about 1.5
    // seconds. At 2 seconds the count is 666, which wraps to frame 154.
    const float frame = std::fmod(std::floor(victory_time * 1000.0f / 3.0f), 512.0f);
    for (const auto& [i, award] : *xp) {
        if (award <= 0 || i >= battle.fighters.size()) continue;
        const Fighter& f = battle.fighters[i];
        const gfx::Rect sq = square_of(layout, battle, f, off);
        if (chrome::xp_veil(sq, frame)) {
            std::string word = std::string(i18n::tr("Experience"));
            // In Russian the window texts' own word is taken when present. The key is spelled
            // exactly as it is looked up.
            if (i18n::lang() == i18n::Lang::Ru) {
                if (auto own = chrome::window_text("Battle", "Expirience")) word = *own;
            }
            experience_lines(sq.x, layout.card_w, sq.y, c, std::round(14.0f * c), word, award);
        } else {
            paint::fill({sq.x + 4 * k, sq.y + 0.38f * layout.card_w, layout.card_w - 8 * k, 20 * k},
                        {0.0f, 0.12f, 0.16f, 0.8f});
            chrome::shadow_centered(i18n::fill(i18n::tr("XP +{xp}"), {{"xp", award}}),
                                    sq.x + sq.w / 2.0f, sq.y + 0.38f * layout.card_w + 15 * k,
                                    std::round(15.0f * k), {0.35f, 0.95f, 0.95f, 1.0f});
        }
        // What follows concerns the upgrade badge alone. Heroes, fighters with `sign_off` set and
        // units that have no upgrades don't get it.
        if (f.hero || f.sign_off) continue;
        const auto* def = content.try_unit(rules::content::UnitId(f.def));
        if (!def || def->upgrades.empty()) continue;
        std::int32_t level = f.level;
        // The sum is made in 64 bits, so a large store of experience plus the award can't
        // overflow.
        std::int64_t have = static_cast<std::int64_t>(f.xp) + award;
        // Pays for levels out of the experience one at a time. From level 1 with 230 and costs of
        // 100 and then 200, the first is paid, 130 remain, and the walk stops at level 2. A cost
        // of zero or less ends it, and the guard limits it to 64 levels. The fighter itself isn't
        // changed.
        for (int guard = 0; guard < 64; ++guard) {
            const std::int32_t need = content.xp_to_next(rules::content::UnitId(f.def), level);
            if (need <= 0 || have < need) break;
            have -= need;
            ++level;
        }
        // The test is on the level reached, so a unit that already stood at level 2 before the
        // award shows the badge too.
        if (level >= 2) {
            chrome::badge("Sign-Upgrade", sq.x + 13 * c, sq.y + 13 * c, 22 * c,
                          {0.0f, 0.89f, 0.19f, 1.0f});
        }
    }
}

// Picks whose sheet to show: a hovered fighter that still stands, else the active one on the
// player's turn, else the first hero in the list. With none of these an empty parchment is drawn,
// so the space isn't left bare.
void BattleView::draw_side_sheet(const Layout& layout, const assets::Assets& assets,
                                 std::optional<std::size_t> hovered, bool players_turn) {
    const float k = layout.k;
    const gfx::Rect& sh = layout.sheet;
    // In landscape the parchment runs on below the sheet to just above the panel's foot; in
    // portrait it is the sheet's own rectangle.
    const gfx::Rect area =
        layout.portrait
            ? sh
            : gfx::Rect{sh.x, sh.y, sh.w, layout.panel.y + layout.panel.h - 2 * k - sh.y};
    std::optional<std::size_t> shown;
    if (hovered && *hovered < battle.fighters.size() && fighter(*hovered).standing()) {
        shown = hovered;
    } else if (players_turn && battle.active) {
        shown = battle.active;
    } else {
        for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
            if (battle.fighters[i].hero) {
                shown = i;
                break;
            }
        }
    }
    if (!shown || !battle.content) {
        chrome::parchment(area, true);
        return;
    }
    const rules::content::Content& content = *battle.content;
    const std::size_t i = *shown;
    const Fighter& f = fighter(i);
    // The sheet gets two sets of numbers: the stats as they stand now and the fighter's base stats
    // with the building's defence added to both defence values. It keeps pointers to these two
    // locals, so it must be drawn before this method returns.
    const rules::units::Stats now = battle.shown_stats_of(i);
    rules::units::Stats own = f.base;
    const std::int32_t bd = battle.building_defence(f.team);
    own[ka::data::Stat::DefenceBlow] += bd;
    own[ka::data::Stat::DefenceShot] += bd;
    unit_sheet::Sheet s;
    if (battle.active && *battle.active == i) {
        const std::int32_t left = f.actions_left;
        // The actions left can exceed the stat, so the total is raised to match: 3 left with a
        // stat of 2 reads "3 of 3" and not "3 of 2".
        const std::int32_t total = std::max(f.stats[ka::data::Stat::Manevres], left);
        s.lines.emplace_back(i18n::fill(i18n::tr("Acting: {left} of {total} actions left"),
                                        {{"left", left}, {"total", total}}),
                             gfx::Color{0.5f, 1.0f, 0.5f, 1.0f});
    }
    if (!f.buff.zero()) {
        s.lines.emplace_back(
            i18n::fill(i18n::tr("This turn: {mods}"), {{"mods", f.buff.describe()}}),
            gfx::Color{0.45f, 0.7f, 1.0f, 1.0f});
    }
    if (f.regen < 0) s.lines.emplace_back(i18n::tr("Poisoned"), gfx::Color{0.5f, 1.0f, 0.4f, 1.0f});
    if (f.bleed >= 1) {
        s.lines.emplace_back(i18n::tr("Bleeding"), gfx::Color{1.0f, 0.33f, 0.25f, 1.0f});
    }
    for (std::size_t c = 0; c < 6; ++c) {
        if (f.equipment[c]) s.worn[c] = f.equipment[c]->value;
    }
    s.name = f.name;
    s.shown = &now;
    s.stats = &own;
    s.unit = f.def;
    // Negative values are raised to 0 before the cast, since -1 would turn into 4294967295.
    s.level = static_cast<std::uint32_t>(std::max(f.level, 0));
    s.xp = static_cast<std::uint32_t>(std::max(f.xp, 0));
    s.hp = f.hp;
    const rules::content::UnitId id(f.def);
    s.xp_next = static_cast<std::uint32_t>(std::max(content.xp_to_next(id, f.level), 0));
    s.bleeding = f.bleed;
    s.power = f.power;
    const auto* def = content.try_unit(id);
    // The wage is left unset for heroes, named fighters, custom battles, units that stand for a
    // hero class and the undead. For the rest the 64-bit wage is clamped to fit the sheet's field.
    const bool unpaid_kind = rules::content::HeroClass::of_unit(id).has_value() ||
                             (def && def->nature == ka::data::Nature::Undead);
    if (!(f.hero || f.named != 0 || is_custom || unpaid_kind)) {
        s.wage = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(content.wage(id), INT32_MIN, INT32_MAX));
    }
    s.building_defence = bd;
    s.named = f.named != 0;
    s.second_row = f.row == 1;
    if (f.hero && f.def >= 1 && f.def <= 3) s.hero_class = rules::content::HeroClass::of_unit(id);
    std::optional<std::uint32_t> item;
    // Portrait draws the compact band with the legacy metrics, landscape the full sheet; both use
    // the Sans face.
    ka_font::with_face(ka_font::Face::Sans, [&] {
        if (layout.portrait) {
            ka_font::with_legacy_metrics(
                [&] { unit_sheet::draw_band_in_face(assets, content, area, s, false, item); });
        } else {
            // The parchment reaches the panel's foot; the sheet's lines keep
            // above the controls drawn there.
            unit_sheet::draw_in_face(assets, content, sh, area, s, false, item);
        }
    });
}

// Says what a click on the cell under the mouse would do. It stays silent while an effect runs,
// while the battle is merely watched, on a computer side's turn and while a spell badge is
// pending, as the click hints don't describe those moments.
void BattleView::hint(const Layout& layout) const {
    if (!battle.active || !battle.valid(*battle.active) || watching || fx) return;
    const std::size_t active = *battle.active;
    const Fighter& actor = battle.fighters[active];
    if (ai_side[rules::battle::side_of(actor.team)]) return;
    if (spell_badges::PENDING.slot().borrow()->has_value()) return;
    const auto cell = cell_under_mouse(layout);
    if (!cell) return;
    const float k = layout.k;
    std::string first;
    std::string second;
    gfx::Color second_colour = HINT_BAD;
    const auto at = battle.at(cell->side, cell->row, cell->col);
    // A fallen fighter doesn't count as a target, so its cell is handled below like a free one and
    // may be offered as a move.
    if (at && battle.fighters[*at].standing()) {
        const Fighter& target = battle.fighters[*at];
        const auto options = battle.options(active, *at);
        if (!options.empty()) {
            // The first option is the act that gets named and previewed; further options aren't
            // mentioned.
            const ActKind kind = options.front();
            switch (kind) {
                case ActKind::Curse:
                    first = i18n::tr("Click to curse \"{name}\"");
                    break;
                case ActKind::Heal:
                    first = i18n::tr("Click to heal \"{name}\"");
                    break;
                case ActKind::Bless:
                    first = i18n::tr("Click to bless \"{name}\"");
                    break;
                default:
                    first = i18n::tr("Click to attack \"{name}\"");
                    break;
            }
            // The case texts above still hold the {name} mark, which is filled here once for all
            // of them.
            first = i18n::fill(first, {{"name", target.name}});
            const rules::battle::Preview pv = battle.preview(active, *at, kind);
            switch (pv.kind) {
                case rules::battle::Preview::Kind::Effect: {
                    const std::pair<std::string_view, std::int32_t> parts[] = {
                        {i18n::tr("Attack"), pv.effect.attack},
                        {i18n::tr("Defence"), pv.effect.defence},
                        {i18n::tr("Initiative"), pv.effect.initiative},
                        {i18n::tr("Actions"), pv.effect.actions}};
                    // Parts that don't change are skipped: attack 2, defence 0 and initiative -1
                    // read "Attack +2  Initiative -1". If all are zero the line says so instead of
                    // staying empty.
                    for (const auto& [name, v] : parts) {
                        if (v == 0) continue;
                        if (!second.empty()) second += "  ";
                        second += std::string(name) + " " + signed_value(v);
                    }
                    if (second.empty()) second = i18n::tr("No effect");
                    break;
                }
                case rules::battle::Preview::Kind::Healing:
                    second = i18n::fill(i18n::tr("Heals +{h} hits"), {{"h", pv.amount}});
                    break;
                case rules::battle::Preview::Kind::Damage:
                    // The kill is tested first, so a long strike that kills gets the killing text.
                    // Damage equal to the remaining hits is enough: 12 against 12 kills.
                    if (pv.amount >= target.hp) {
                        second =
                            i18n::fill(i18n::tr("Damage -{d} hits (kills)"), {{"d", pv.amount}});
                    } else if (kind == ActKind::LongStrike) {
                        second = i18n::fill(i18n::tr("Long strike: damage -{d} hits"),
                                            {{"d", pv.amount}});
                    } else {
                        second = i18n::fill(i18n::tr("Damage -{d} hits"), {{"d", pv.amount}});
                    }
                    break;
            }
            if (kind == ActKind::Heal || kind == ActKind::Bless) second_colour = HINT_GOOD;
        } else if (*at == active) {
            first = i18n::fill(i18n::tr("Click (or press SPACE) to pass one action of \"{name}\""),
                               {{"name", actor.name}});
        }
    } else if (cell->side == actor.team) {
        // Moves are looked up just for cells on the actor's own side, and the hint appears if the
        // cell is among them.
        const auto moves = battle.moves(active);
        if (std::find(moves.begin(), moves.end(), rules::battle::Cell{cell->row, cell->col}) !=
            moves.end()) {
            first = i18n::fill(i18n::tr("Click to move \"{name}\" here"), {{"name", actor.name}});
        }
    }
    if (first.empty()) return;
    draw_hint_box(first, second, second_colour, k);
}

void draw_hint_box(const std::string& first, const std::string& second, gfx::Color colour,
                   float k) {
    const float z = std::round(13.0f * k);
    float widest = widgets::measure(first, z).width;
    if (!second.empty()) widest = std::max(widest, widgets::measure(second, z).width);
    const float lines = second.empty() ? 1.0f : 2.0f;
    const float w = widest + 14.0f * k;
    const float h = lines * 16.0f * k + 8.0f * k;
    const gfx::Vec2 pointer = widgets::pointer();
    const float sw = frame_state::screen_w();
    // The box starts 0.4 of its width left of the pointer and keeps 2 from the screen's edges. On
    // a screen 800 wide, a box of 200 with the pointer at 780 would start at 700 and is pulled
    // back to 598. If the box is wider than the screen, the left limit wins, so the text's
    // beginning stays visible.
    const float x = std::min(std::max(pointer.x - 0.4f * w, 2.0f), std::max(sw - w - 2.0f, 2.0f));
    // Above the pointer, but not past the top edge. Near the top this could bring the box over the
    // pointer, and popup::placed gets the pointer to settle the final place.
    const float y = std::max(pointer.y - h - 6.0f * k, 2.0f);
    const gfx::Rect r = popup::placed({x, y, w, h}, pointer, w, h);
    paint::fill(r, HINT_FILL);
    paint::outline(r, 1.0f, HINT_EDGE);
    widgets::text(first, r.x + 7.0f * k, r.y + 16.0f * k, z, HINT_INK);
    if (!second.empty()) widgets::text(second, r.x + 7.0f * k, r.y + 32.0f * k, z, colour);
}

}  // namespace ui::battle_view
