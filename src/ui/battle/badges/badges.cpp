/*
 * Draws the small pictures of the spells at work on a fighter's card and the hint panel for the
 * one under the pointer. draw() filters the spell slots, places the squares and, on hover, leaves
 * a hint in PENDING; flush() takes it out and paints the panel, so it has to run after the cards
 * or they would cover it. Pictures are composed pixel by pixel from the installed art on first
 * need and kept by spell id, failures included. Where the art can't be had, plain discs or another
 * icon take their place.
 */
#include "ui/battle/badges/badges.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "rules/magic/spell_hint.h"
#include "runtime/i18n.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/popup_place.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::spell_badges {

namespace {

constexpr gfx::Color FAVOURABLE{0.45f, 0.7f, 1.0f, 1.0f};
constexpr gfx::Color HARMFUL{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color PARCHMENT{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color TIME_LEFT{0.96f, 0.88f, 0.55f, 1.0f};
constexpr gfx::Color DISC{0.0f, 0.0f, 0.0f, 0.8f};
constexpr gfx::Color RING{0.8f, 0.8f, 0.84f, 1.0f};

// `key` is the name the hint rules ask for; `english` is the text handed to the translation when
// the game's own window texts give none.
struct Label {
    std::string_view key;
    std::string_view english;
};
constexpr Label LABELS[] = {
    {"SHit", "Hits"},
    {"CureHit", "Heals (+ hits)"},
    {"CurseHit", "Lowers hits (- hits)"},
    {"SAttackBlow", "Melee attack"},
    {"SAttackShot", "Ranged attack"},
    {"SDefenceBlow", "Melee defence"},
    {"SDefenceShot", "Ranged defence"},
    {"SPhysicalAttack", "Physical attack"},
    {"SPhysicalDefence", "Physical defence"},
    {"SMagicPower", "Magic power"},
    {"SProtectAllMagic", "Magic immunity"},
    {"SProtectLife", "Life magic protection"},
    {"SProtectElemental", "Elemental magic protection"},
    {"SProtectDeath", "Death magic protection"},
    {"SRegen", "Regeneration"},
    {"SPoison", "Poison (- hits)"},
    {"SVampirizm", "Vampirism"},
    {"SInitiative", "Initiative"},
    {"SManevres", "Actions"},
    {"SCurrentHit", "Current hits"},
    {"LifeLost", "Drains life"},
    {"LeaderMaxLife", "Leader's max life"},
    {"Resurrect", "Raises from the dead"},
    {"GetBonus", "Gives the bonus"},
    {"OnlyForWarriors", "warriors only"},
    {"OnlyForBowmans", "archers only"},
    {"OnlyForMages", "mages only"},
    {"NotForUse", "dark forces only"},
    {"OnlyForLifeMages", "life mages only"},
    {"OnlyForElementalMages", "elemental mages only"},
    {"OnlyForDeathMages", "death mages only"},
    {"RemainedTimeOfEffect", "Time left:"},
    {"RemainedTimeOfEffectAll", "Unknown"},
    {"cMounth", "month"},
    {"cDay", "day"},
    {"cHour", "hour"},
    {"cLessAtHour", "less than an hour"},
};

// Red, green, blue, alpha at (x, y); 0 outside the picture.
std::array<std::uint8_t, 4> at(const ka::gfx::Image& image, std::uint32_t x, std::uint32_t y) {
    // Zeros let compose() read past a picture of the wrong size: a layer then adds nothing and a
    // mask takes nothing away.
    if (x >= image.width || y >= image.height) return {0, 0, 0, 0};
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    if (i + 3 >= image.rgba.size()) return {0, 0, 0, 0};
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

bool inside(const ka::gfx::Image& image, std::uint32_t x, std::uint32_t y) {
    return x < image.width && y < image.height &&
           (static_cast<std::size_t>(y) * image.width + x) * 4 + 3 < image.rgba.size();
}

// One plain file name (no folder, parent or drive); anything else is never
// looked up.
bool plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length of 4 is needed: without it the view would stop at the NUL and not search for that
    // character.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::optional<gfx::Texture> upload(const ka::gfx::Image& image) {
    return chrome::linear_texture(image);
}

void ring(float cx, float cy, float r, gfx::Color colour) {
    // 24 sides of 15 degrees; the extra point repeats the first and closes the line.
    constexpr int N = 24;
    std::array<gfx::Vec2, N + 1> points;
    for (int i = 0; i <= N; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / N;
        points[static_cast<std::size_t>(i)] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    paint::polyline(points, 1.0f, colour);
}

}  // namespace

// Skips empty slots, spells that have run out (until equal to now counts as out), spells unknown
// to the content and those without a mana cost. The rest close up in slot order, so a badge's
// index is its place on the card and not its slot. Badges point into `content`, which must outlive
// them.
std::vector<Badge> badge_list(const std::array<std::optional<rules::units::SpellSlot>, 4>& slots,
                              std::uint64_t now, const rules::content::Content& content) {
    std::vector<Badge> out;
    for (const auto& slot : slots) {
        if (out.size() == 4) break;
        if (!slot || slot->until <= now) continue;
        const ka::data::SpellDef* spell = content.spell(slot->spell);
        if (!spell || spell->cost_mana <= 0) continue;
        out.push_back({slot->until, slot->spell, spell});
    }
    return out;
}

// Measures are for a card 92 wide. On a card of 184 the scale is 2: squares of 44, 140 below the
// card's top, each 46 to the right of the one before.
gfx::Rect badge_square(gfx::Rect card, std::size_t i) {
    const float scale = card.w / 92.0f;
    const float y = std::round(card.y + 70.0f * scale);
    const float s = std::round(22.0f * scale);
    const float x = std::round(card.x + static_cast<float>(i) * 23.0f * scale);
    return {x, y, s, s};
}

void draw(gfx::Rect card, const std::array<std::optional<rules::units::SpellSlot>, 4>& slots,
          std::int32_t drain, std::uint64_t now, const rules::content::Content& content) {
    const float scale = card.w / 92.0f;
    const std::vector<Badge> badges = badge_list(slots, now, content);
    for (std::size_t i = 0; i < badges.size(); ++i) {
        const Badge& b = badges[i];
        const gfx::Rect sq = badge_square(card, i);
        const float s = sq.w;
        // The hover area is one unit larger than the picture, 23 instead of 22, which closes the
        // gap to the next badge.
        const bool hovered = widgets::mouse_in({sq.x, sq.y, s + scale, s + scale});
        const std::optional<Pair> pics = pictures(*b.spell);
        // Without art a dark disc with a ring is drawn, its inner part white under the pointer,
        // else blue for spells aimed at Hero and red for the others.
        if (!pics) {
            const float cx = sq.x + s / 2.0f;
            const float cy = sq.y + s / 2.0f;
            paint::circle(cx, cy, s / 2.0f, DISC);
            const gfx::Color inner = hovered                                          ? gfx::WHITE
                                     : b.spell->target == ka::data::SpellTarget::Hero ? FAVOURABLE
                                                                                      : HARMFUL;
            paint::circle(cx, cy, 0.7f * s / 2.0f, inner);
            ring(cx, cy, s / 2.0f, RING);
        } else if (!hovered) {
            gfx::DrawTextureParams params;
            params.dest_size = gfx::Vec2{s, s};
            sharp::draw(pics->first, sq.x, sq.y, gfx::WHITE, params);
        } else {
            chrome::additive([&] { paint::image(pics->first, sq, gfx::WHITE); });
        }
        // Only noted here, for flush() to paint. A later badge that is also hovered replaces the
        // hint. `drain` becomes the hint's life lost.
        if (hovered) {
            *PENDING.slot().borrow() = Hint{*b.spell, b.until > now ? b.until - now : 0, drain};
        }
    }
}

// The panel goes right of and below the anchor, and flips to the other side where it would leave
// the screen. With s = 1, an anchor at 900, a width of 394 and a screen of 1280, the right edge
// would be 1315, so x becomes 900 - 21 - 394 = 485. The clamp comes last; a panel larger than the
// screen starts at 0.
gfx::Rect panel_place(gfx::Vec2 anchor, float w, float h, float s, float sw, float sh) {
    float x = anchor.x + 21.0f * s;
    if (x + w > sw) x = anchor.x - 21.0f * s - w;
    float y = anchor.y + 37.0f * s;
    if (y + h > sh) y = anchor.y - 37.0f * s - h;
    x = std::min(std::max(0.0f, x), std::max(0.0f, sw - w));
    y = std::min(std::max(0.0f, y), std::max(0.0f, sh - h));
    return {std::round(x), std::round(y), w, h};
}

void flush() {
    // Taking the hint empties the slot, so the panel vanishes unless draw() sets it again.
    std::optional<Hint> hint = std::exchange(*PENDING.slot().borrow(), std::nullopt);
    if (!hint) return;
    const float s = chrome::k() * 0.9375f;
    const float t = std::round(20.0f * s);
    const float l = std::round(15.0f * s);
    const float w = std::round(420.0f * s);
    const float icon = 50.0f * s;
    const float p = 8.0f * s;

    const rules::spell_hint::Lookup lookup = [](std::string_view key) { return label(key); };
    std::vector<widgets::ColouredPiece> pieces;
    for (const auto& e : rules::spell_hint::effect_entries(hint->spell, lookup)) {
        pieces.emplace_back(e.text, e.positive ? FAVOURABLE : HARMFUL);
    }
    // The three paddings lie left of the icon, between icon and text, and right of the text. The
    // lines must be wrapped before the height can be known, as it depends on their number.
    std::vector<widgets::ColouredLine> lines =
        widgets::wrap_coloured(pieces, w - icon - 3.0f * p, l);
    if (auto lost = rules::spell_hint::life_lost_line(hint->spell, hint->life_lost, lookup)) {
        lines.push_back({{*lost, HARMFUL}});
    }
    lines.push_back({{rules::spell_hint::time_left_line(hint->left, lookup), TIME_LEFT}});
    // `d` is the step from line to line and `c` the height of title, gap and lines. With s = 1 and
    // three lines, c = 3 * 18 + 6 + 20 = 80 and the panel is 96 high; the icon sets the height
    // only when it is taller than the text.
    const float d = 3.0f * s + l;
    const float c = static_cast<float>(lines.size()) * d + 6.0f * s + t;
    const float h = std::round(std::max(icon, c) + 2.0f * p);

    const gfx::Vec2 anchor =
        widgets::POINTER.slot() ? *widgets::POINTER.slot() : input::mouse_position();
    const gfx::Rect first =
        panel_place(anchor, w, h, s, frame_state::screen_w(), frame_state::screen_h());
    const gfx::Rect placed = popup::placed(first, anchor, w, h);
    // Rounded again, since the final placing may return fractions.
    const gfx::Rect r{std::round(placed.x), std::round(placed.y), std::round(placed.w),
                      std::round(placed.h)};

    // The shadow goes first so that the paper covers all but its offset edge.
    paint::fill({r.x + 6.0f * s, r.y + 6.0f * s, r.w, r.h}, {0.0f, 0.0f, 0.0f, 0.4f});
    chrome::surface_alpha(r, chrome::SurfaceKind::BrownPaper, 0.95f);
    chrome::silver_frame(r, 1.0f);
    const gfx::Rect sq{r.x + p, r.y + (r.h - icon) / 2.0f, icon, icon};
    spell_icon(hint->spell, sq);
    const float top = r.y + (r.h - c) / 2.0f;
    const float x = r.x + icon + 2.0f * p;
    chrome::shadow_text(hint->spell.name, x, top + 0.85f * t, t, PARCHMENT);
    float y = top + 0.85f * t + 6.0f * s + l;
    for (const auto& line : lines) {
        widgets::shadow_coloured(line, x, y, l, false);
        y += d;
    }
}

std::string label(std::string_view key) {
    // In Russian the window texts come first: a key with a small c, like cDay, is sought under
    // Time, the others, CureHit too, under Skills. The test for an empty key guards front(). A key
    // found nowhere gives "?".
    if (i18n::lang() == i18n::Lang::Ru && !key.empty()) {
        if (auto own = chrome::window_text(key.front() == 'c' ? "Time" : "Skills", key)) {
            return *own;
        }
    }
    for (const Label& entry : LABELS) {
        if (entry.key == key) return std::string(i18n::tr(entry.english));
    }
    return "?";
}

// Subtracts the colour from each pixel, stopping at 0: with 60, a value of 200 becomes 140 and 40
// becomes 0. Alpha stays.
void darken(ka::gfx::Image& image, const std::array<std::int32_t, 3>& colour) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            image.rgba[i + c] = static_cast<std::uint8_t>(
                std::clamp(static_cast<std::int32_t>(image.rgba[i + c]) - colour[c], 0, 255));
        }
    }
}

// Multiplies by 1400 / 1024, about 1.37: 150 becomes 205, and from 187 up the result is 255. Alpha
// stays.
void brighten(ka::gfx::Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            image.rgba[i + c] =
                static_cast<std::uint8_t>(std::min(255u, image.rgba[i + c] * 1400u / 1024u));
        }
    }
}

std::pair<ka::gfx::Image, ka::gfx::Image> compose(const std::vector<ka::gfx::Image>& layers,
                                                  const BadgeArt& art) {
    ka::gfx::Image large = ka::gfx::Image::blank(LARGE, LARGE);
    for (std::uint32_t y = 0; y < LARGE; ++y) {
        for (std::uint32_t x = 0; x < LARGE; ++x) {
            std::uint8_t* px = &large.rgba[(static_cast<std::size_t>(y) * LARGE + x) * 4];
            std::array<std::uint32_t, 3> c{0, 0, 0};
            // The layers are added up, not laid over each other, so their order doesn't matter.
            for (const ka::gfx::Image& layer : layers) {
                const auto v = at(layer, x, y);
                for (std::size_t i = 0; i < 3; ++i) c[i] = std::min(255u, c[i] + v[i]);
            }
            const auto mask = at(art.icon_mask, x, y);
            // The values are unsigned, so a mask larger than the colour must give 0 instead of
            // wrapping round.
            for (std::size_t i = 0; i < 3; ++i) c[i] = c[i] > mask[i] ? c[i] - mask[i] : 0;
            // Frame alpha is cut to 0..31 and dims only the picture; the frame's colour is added
            // whole. With c = 200, frame 50 and alpha 128, a is 16 and the result 200 * 15 / 31 +
            // 50 = 146.
            const std::uint32_t a = at(art.frame_alpha, x, y)[0] >> 3;
            const auto frame = at(art.frame, x, y);
            for (std::size_t i = 0; i < 3; ++i) {
                c[i] = std::min(255u, frame[i] + c[i] * (31 - a) / 31);
                px[i] = static_cast<std::uint8_t>(c[i]);
            }
            // The frame's alpha is widened to 0..255 again, and the icon's alpha fills part of
            // what it leaves open: a = 16 gives 131, and with an icon alpha of 200 the pixel gets
            // 131 + 97 = 228.
            const std::uint32_t a8 = a * 255 / 31;
            const std::uint32_t ia = at(art.icon_alpha, x, y)[0];
            px[3] = static_cast<std::uint8_t>(a8 + ((255 - a8) * ia) / 255);
        }
    }
    ka::gfx::Image small = ka::gfx::Image::blank(SMALL, SMALL);
    for (std::uint32_t y = 0; y < SMALL; ++y) {
        for (std::uint32_t x = 0; x < SMALL; ++x) {
            std::uint8_t* px = &small.rgba[(static_cast<std::size_t>(y) * SMALL + x) * 4];
            std::array<std::uint32_t, 3> c{0, 0, 0};
            // Each pixel from 1 to 20 averages a block of 5 by 5 in the large picture: 1 reads
            // 0..4, 20 reads 95..99. The others start black, and leaving out 0 also keeps 5 * x -
            // 5 from wrapping.
            if (x >= 1 && x <= 20 && y >= 1 && y <= 20) {
                for (std::uint32_t by = 5 * y - 5; by < 5 * y; ++by) {
                    for (std::uint32_t bx = 5 * x - 5; bx < 5 * x; ++bx) {
                        const auto v = at(large, bx, by);
                        for (std::size_t i = 0; i < 3; ++i) c[i] += v[i];
                    }
                }
                for (std::size_t i = 0; i < 3; ++i) c[i] /= 25;
            }
            if (!inside(art.small_mask, x, y)) {
                c = {0, 0, 0};
            } else {
                const auto m = at(art.small_mask, x, y);
                // Only a nearly white mask pixel lets the picture through; any other puts its own
                // colour there.
                if (!(m[0] >= 248 && m[1] >= 248 && m[2] >= 248)) c = {m[0], m[1], m[2]};
            }
            // The border is blended over by its own alpha: 200 at alpha 128 over 100 gives 150.
            // The small picture's alpha comes from the red channel of its own alpha picture, not
            // from the large one.
            const auto border = at(art.small_border, x, y);
            const std::uint32_t b = border[3];
            for (std::size_t i = 0; i < 3; ++i) {
                px[i] = static_cast<std::uint8_t>((border[i] * b + c[i] * (255 - b)) / 255);
            }
            px[3] = at(art.small_alpha, x, y)[0];
        }
    }
    return {std::move(small), std::move(large)};
}

// All or nothing: an icon name that isn't plain or a picture that can't be loaded gives no result.
// Icon entries without a name are just skipped. COMPOSED counts every attempt, failed ones too.
std::optional<std::pair<ka::gfx::Image, ka::gfx::Image>> compose_from_install(
    const ka::data::SpellDef& spell) {
    ++COMPOSED.slot();
    std::vector<ka::gfx::Image> layers;
    for (const ka::data::SpellIcon& icon : spell.icons) {
        if (!icon.icon) continue;
        if (!plain_name(*icon.icon)) return std::nullopt;
        std::optional<ka::gfx::Image> picture =
            chrome::image(fmt::format("Spells/{}.lit", *icon.icon));
        if (!picture) return std::nullopt;
        if (icon.color) darken(*picture, *icon.color);
        layers.push_back(std::move(*picture));
    }
    // The order must match the fields of BadgeArt, which are filled by position below.
    constexpr std::string_view NAMES[] = {"Spell-IconMask",   "Spell-IconAlpha", "Spell-Frame",
                                          "Spell-FrameAlpha", "si-mask",         "si-border",
                                          "si-alpha"};
    std::array<ka::gfx::Image, 7> loaded;
    for (std::size_t i = 0; i < 7; ++i) {
        std::optional<ka::gfx::Image> picture =
            chrome::image(fmt::format("Windows/{}.lit", NAMES[i]));
        if (!picture) return std::nullopt;
        loaded[i] = std::move(*picture);
    }
    const BadgeArt art{std::move(loaded[0]), std::move(loaded[1]), std::move(loaded[2]),
                       std::move(loaded[3]), std::move(loaded[4]), std::move(loaded[5]),
                       std::move(loaded[6])};
    return compose(layers, art);
}

// An empty result is stored as well, so a spell without art isn't composed again each frame. The
// inner block ends the first borrow before the map is borrowed for writing. The key is the id
// alone: changed icons under the same id go unnoticed.
std::optional<Pair> pictures(const ka::data::SpellDef& spell) {
    {
        auto map = PICTURES.slot().borrow();
        if (const auto found = map->find(spell.id); found != map->end()) return found->second;
    }
    std::optional<Pair> made;
    if (auto images = compose_from_install(spell)) {
        auto small = upload(images->first);
        auto large = upload(images->second);
        if (small && large) made = Pair{std::move(*small), std::move(*large)};
    }
    (*PICTURES.slot().borrow())[spell.id] = made;
    return made;
}

// False means nothing was drawn, and the caller can put something else in the place.
bool draw_large(const ka::data::SpellDef& spell, gfx::Rect rect) {
    const std::optional<Pair> pics = pictures(spell);
    if (!pics) return false;
    paint::image(pics->second, rect, gfx::WHITE);
    return true;
}

bool draw_picture_lit(const ka::data::SpellDef& spell, gfx::Rect rect) {
    std::optional<gfx::Texture> lit;
    // A stored entry may itself be empty, so `lit` alone can't tell a known failure from a spell
    // not tried yet.
    bool known = false;
    {
        auto map = PICTURES_LIT.slot().borrow();
        if (const auto found = map->find(spell.id); found != map->end()) {
            lit = found->second;
            known = true;
        }
    }
    if (!known) {
        // Composed anew, because pictures() keeps textures and brightening needs the pixels.
        if (auto images = compose_from_install(spell)) {
            brighten(images->second);
            lit = upload(images->second);
        }
        (*PICTURES_LIT.slot().borrow())[spell.id] = lit;
    }
    if (!lit) return false;
    paint::image(*lit, rect, gfx::WHITE);
    return true;
}

void spell_icon(const ka::data::SpellDef& spell, gfx::Rect rect) {
    if (!draw_large(spell, rect)) chrome::spell_icon(spell, rect);
}

}  // namespace ui::spell_badges
