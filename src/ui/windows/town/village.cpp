/*
 * Shows the village and harbour windows over the map and handles a village's offer made in place
 * of its tribute. answer_offer applies the player's answer through the rules, then either queues a
 * result dialog built by offer_dialog or returns a building screen with the tribute taken. Both
 * windows share one frame pattern: popup fixes scale and place, the text is wrapped and shrunk to
 * fit its box, then buttons and keys decide between closing and staying. A screen that came from
 * events takes precedence over either outcome. The village's confirm key keeps its state between
 * frames in VILLAGE_KEY.
 */
#include "ui/windows/town/village.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "base/utf8.h"
#include "gfx/window.h"
#include "ka/data/spells.h"
#include "rules/day/casting.h"
#include "rules/economy/offers.h"
#include "rules/game/ships.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/display_fit.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/town/refusals.h"

namespace ui::building_view {

namespace {

using rules::economy::VillageOffer;

// Stands between an offer's body and the part added after it. The code that appends it adds one
// flag character straight after: '@' before the question, or the flag from result_literal.
constexpr std::string_view BREAKS = "#\\#\\#\\";

// Returns null for no index or one past the list. The pointer refers into the game's own list of
// locations, so it must not be kept across a change to that list.
const rules::world::Location* place_at(const rules::game::Game& game,
                                       std::optional<rules::game::LocationIndex> at) {
    if (!at || *at >= game.world.locations.size()) return nullptr;
    return &game.world.locations[static_cast<std::size_t>(*at)];
}

// The search resumes after the inserted value, so a value that itself contains the marker is not
// replaced again and cannot loop. An owner's name "Ann" turns "#NAME1 greets #NAME1" into "Ann
// greets Ann".
std::string replaced(std::string text, std::string_view marker, std::string_view value) {
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

// The older game's text of the section in Russian, else the literal
// translated; nothing else is known of the install's text.
std::optional<std::string> older(std::string_view section, std::string_view key) {
    if (i18n::lang() != i18n::Lang::Ru) return std::nullopt;
    return chrome::window_text(section, key);
}
// The literal is the translation key, so changing its wording also changes which translation is
// looked up.
std::string older_or(std::string_view section, std::string_view key, std::string_view literal) {
    if (auto t = older(section, key)) return *t;
    return std::string(i18n::tr(literal));
}

// Counts from one: an enum value of 0 gives 1, and so the key "VillageBonus1" and the picture
// "Village_Bonus_1". Reordering the enum would pair offers with the wrong texts and pictures.
int number(VillageOffer offer) {
    return static_cast<int>(offer) + 1;
}

std::string_view offer_literal(VillageOffer offer) {
    switch (offer) {
        case VillageOffer::Blessing:
            return "The local priest asks you not to take the village's tribute. Instead he will "
                   "cast a good spell on your army, one that lasts very long thanks to some "
                   "secrets of his craft.";
        case VillageOffer::Priest:
            return "The local priest asks you not to take the village's tribute. He sees that "
                   "your soldiers need healing, and he will try to cure all he can, as far as his "
                   "strength goes.";
        case VillageOffer::Furs:
            return "Some hunters of the village come up to you. They ask you not to take the "
                   "village's tribute; instead they will give you furs that sell at the market "
                   "for much more than the usual tribute.";
        case VillageOffer::Witch:
            return "The village witch asks you not to take the village's tribute. Instead she "
                   "will perform a ritual that greatly increases your magic power.";
        // The innkeeper's text sits after the switch, so the function returns something for a
        // value outside the enum too.
        case VillageOffer::Innkeeper:
            break;
    }
    return "The village innkeeper comes up to you. He asks you not to take the village's "
           "tribute: he sees that many of your soldiers have not been paid for a long time, and "
           "he will feed them and give them drink in place of their pay, so that they all fight "
           "again.";
}

// The result sentence of the three offers that have one, with its flag.
std::pair<char, std::string_view> result_literal(VillageOffer offer) {
    switch (offer) {
        case VillageOffer::Furs:
            return {'*', "You agree. The hunters hand you a bag of furs."};
        case VillageOffer::Witch:
            return {'|', "You agree. The witch performs her ritual and your magic power grows."};
        // The innkeeper's sentence is the fallback. Blessing and Priest do not get here, as
        // offer_dialog handles them before it asks for a result.
        default:
            break;
    }
    return {'*', "You agree. Your soldiers are content now and ready to fight!"};
}

std::string question() {
    return std::string(i18n::tr("Will you take this offer instead of the usual tribute?"));
}

// A text's paragraphs split at line breaks, trimmed and wrapped.
void wrapped(std::vector<Line>& out, std::string_view text, float width, float size,
             gfx::Color colour) {
    std::size_t start = 0;
    // The bound includes the end of the text, so an empty text or a final line break still yields
    // one blank line. "a\n\nb" gives "a", a blank and "b".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view para = base::unicode::trim(text.substr(start, end - start));
        if (para.empty()) {
            // Blank lines are kept as entries because the callers work out the text's height from
            // the number of lines.
            out.push_back(Line{std::string(), colour});
        } else {
            for (std::string& l : widgets::wrap(para, width, size))
                out.push_back(Line{std::move(l), colour});
        }
        start = end + 1;
    }
}

// Lines drawn centred on a box, only those wholly inside it.
void draw_lines(const std::vector<Line>& lines, const gfx::Rect& box, float first_top, float step,
                float size) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float top = first_top + static_cast<float>(i) * step;
        // A line that would stick out above or below is skipped whole, not clipped. The half pixel
        // of slack keeps rounding from dropping a last line that just fits.
        if (top < box.y || top + step > box.y + box.h + 0.5f) continue;
        if (lines[i].text.empty()) continue;
        chrome::shadow_centered(lines[i].text, box.x + box.w / 2, top + size, size,
                                lines[i].colour);
    }
}

}  // namespace

// The box is the measured text plus 20 scaled pixels on each side, centred on centre_x. Its height
// is 30 scaled pixels, rounded; village_window subtracts that same rounded height to place the
// box, so the two must change together.
void notice_box(const std::string& text, float centre_x, float top, float s) {
    const float size = std::round(20 * s);
    const float w = widgets::measure(text, size).width;
    const float h = std::round(30 * s);
    const gfx::Rect box{centre_x - (w + 40 * s) / 2, top, w + 40 * s, h};
    paint::fill(box, gfx::Color{0.12f, 0.11f, 0.10f, 0.92f});
    widgets::text_centered(text, centre_x, box.y + h * 0.7f, size,
                           gfx::Color{0.95f, 0.78f, 0.3f, 1.0f});
}

namespace {

// Escape counts only while input is neither blocked nor already swallowed; otherwise one key press
// could act on this window as well as on whatever took it first.
bool escape_now() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot() && widgets::esc_pressed();
}

// The frame's outcome when the window stays up: a screen from events wins, else the backdrop's
// result is combined with the view.
std::optional<Screen> staying(std::optional<Screen> events_result,
                              std::optional<Screen> backdrop_result, const BuildingView& view) {
    if (events_result) return events_result;
    return with_back(std::move(backdrop_result), view);
}

// The frame's outcome when the window closes: the world map, unless events already chose another
// screen.
std::optional<Screen> closing(std::optional<Screen> events_result) {
    if (events_result) return events_result;
    return Screen(screens::WorldMap{});
}

// The village with its tribute taken, as after declining its offer.
std::optional<Screen> tribute_view(const rules::game::Game& game,
                                   const std::optional<rules::game::Tribute>& tribute,
                                   std::int32_t mana) {
    // Returns none when the hero is at no location or no view can be made for it; the caller then
    // passes that on as no change of screen.
    if (!game.location) return std::nullopt;
    auto view = new_view(game, *game.location);
    if (!view) return std::nullopt;
    // Without a tribute the view stays as new_view made it. The mana counts only together with a
    // tribute, and the gold is set only when the tribute is of the Gold kind.
    if (tribute) {
        if (const auto* gold = std::get_if<rules::game::Gold>(&*tribute))
            view->tribute_gold = gold->amount;
        view->tribute_mana = mana;
        view->tribute_taken = true;
    }
    screens::Building screen;
    screen.view = std::move(*view);
    return Screen(std::move(screen));
}

}  // namespace

// Serves both the question and, with result set, the answer's outcome. The text is put together in
// steps: the offer's body first, then the question or result sentence, each taken from the older
// text where there is one and from the translated literal otherwise.
dialog::Dialog offer_dialog(const rules::game::Game& game, VillageOffer offer, bool result) {
    dialog::Dialog d;
    if (const auto* place = place_at(game, game.location)) d.title = place->name;
    const int n = number(offer);
    const std::string key = "VillageBonus" + std::to_string(n);
    const std::optional<std::string> found = older("Event", key);
    std::string text = found ? *found : std::string(i18n::tr(offer_literal(offer)));
    // For these two the older text is used as it stands, and the question is added only to the
    // literal. The other offers look up their question under a key of its own, such as
    // "VillageBonus3Ask" for number 3.
    if (offer == VillageOffer::Blessing || offer == VillageOffer::Priest) {
        if (!found) text += std::string(BREAKS) + "@" + question();
    } else if (!result) {
        if (auto ask = older("Event", key + "Ask"))
            text += *ask;
        else
            text += std::string(BREAKS) + "@" + question();
    } else {
        if (auto said = older("Event", key + "Result")) {
            text += *said;
        } else {
            const auto [flag, literal] = result_literal(offer);
            text += std::string(BREAKS) + flag + std::string(i18n::tr(literal));
        }
    }
    d.text = std::move(text);
    if (auto picture = chrome::win("Village_Bonus_" + std::to_string(n)))
        d.picture = dialog::Picture{dialog::Picture::WindowLit{std::move(*picture)}};
    // A result dialog asks nothing, so both flags are off for it; finish_offer is set in either
    // case.
    d.question = !result;
    d.offer = !result;
    d.finish_offer = true;
    return d;
}

// Returns a screen when tribute was collected or the offer was declined. An accepted offer
// otherwise returns none and shows itself through the queued dialog or the spell effect. With no
// offer open nothing happens, so a second answer has no effect once the rules have dropped the
// offer.
std::optional<Screen> answer_offer(rules::game::Game& game, bool accepted,
                                   std::deque<dialog::Dialog>& dialogs, MapSide& map) {
    const auto offer = rules::economy::village_offer(game);
    if (!offer) return std::nullopt;
    std::int32_t mana = 0;
    // Read before the offer is accepted or declined, since both calls work on the game and the
    // view must show the amount that was there on arrival.
    if (const auto* place = place_at(game, game.location)) mana = place->tribute_mana;
    if (accepted) {
        const auto taken = rules::economy::accept_offer(game);
        if (!taken) return std::nullopt;
        // The rules may answer an acceptance by collecting the tribute instead. It is then shown
        // just like a declined offer, with no result dialog.
        if (taken->collected) return tribute_view(game, taken->tribute, mana);
        const VillageOffer kind = taken->offer;
        // Blessing and Priest have no result dialog; their outcome is shown by the spell effect
        // below.
        if (kind == VillageOffer::Furs || kind == VillageOffer::Witch ||
            kind == VillageOffer::Innkeeper) {
            dialog::Dialog d = offer_dialog(game, kind, true);
            // The meaning of the value depends on the offer: an item for Furs, an amount of magic
            // for Witch and a spell for Blessing.
            if (kind == VillageOffer::Furs) d.items.push_back(taken->value);
            if (kind == VillageOffer::Witch)
                d.lines.push_back(i18n::fill(i18n::tr("Magic + {magic}"),
                                             {{"magic", std::to_string(taken->value)}}));
            dialogs.push_back(std::move(d));
        }
        std::optional<std::uint32_t> shown;
        if (kind == VillageOffer::Blessing) shown = taken->value;
        if (kind == VillageOffer::Priest) shown = rules::economy::PRIEST_SPELL;
        if (shown) {
            // A spell the rules don't find is skipped without sound or effect; the offer has been
            // accepted by then all the same.
            if (const ka::data::SpellDef* spell = rules::magic::spell(game, *shown)) {
                const bool evil = spell->target == ka::data::SpellTarget::Enemy ||
                                  spell->target == ka::data::SpellTarget::OneEnemy;
                audio::cue(evil ? audio::Cue::Kind::SpellEvil : audio::Cue::Kind::SpellGood);
                map.spell_effect(*shown);
            }
        }
        return std::nullopt;
    }
    return tribute_view(game, rules::economy::decline_offer(game), mana);
}

// Called repeatedly while village_texts looks for a size that fits, so it must stay free of side
// effects. The wrap width follows s alone: a smaller size fits more words on a line and gives
// fewer lines.
std::vector<Line> village_lines(const rules::game::Game& game, const BuildingView& view,
                                rules::game::LocationIndex at, float s, float size) {
    std::vector<Line> out;
    const auto* place = place_at(game, at);
    const float width = 598 * s;
    const std::string owner = place ? place->owner_name : std::string();
    // A village with no owner's name (the built-in demo's) is greeted by its
    // people: the named greeting would lose its subject.
    const std::string greeting =
        owner.find_first_not_of(' ') == std::string::npos
            ? std::string(
                  i18n::tr("You enter the village, and its people greet you with reverence."))
            : replaced(older_or("Building", "AboutVillage",
                                "You enter the village, and the local #NAME1 greets you with "
                                "reverence."),
                       "#NAME1", owner);
    wrapped(out, greeting, width, size, gfx::Color{0.9960784f, 0.9960784f, 0.9960784f, 1.0f});
    out.push_back(Line{std::string(), gfx::Color{0.9960784f, 0.9960784f, 0.9960784f, 1.0f}});
    // The "already taken" text needs both amounts below 1; a village with mana but no gold still
    // gets the mana text.
    if (view.tribute_gold < 1 && view.tribute_mana < 1) {
        wrapped(out,
                older_or("Building", "VillageEmpty",
                         "The tribute of this village has already been taken: there is nothing "
                         "left but to bid the headman farewell."),
                width, size, gfx::Color{1.0f, 0.6862745f, 0.33333334f, 1.0f});
        return out;
    }
    const gfx::Color gold{1.0f, 1.0f, 0.60784316f, 1.0f};
    if (view.tribute_gold > 0) {
        wrapped(out,
                older_or("Building", "VillageFullGold",
                         "As a nobleman you collect the village's tax, promising to hunt the "
                         "robbers and shield the peasants from heretics and hostile lords."),
                width, size, gold);
        // The blank line separates the two texts, so it is added only when both are shown.
        if (view.tribute_mana > 0) out.push_back(Line{std::string(), gold});
    }
    if (view.tribute_mana > 0)
        wrapped(out,
                older_or("Building", "VillageFullMana",
                         "The grateful peasants pray for your magic power to grow."),
                width, size, gfx::Color{0.5294118f, 1.0f, 1.0f, 1.0f});
    return out;
}

// Draws the text box, then the two amounts with their pictures. x and y are the window's corner,
// and the offsets are in units of s.
void village_texts(const rules::game::Game& game, const BuildingView& view,
                   rules::game::LocationIndex at, float x, float y, float s, float size,
                   float step) {
    const auto lines_at = [&](float f) { return village_lines(game, view, at, s, size * f); };
    // Tries text scales until the lines and 28 scaled pixels of padding fit into 193. At s = 1 and
    // a step of 17, nine lines need 28 + 153 = 181 and fit, while ten need 198 and call for
    // smaller text. The lines are wrapped anew for each trial, because their number changes with
    // the size.
    const float fitted = display::text_o_fitting(s, [&](float t) {
        const float f = t / s;
        return 28 * s + static_cast<float>(lines_at(f).size()) * step * f <= 193 * s;
    });
    const float f = fitted / s;
    const std::vector<Line> lines = lines_at(f);
    const float used = 28 * s + static_cast<float>(lines.size()) * step * f;
    const gfx::Rect box{x + 18 * s, y + 45 * s, 598 * s, std::min(used, 193 * s)};
    chrome::shaded_text_box(box, 0.3f);
    // Text that still does not fit is centred on the box and overflows evenly at both ends. Twelve
    // lines of 17 in a box of 193 start 5.5 above it, so draw_lines drops the first and the last.
    const float top = used <= 193 * s
                          ? box.y + 14 * s
                          : box.y + (box.h - static_cast<float>(lines.size()) * step * f) / 2;
    draw_lines(lines, box, top, step * f, size * f);

    const auto amount = [&](std::string_view picture, std::int32_t value, float px, float cx,
                            std::string name, gfx::Color colour) {
        // An amount below 1 takes the picture's "_Empty" variant and an equals sign: 50 reads
        // "Money + 50", none reads "Money = 0". A missing picture leaves the label in place.
        const std::string art = std::string(picture) + (value < 1 ? "_Empty" : "");
        if (auto t = chrome::win(art))
            paint::image(*t, gfx::Rect{px, y + 279 * s, 160 * s, 160 * s}, gfx::WHITE);
        const std::string label = name + (value >= 1 ? " + " : " = ") + std::to_string(value);
        chrome::shadow_centered(label, cx, y + 255 * s + size, size, colour);
    };
    amount("Village_Gold", view.tribute_gold, x + 131 * s, x + 211 * s,
           older_or("Building", "Gold", "Money"), gfx::Color{1.0f, 1.0f, 0.60784316f, 1.0f});
    amount("Village_Mana", view.tribute_mana, x + 342 * s, x + 422 * s,
           older_or("Building", "Mana", "Magic"), gfx::Color{0.21568628f, 0.7058824f, 1.0f, 1.0f});
}

// Works out scale, window and button size for both windows, so that they share one geometry. It
// also reports the window as drawn, so it belongs in a frame that really shows one.
Popup popup(std::string_view button_art) {
    // The harbour's and the village's window stand over the map.
    widgets::window_drawn();
    const float k = chrome::k();
    float s = k * 0.9375f;
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float bar = chrome::bar_height();
    // Large windows may grow to what the screen holds, up to a cap, but never fall below the
    // normal scale. With k = 1, a 1280 x 1000 screen, a bar of 40 and DP at 0, the fit is min(2,
    // 1.85) and the cap 2, so s becomes about 1.85 instead of 0.9375.
    if (display::LARGE_WINDOWS.load()) {
        const float fit = std::min((sw - 12) / 634, (sh - bar - 4) / 516);
        const float dp = display::DP.load();
        const float cap = dp > 0 ? dp : 2 * k;
        s = std::max(s, std::min(fit, cap));
    }
    const PopupButton b = popup_button(button_art, s);
    const float w = std::round(634 * s);
    // Extra height needed by the buttons is added to the window, not taken from its content.
    const float h = std::round(516 * s + b.extra);
    const float x = std::round((sw - w) / 2);
    // Centred in the space above the bar, but kept at least 2 pixels from the top when the window
    // is taller than that space.
    const float y = std::round(std::max((sh - bar - h) / 2, 2.0f));
    return Popup{s, gfx::Rect{x, y, w, h}, b.w, b.h};
}

// Draws the window and handles its input in the same call. Hiring, cancelling, the close button
// and Escape all end it; otherwise the backdrop's result goes through.
std::optional<Screen> harbour_window(Frame& in, BuildingView& view,
                                     std::optional<Screen> events_result,
                                     std::optional<Screen> backdrop_result) {
    rules::game::Game& game = in.game;
    const auto* place = place_at(game, game.location);
    if (!place) return closing(std::move(events_result));
    const Popup p = popup("Btn3Up");
    const float s = p.s;
    const gfx::Rect& r = p.rect;
    const chrome::Lifted lifted = chrome::lifted_title(r, chrome::grown_title_factor());
    const chrome::Styled styled =
        chrome::window_styled(lifted.rect, place->name, 0, true, std::nullopt, lifted.grow);

    if (auto pic = chrome::win("S_Shipyard")) {
        // Limits the drawn size to the window's inside. The source rectangle is this size divided
        // by s, so a picture that is too large is cropped at its right and bottom, not squeezed:
        // at s = 1 and a window 634 wide, a picture of 700 shows its left 624 pixels.
        const float pw = std::min(static_cast<float>(pic->width()) * s, r.w - 10 * s);
        const float ph = std::min(static_cast<float>(pic->height()) * s, r.h - 34 * s);
        paint::image(*pic, gfx::Rect{0, 0, pw / s, ph / s},
                     gfx::Rect{r.x + 5 * s, r.y + 32 * s, pw, ph}, gfx::WHITE);
    }
    const std::int32_t price = rules::ships::ship_price(game);
    const bool affordable = price <= game.gold;

    const std::string about = replaced(
        older_or("Building", "AboutShipyard",
                 "You have entered a harbour owned by #NAME1. The harbour master tells you that a "
                 "ship can be hired here.\n\nThe terms are simple: for a fixed price the ship "
                 "takes you anywhere on the coast. When you go ashore, it stays and waits for you "
                 "to come back."),
        "#NAME1", place->owner_name);
    const auto lines_at = [&](float size) {
        std::vector<Line> lines;
        // Wrapped 32 scaled pixels narrower than the box, which leaves centred text a margin of at
        // least 16 on either side.
        wrapped(lines, about, 598 * s - 32 * s, size, gfx::Color{1.0f, 0.86f, 0.58f, 1.0f});
        // The warning is part of the measured lines, so it shrinks with the rest and cannot push
        // the text out of the box unnoticed.
        if (!affordable) {
            lines.push_back(Line{std::string(), gfx::Color{1.0f, 0.86f, 0.58f, 1.0f}});
            wrapped(lines,
                    older_or("Building", "NoMoneyForShip",
                             "You have no money to hire a ship right now!"),
                    598 * s - 32 * s, size, gfx::Color{1.0f, 0.33f, 0.25f, 1.0f});
        }
        return lines;
    };
    const float base_size = std::round(15 * s);
    const float base_step = std::round(17 * s);
    // Same fit as in village_texts: font size and line step shrink by one factor, and the text is
    // wrapped again for each trial.
    const float fitted = display::text_o_fitting(s, [&](float t) {
        const float f = t / s;
        return static_cast<float>(lines_at(base_size * f).size()) * base_step * f + 28 * s <=
               193 * s;
    });
    const float f = fitted / s;
    const float size = base_size * f;
    const float step = base_step * f;
    const std::vector<Line> lines = lines_at(size);
    const float used = static_cast<float>(lines.size()) * step + 28 * s;
    const gfx::Rect box{r.x + 18 * s, r.y + 45 * s, 598 * s, std::min(used, 193 * s)};
    chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(box);
    chrome::text_box_frame(box);
    const float top = used <= 193 * s
                          ? box.y + 14 * s
                          : box.y + (box.h - static_cast<float>(lines.size()) * step) / 2;
    draw_lines(lines, box, top, step, size);

    const std::string price_line =
        older_or("Building", "CostShip", "Price of hiring a ship") + " = " + std::to_string(price);
    // Placed from the bottom of the box, so it moves up when the text is short. The window has no
    // fixed line for it.
    chrome::shadow_centered(price_line, r.x + r.w / 2, box.y + box.h + step + size * 0.5f, size,
                            gfx::Color{1.0f, 0.82f, 0.42f, 1.0f});

    const float by = r.y + r.h - 10 * s - p.bh;
    const bool hire = widgets::button(r.x + 10 * s, by, p.bw, p.bh,
                                      older_or("Building", "BuyShip", "Hire a ship"), affordable);
    const bool cancel = widgets::button(r.x + r.w - p.bw - 10 * s, by, p.bw, p.bh,
                                        older_or("Buttons", "Cancel", "Cancel"), true);
    bool close = false;
    if (hire) {
        // The window closes whether or not the ship was hired; the sound is played only for a
        // successful hire.
        if (rules::ships::rent_ship(game).answer == rules::ships::Rent::Hired)
            audio::cue(audio::Cue::Kind::ItemGold);
        close = true;
    } else if (styled.closed) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        close = true;
    } else if (cancel) {
        close = true;
    } else if (escape_now()) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        close = true;
    }
    if (close) return closing(std::move(events_result));
    return staying(std::move(events_result), std::move(backdrop_result), view);
}

// Shows the village's text and amounts until the player confirms. There is no way to cancel: OK,
// its key, the close button and Escape all lead to the same closing steps.
std::optional<Screen> village_window(Frame& in, BuildingView& view,
                                     std::optional<Screen> events_result,
                                     std::optional<Screen> backdrop_result) {
    rules::game::Game& game = in.game;
    const auto* place = place_at(game, game.location);
    if (!place) return closing(std::move(events_result));
    const Popup p = popup("Btn1Up");
    const float s = p.s;
    const gfx::Rect& r = p.rect;
    const chrome::Lifted lifted = chrome::lifted_title(r, chrome::grown_title_factor());
    const chrome::Styled styled =
        chrome::window_styled(lifted.rect, place->name, 0, true, std::nullopt, lifted.grow);
    if (auto pic = chrome::win("S_Village"))
        paint::image(*pic, gfx::Rect{r.x + 4 * s, r.y + 31 * s, r.w - 8 * s, 428 * s}, gfx::WHITE);
    chrome::steel_outline(gfx::Rect{r.x + 2 * s, r.y + r.h - 56 * s, r.w - 4 * s, 2 * s}, s, 2, s);
    chrome::steel_outline(gfx::Rect{r.x + 4 * s, r.y + 31 * s, r.w - 8 * s, r.h - 89 * s}, s, 1, s);
    ka_font::with_original_face(ka_font::Face::Body, [&] {
        village_texts(game, view, *game.location, r.x, r.y, s, std::round(15 * s),
                      std::round(17 * s));
    });
    const bool ok = widgets::button(r.x + (r.w - p.bw) / 2, r.y + r.h - 10 * s - p.bh, p.bw, p.bh,
                                    older_or("Buttons", "Ok", "OK"), true);
    // A notice set while the window is up (a refused quick save, a map
    // event's message); not the tribute line the arrival left.
    if (!view.village_seen) {
        view.village_seen = true;
        view.found_notice = in.notice;
    }
    // Once the notice differs from the remembered one, the memory is dropped. If "A" was there on
    // arrival, then "B" came and later "A" again, that second "A" is shown.
    if (view.found_notice && in.notice != view.found_notice) view.found_notice.reset();
    // In the lower pane, just above the OK strip.
    if (in.notice && in.notice != view.found_notice)
        notice_box(*in.notice, r.x + r.w / 2, r.y + r.h - 56 * s - 6 * s - std::round(30 * s), s);

    bool key_confirm = false;
    // The key confirms on release, and only if its press was seen while this window was up. A key
    // still held from the map or a dialog therefore cannot close the window when it is let go. The
    // flag must outlive the frame, as press and release usually fall into different ones.
    if (widgets::ok_key_pressed()) VILLAGE_KEY.slot() = true;
    if (widgets::ok_key_released() && VILLAGE_KEY.slot()) {
        key_confirm = true;
        VILLAGE_KEY.slot() = false;
    }
    bool confirmed = ok;
    // The sound here is for the ways of confirming other than the OK button.
    if (!confirmed && (key_confirm || styled.closed || escape_now())) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        confirmed = true;
    }
    if (!confirmed) return staying(std::move(events_result), std::move(backdrop_result), view);
    // Cleared on every way out, so a press begun here and ended by a click does not count in the
    // next village.
    VILLAGE_KEY.slot() = false;
    if (view.tribute_taken) audio::cue(audio::Cue::Kind::ItemGold);
    // The notice has been on view in this window, so it is dropped before the map returns.
    in.notice.reset();
    return closing(std::move(events_result));
}

}  // namespace ui::building_view
