/*
 * Draws the hiring half of the barracks window and handles its clicks in the same pass. barracks()
 * runs the recruit pass first, then the army pass, and picks the side sheet from what the two
 * found under the pointer. Within the recruit pass the offer is read from the current location,
 * laid out as tiles, and a click goes to the rules, whose answer becomes the notice and a card
 * animation kept in the view. Positions are in design units multiplied by chrome::k(), and tall
 * layouts shift them by a stack offset.
 */
#include "ui/windows/town/barracks.h"

#include <algorithm>
#include <cmath>

#include "rules/day/actions.h"
#include "rules/economy/noon.h"
#include "rules/game/settings.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/dialogs/event_window.h"
#include "ui/display/window_layout.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/pill.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/town/building_view.h"

namespace ui::building_view {

namespace {

constexpr float PORTRAIT_H = 87.563232f;
constexpr gfx::Color PARCHMENT{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color GOLD_PRICE{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color MANA_PRICE{0.55f, 0.72f, 1.0f, 1.0f};
constexpr gfx::Color REFUSAL{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color HINT{0.4f, 1.0f, 0.8f, 1.0f};

// Never below 1, so a small text setting leaves the tile strip at its normal height.
float text_factor() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

// Vertical shift of the recruit area in tall layouts, in design units: callers multiply it by k.
// The min keeps any larger stack slot inside the three-entry table.
float stack_offset() {
    if (!tall_layout()) return 0;
    const float offsets[3] = {0, 420, 278.65f};
    return offsets[std::min<std::uint8_t>(window_layout::STACK.slot(), 2)];
}

// The older game's text of section "Army" in the Russian interface.
std::optional<std::string> army_own(std::string_view key) {
    // Other languages get nothing here, which sends callers to their i18n text.
    if (i18n::lang() != i18n::Lang::Ru) return std::nullopt;
    return chrome::window_text("Army", key);
}
// The same section addressed by line number instead of by key.
std::optional<std::string> army_entry(std::size_t n) {
    if (i18n::lang() != i18n::Lang::Ru) return std::nullopt;
    return chrome::section_line("Army", n);
}

// The search resumes behind the inserted value, so a unit name that itself contains the mark is
// not replaced again. The mark must not be empty, or the loop would never end.
std::string replace_all(std::string text, std::string_view mark, std::string_view value) {
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

// Several picture codes share one image; a code not listed gives none, and picture() then paints a
// plain brown area.
std::optional<std::string> picture_of(const rules::world::Location& place) {
    switch (place.picture.first) {
        case 0:
        case 1:
            return "BI_Town";
        case 3:
        case 4:
            return "BI_Castle";
        case 7:
            return "BI_Church";
        case 10:
        case 12:
            return "BI_Ruin";
        default:
            return std::nullopt;
    }
}

void picture(const rules::world::Location& place, const gfx::Rect& up) {
    std::optional<gfx::Texture> tex;
    if (const auto name = picture_of(place)) tex = chrome::win(*name);
    if (tex) {
        const float pw = tex->size().x;
        const float ph = tex->size().y;
        // Takes a centred horizontal band with the target's proportions, so the image is cropped
        // rather than squashed. A 600 by 400 image in a 586 by 293 area uses a band 300 high,
        // starting at 50. If the image is too flat for that, its full height is used and
        // stretched.
        const float band = up.w > 0 ? std::min(ph, pw * up.h / up.w) : ph;
        paint::image(*tex, {0, (ph - band) / 2, pw, band}, up, gfx::WHITE);
    } else {
        paint::fill(up, {0.3f, 0.2f, 0.12f, 1.0f});
    }
    chrome::silver_frame(up, 1);
}

std::string hire_label() {
    if (auto own = army_own("HireArmy")) return *own;
    return std::string(i18n::tr("Hire"));
}

std::string hire_message(rules::game::HireError e) {
    switch (e) {
        case rules::game::HireError::NotOffered:
            return std::string(i18n::tr("Not offered here."));
        case rules::game::HireError::NotEnoughGold:
            return std::string(i18n::tr("You cannot afford it."));
        case rules::game::HireError::SquadFull:
            // A full squad shares the closing text, which also serves any value the switch does
            // not name.
            break;
    }
    return std::string(i18n::tr("Your army is full."));
}

// Three equal columns: gold in hand, daily wages and daily income. It reads the game when called,
// so it belongs after the tiles: a hire made in this frame already shows in the sums.
void money_strip(const rules::game::Game& game, const gfx::Rect& window) {
    const float k = chrome::k();
    gfx::Rect box{window.x + 256 * k, window.y + 240.93785f * k, 572 * k, 47.761765f * k};
    if (tall_layout()) {
        box.x = window.x + 10 * k;
        box.y += stack_offset() * k;
    }
    paint::fill(box, {0.1f, 0.06f, 0.03f, 0.55f});
    chrome::silver_frame(box, 1);
    const float cw = box.w / 3;
    for (int j = 1; j < 3; ++j)
        paint::line(box.x + cw * static_cast<float>(j), box.y + 3 * k,
                    box.x + cw * static_cast<float>(j), box.y + box.h - 3 * k, 1,
                    {0.6f, 0.55f, 0.45f, 0.6f});
    const auto own = [](std::string_view key, std::string_view english) {
        if (auto t = army_own(key)) return *t;
        return std::string(i18n::tr(english));
    };
    struct Column {
        dialog::Resource icon;
        std::string label;
        std::string value;
    };
    const Column columns[3] = {
        {dialog::Resource::Gold, own("Gold", "Money"), std::to_string(game.gold)},
        {dialog::Resource::Wages, own("Payment", "Army wages"),
         wages_text(rules::economy::daily_wages(game), rules::economy::daily_mana_wages(game))},
        {dialog::Resource::Income, own("Incom", "Income"),
         std::to_string(rules::economy::daily_income(game))},
    };
    for (int j = 0; j < 3; ++j) {
        const Column& c = columns[j];
        const float x = box.x + cw * static_cast<float>(j);
        dialog::resource_icon(c.icon, x + 34 * k, box.y + box.h / 2, 40 * k);
        ka_font::with_face(ka_font::Face::Body, [&] {
            // Text starts 62 units into the column, so 66 leaves a margin of 4 on the right. A
            // label is shrunk first and cut with an ellipsis only if it still does not fit.
            const float room = cw - 66 * k;
            const float size = widgets::fit_size(c.label, room, 14 * k);
            const std::string label = widgets::ellipsize(c.label, room, size);
            chrome::shadow_text(label, x + 62 * k, box.y + 19 * k, size, {0.85f, 0.9f, 0.45f, 1});
            chrome::shadow_text(c.value, x + 62 * k, box.y + 39 * k, 16 * k, PARCHMENT);
        });
    }
}

}  // namespace

// Returns copies of at most six recruits, in the location's order. Units the content does not know
// are skipped before they count towards the six, so later known ones can still fill the row.
// Tiles, clicks and the animation's tile number all use indices into this list.
std::vector<rules::world::Recruit> shown_recruits(const rules::game::Game& game) {
    std::vector<rules::world::Recruit> out;
    const rules::world::Location* place = location_here(game);
    if (!place || !game.content) return out;
    for (const rules::world::Recruit& r : place->recruits) {
        if (out.size() == 6) break;
        if (game.content->try_unit(r.unit)) out.push_back(r);
    }
    return out;
}

// Top left corners of m tiles, in screen pixels, spread over a strip 586 units wide with equal
// gaps between and around them. More than six are treated as six, and zero gives an empty list.
std::vector<gfx::Vec2> recruit_tiles(const gfx::Rect& window, std::size_t m) {
    const float k = chrome::k();
    const float t = text_factor();
    m = std::min<std::size_t>(m, 6);
    std::vector<gfx::Vec2> out;
    if (m == 0) return out;
    const float n = static_cast<float>(m);
    // Truncated to whole units: three tiles give (586 - 264) / 4 = 80.5, so 80, and in the wide
    // layout they start at 248 + 80 = 328, then 496 and 664. Six tiles still leave a gap of 8.
    const float g = std::trunc((586 - 88 * n) / (n + 1));
    float left = 248;
    // The panel under a portrait is 36 * t high, so the tiles rise by exactly what it grows and
    // its lower edge stays put. At t = 1.5 they move up 18 units and the panel is 54 high.
    float top = 73.77169f - 36 * (t - 1);
    if (tall_layout()) {
        left -= 246;
        top += stack_offset();
    }
    for (std::size_t i = 0; i < m; ++i)
        out.push_back(
            {window.x + (left + g + static_cast<float>(i) * (88 + g)) * k, window.y + top * k});
    return out;
}

// Tells whether the hire button is enabled. The unit is checked against the content before its
// price is asked for.
bool can_hire(const rules::game::Game& game, const rules::world::Recruit& recruit) {
    const rules::world::Location* place = location_here(game);
    if (!place || !game.content || !game.content->try_unit(recruit.unit)) return false;
    // A recruit without a stock value never sells out; only a count of zero or less does.
    const bool sold_out = recruit.stock && *recruit.stock <= 0;
    const auto [price, mana] = rules::game::hire_price(game, recruit.unit);
    // The price is in mana or gold, never both, and the flag returned with it picks the purse to
    // compare.
    const std::int32_t purse = mana ? game.mana : game.gold;
    return !sold_out && place->hires(*game.content) && purse >= price &&
           game.squad.size() < rules::game::max_squad(game);
}

// Mana appears only when it is positive: 120 and 5 read "120 / 5 mana" in English, 120 and 0 just
// "120".
std::string wages_text(std::int32_t gold, std::int32_t mana) {
    std::string out = std::to_string(gold);
    if (mana > 0) out += " / " + i18n::fill(i18n::tr("{mana} mana"), {{"mana", mana}});
    return out;
}

// Dividing by k makes the time independent of the window scale: 0.7 ms per design unit, so 100
// units take 70 ms. From about 286 units on, the cap of 200 ms holds.
std::int64_t slide_ms(float distance, float k) {
    return std::min<std::int64_t>(std::llround(distance / k * 0.7f), 200);
}

// One pass over the recruit tiles: draws each, fills `over` for the one under the pointer and
// hires on a click. `over` is left as it came when no portrait is hovered.
void barracks_recruits(Frame& in, const gfx::Rect& window, BuildingView& view,
                       BarracksHover& over) {
    rules::game::Game& game = in.game;
    const rules::world::Location* place = location_here(game);
    if (!place || !game.content || !in.assets) return;
    const float k = chrome::k();
    const float t = text_factor();
    const std::uint8_t cls = tall_layout() ? window_layout::STACK.slot() : std::uint8_t{0};
    const gfx::Rect up = window_layout::upper(window_layout::Frame::now(), cls, window);
    picture(*place, up);

    // The list is read fresh each frame: hiring changes it.
    const std::vector<rules::world::Recruit> recruits = shown_recruits(game);
    // Only the tiles drop out of an empty barracks; the money strip and divider below are still
    // drawn.
    if (recruits.empty()) {
        const std::string none(i18n::tr("No recruits here."));
        const float size = ka_font::native_size(ka_font::FACE.slot(), 18 * k);
        const float w = widgets::measure(none, size).width;
        chrome::shadow_text(none, up.x + up.w / 2 - w / 2, up.y + 90 * k, size, PARCHMENT);
    }
    // Collected during the loop and drawn after it, since the divider is painted last.
    std::optional<DividerHint> hint;
    const std::vector<gfx::Vec2> tiles = recruit_tiles(window, recruits.size());
    const std::string label = hire_label();
    const std::int64_t ms = static_cast<std::int64_t>(clock::now() * 1000);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const rules::world::Recruit& r = recruits[i];
        const float x = tiles[i].x;
        const float y = tiles[i].y;
        const gfx::Rect portrait{x, y, 88 * k, PORTRAIT_H * k};
        chrome::unit_shadow({x, y, 88 * k, 128 * k});
        in.assets->draw_portrait(r.unit.value, false, portrait);
        paint::outline(portrait, 1, {0.85f, 0.85f, 0.85f, 0.9f});
        const bool sold_out = r.stock && *r.stock <= 0;
        // Asked anew for each tile, so tiles after a hire in this frame already see the smaller
        // purse and fuller squad.
        const bool enabled = can_hire(game, r);
        chrome::surface_alpha({x, y + PORTRAIT_H * k, 88 * k, 36 * k * t},
                              static_cast<chrome::SurfaceKind>(4), 1);
        // At least 80 of the tile's 88 units, centred on it; a long translated label makes the
        // button wider.
        const float bw = std::max(widgets::measure(label, 12 * k).width + 8 * k, 80 * k);
        const gfx::Rect button{x + 44 * k - bw / 2, y + PORTRAIT_H * k + 2 * k, bw, 17 * k * t};
        const bool clicked = chrome::pill_button(button, label, enabled, false);
        const auto [price, mana] = rules::game::hire_price(game, r.unit);
        const float price_size =
            t > 1 ? ka_font::native_size(ka_font::FACE.slot(), 12 * k) * t : 12 * k;
        widgets::text_centered(i18n::fill(i18n::tr("Price {price}"), {{"price", price}}),
                               x + 44 * k, button.y + button.h + 13 * k * t, price_size,
                               mana ? MANA_PRICE : GOLD_PRICE);

        // This lookup relies on shown_recruits having kept only units the content knows.
        const std::string name(game.content->unit(r.unit).name);
        if (widgets::pointer_in_rect(portrait)) {
            // The clock value is clamped at zero because a negative one would turn into a huge
            // unsigned number.
            chrome::card_highlight(portrait, 4,
                                   static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 0)));
            over = BarracksHover{BarracksHover::Kind::Recruit, r.unit.value, 0};
            if (sold_out) {
                // Sold out is the only refusal explained on hover; lack of money or room still
                // shows the ordinary hiring hint.
                auto own = army_entry(10);
                hint = DividerHint{
                    own ? *own : std::string(i18n::tr("No units of this type are left for hire!")),
                    true};
            } else if (auto own = army_entry(8)) {
                std::string text = replace_all(*own, "#BUTTON1", "\"" + label + "\"");
                hint =
                    DividerHint{replace_all(std::move(text), "#NAME1", "\"" + name + "\""), false};
            } else {
                hint = DividerHint{
                    i18n::fill(i18n::tr("Click the \"{button}\" button to hire \"{name}\" into "
                                        "your army"),
                               {{"button", label}, {"name", name}}),
                    false};
            }
        }

        if (clicked) {
            // The button's own clink is left to the release.
            auto& cues = audio::CUES.slot();
            // Searches from the newest cue back and removes one ItemGold, so the sound plays once,
            // on release. next(it).base() is the forward iterator to the same element, and the
            // loop must stop there because erase invalidates its iterators.
            for (auto it = cues.rbegin(); it != cues.rend(); ++it) {
                if (it->kind == audio::Cue::Kind::ItemGold) {
                    cues.erase(std::next(it).base());
                    break;
                }
            }
            audio::ON_RELEASE.slot() = audio::Cue{audio::Cue::Kind::ItemGold};
            // `r` points into the local copy of the list, so it stays valid even when hiring
            // changes the location's recruits. The result is checked although the button had its
            // own test, and a refusal becomes the notice.
            const auto hired = rules::game::hire(game, r.unit);
            if (!hired) {
                in.notice = hire_message(hired.error());
            } else {
                audio::cue(audio::Cue::Kind::CardMove);
                view.card_animation = CardAnimation{};
                view.card_animation.kind = CardAnimation::Kind::Join;
                // Takes the newcomer to be the last card of the squad, so this must come after the
                // hire. The tile index tells the animation which recruit the card came from.
                view.card_animation.index = game.squad.size() - 1;
                view.card_animation.tile = i;
                view.card_animation.started = ms;
                in.notice = i18n::fill(i18n::tr("{name} joins your army."), {{"name", name}});
            }
        }
    }

    money_strip(game, window);

    gfx::Rect divider{window.x + 248 * k, window.y + 298.65f * k, 586 * k, 28.7f * k};
    if (tall_layout()) {
        divider.x = window.x + 2 * k;
        divider.y += stack_offset() * k;
    }
    chrome::army_divider_fill(divider);
    if (hint)
        ka_font::with_legacy_metrics([&] {
            chrome::hint_text_in_face(divider, hint->text, hint->refusal ? REFUSAL : HINT);
        });
}

// The recruit pass goes first because the army pass and the side sheet both take the hover it
// fills in. The squad size is read last, after any hire, and the army pass alone decides the
// screen to return.
std::optional<Screen> barracks(Frame& in, const gfx::Rect& window, BuildingView& view) {
    if (!in.game.content || !in.assets) return std::nullopt;
    BarracksHover over;
    barracks_recruits(in, window, view, over);
    std::optional<Screen> result = barracks_army(in, window, view, over);
    view.side_sheet =
        side_sheet_choice(view.side_sheet, over, view.selection, in.game.squad.size());
    return result;
}

}  // namespace ui::building_view
