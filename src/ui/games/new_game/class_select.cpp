/*
 * Runs one frame of the hero class screen and answers with the next screen, or with none while
 * this one stays. What must outlive a frame is kept in shared slots: the opening frame fills them
 * from the map and `leave` clears the open mark, the save and the question, so the next visit
 * starts fresh. A frame first places the window, then draws cards, name box, paper and buttons
 * while collecting clicks, and only then acts on them. A start over an existing save passes
 * through a question, which holds back the other controls until it is answered. The
 * characteristics on the paper come from `stat_rows`, built from the same rules content that the
 * start is checked against.
 */
#include "ui/games/new_game/class_select.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ka/kam.h"
#include "rules/content/units.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/requests.h"
#include "ui/core/saves_move_busy.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/games/class_select.h"
#include "ui/games/new_game/model.h"
#include "ui/games/new_game/state.h"
#include "ui/games/saves/question_box.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/install/map_import.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::new_game {

namespace {

using ka::data::Stat;

constexpr gfx::Color OUTLINE{0.8f, 0.8f, 0.84f, 1.0f};
constexpr gfx::Color NAME{1.0f, 1.0f, 0.6078f, 1.0f};
constexpr gfx::Color DESCRIPTION{1.0f, 0.86f, 0.55f, 1.0f};
constexpr gfx::Color BONUS{0.45f, 0.70f, 1.0f, 1.0f};
constexpr gfx::Color PLACEHOLDER{0.65f, 0.62f, 0.55f, 1.0f};

// The views point at string literals, so they stay valid for the whole run. `picture` names the
// window art; the two texts are the English ones, shown translated unless the Russian text is
// found.
struct ClassText {
    std::string_view picture;
    std::string_view description;
    std::string_view bonus;
};
// The order is fixed: index c stands for the map's offered class c, for hero unit c + 1 and for
// the text keys ending in c + 1. Moving an entry would pair a class with another's picture, story
// and unit.
constexpr std::array<ClassText, 3> CLASSES = {{
    {"Hero0",
     "A veteran of many cruel battles, the Knight has superb experience of war. Under the "
     "Church's protection he can withstand hostile spells.",
     "The army of this hero takes 10% less damage from enemy attacks (magic excepted)."},
    {"hero1",
     "The Archmage can call on the mighty forces of the world that ordinary people cannot "
     "command. In battle he binds the enemy.",
     "The Archmage casts spells twice as fast for 50% less mana, but his army gets no bonuses."},
    {"hero2",
     "The Ranger is a fast and accurate shot who finds his way anywhere. Watching nature, he has "
     "learnt the secrets of healing wounds fast.",
     "The army of this hero travels 20% faster, and the wounded heal 20% of their hits every "
     "day."},
}};

// The older game's own text, used in Russian only; none when it is missing
// or empty.
std::optional<std::string> own_text(std::string_view section, std::string_view key) {
    if (i18n::lang() != i18n::Lang::Ru) return std::nullopt;
    std::optional<std::string> t = chrome::window_text(section, key);
    if (!t || t->empty()) return std::nullopt;
    return t;
}

// The older game's own text in Russian, else the translated English.
std::string own_or(std::string_view section, std::string_view key, std::string_view english) {
    // The string is moved out of the optional, which would otherwise be copied.
    if (std::optional<std::string> t = own_text(section, key)) return std::move(*t);
    return std::string(i18n::tr(english));
}

// Must run on each way out to another screen. If `HERO_OPEN` stayed set, the next visit would skip
// the opening block and show the previous map's save and name. The chosen class and the name need
// no clearing, since that block sets them again.
void leave() {
    HERO_OPEN.slot() = false;
    HERO_SLOT.slot().reset();
    HERO_ASK.slot() = false;
}

bool marble_button(gfx::Rect r, std::string_view label, bool enabled, float t) {
    const widgets::ButtonFlags f = widgets::button_state(r, enabled);
    chrome::marble_frame(r, enabled, f.down, f.hovered);
    ka_font::with_face(ka_font::Face::Body, [&] {
        chrome::button_label(r, label, enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED);
    });
    (void)t;
    return f.clicked && enabled;
}

}  // namespace

// Gives no rows for a unit the content lacks, so the paper's right half then stays blank. The
// order of the calls below is the order on the paper.
std::vector<StatRow> stat_rows(const rules::content::Content& content, std::uint32_t unit) {
    if (!content.try_unit(rules::content::UnitId(unit))) return {};
    const auto stats = rules::units::Stats::of_level(content, rules::content::UnitId(unit), 1);
    std::vector<StatRow> rows;
    const auto add = [&](std::string_view key, std::string_view english, std::int32_t value,
                         bool percent) {
        rows.push_back(
            {own_or("Skills", key, english), std::to_string(value) + (percent ? "%" : "")});
    };
    add("SHit", "Hits", stats.max_hp(), false);
    // Attack and defence rows appear only above zero, so a class without ranged attack has no such
    // row. Hits, initiative and actions are listed whatever their value.
    if (stats[Stat::AttackBlow] > 0)
        add("SAttackBlow", "Melee attack", stats[Stat::AttackBlow], false);
    if (stats[Stat::DefenceBlow] > 0)
        add("SDefenceBlow", "Melee defence", stats[Stat::DefenceBlow], false);
    if (stats[Stat::AttackShot] > 0)
        add("SAttackShot", "Ranged attack", stats[Stat::AttackShot], false);
    if (stats[Stat::DefenceShot] > 0)
        add("SDefenceShot", "Ranged defence", stats[Stat::DefenceShot], false);
    // `magic` is optional and must be tested before the switch reads it. The school only picks the
    // label; the number is the same magic power stat.
    if (stats.magic && stats[Stat::MagicPower] > 0) {
        switch (*stats.magic) {
            case ka::data::MagicSchool::Life:
                add("SMagicLife", "Life magic power", stats[Stat::MagicPower], false);
                break;
            case ka::data::MagicSchool::Elemental:
                add("SMagicElemental", "Elemental magic power", stats[Stat::MagicPower], false);
                break;
            case ka::data::MagicSchool::Death:
                add("SMagicDeath", "Death magic power", stats[Stat::MagicPower], false);
                break;
        }
    }
    const std::int32_t life = stats[Stat::ProtectLife];
    const std::int32_t death = stats[Stat::ProtectDeath];
    const std::int32_t elemental = stats[Stat::ProtectElemental];
    // Three equal protections fold into one row: 20, 20, 20 gives a single "Immunity to magic
    // 20%", while 20, 20, 0 gives separate life and death rows. The test above zero keeps three
    // zeros from being shown as an immunity of 0%.
    if (life == death && death == elemental && death > 0) {
        add("SProtectAllMagic", "Immunity to magic", death, true);
    } else {
        if (life > 0) add("SProtectLife", "Life magic protection", life, true);
        if (death > 0) add("SProtectDeath", "Death magic protection", death, true);
        if (elemental > 0) add("SProtectElemental", "Elemental magic protection", elemental, true);
    }
    add("SInitiative", "Initiative", stats[Stat::Initiative], false);
    add("SManevres", "Actions", stats[Stat::Manevres], false);
    return rows;
}

std::optional<Screen> class_select(GameSlot& game, const screens::ContentRef& builtin,
                                   const GameMap* game_map, const screens::ContentRef& install,
                                   const assets::Assets& assets) {
    // The code below dereferences the map, its scenario and `install` without further tests, so
    // this check has to stay ahead of it.
    if (!game_map || !game_map->scenario || !install || !chrome::win("Win-marble"))
        return screens::class_select(game, builtin, game_map, install, assets);
    const ka::kam::Scenario& map = *game_map->scenario;
    // Built anew each frame from the experimental switch, so the unit name, the characteristics
    // and the refusal check further down agree on one set of rules.
    const rules::content::Content content = install->with_experimental(EXPERIMENTAL.slot());

    // Runs only on the first frame of a visit; later frames must not repeat it, or they would
    // overwrite the name being typed and the class picked.
    if (!HERO_OPEN.slot()) {
        HERO_OPEN.slot() = true;
        // The install's default name starts selected whole, so the first key
        // typed replaces it; without one the name starts empty and the box
        // shows "(no name)" in its place.
        std::optional<std::string> own = own_text("NewHero", "PrivateHeroName");
        constexpr std::size_t END = std::numeric_limits<std::size_t>::max();
        screens::HERO_EDIT.slot() = text_edit::TextEdit{END, own ? 0 : END};
        screens::HERO_NAME.slot() = std::move(own).value_or(std::string());
        screens::HERO_TYPING.slot() = false;
        // The map's name is what its saves record as the file.
        HERO_SLOT.slot() = map_slot_of(game_map->name);
        // A map that offers no class has nothing to choose, so the screen closes at once. `leave`
        // is needed here because the open mark is already set.
        const auto first = map.header.first_offered_class();
        if (!first) {
            leave();
            return Screen(screens::MainMenu{});
        }
        HERO.slot() = static_cast<std::size_t>(*first);
    }
    const std::array<bool, 3> offered = map.header.offered_classes();
    // The clamp keeps the index inside the three-entry arrays even if the slot holds a larger
    // number.
    std::size_t chosen = std::min<std::size_t>(HERO.slot(), 2);
    // Read once, so the whole frame works with one answer. A question raised at the end of this
    // frame is drawn from the next one, and the press that raised it cannot also answer it.
    const bool ask = HERO_ASK.slot();

    main_menu::draw_backdrop();
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    // The height grows with the buttons, which are 34 units high times t and start at 470. With t
    // = 1 they end at 504 of 516, with t = 1.5 at 521 of 533: 12 units stay free below them.
    const float H = 516.0f + 34.0f * (t - 1.0f);
    window_layout::KeepScale keep;
    float k = chrome::k();
    gfx::Rect win;
    // The portrait placement is tried first, then the sideways one; when neither applies the
    // window is centred below.
    std::optional<window_layout::Placement> placed = window_layout::portrait_title_now(632.0f, H);
    if (!placed) placed = window_layout::sideways_now(632.0f, H);
    if (placed) {
        (void)window_layout::window_scale(false, 632.0f, H);
        win = {placed->x, placed->y, placed->w, placed->h};
        // A placement without a positive scale keeps the former k, so sizes never collapse to
        // zero.
        k = placed->s > 0 ? placed->s : k;
    } else {
        const float sw = frame_state::screen_w();
        const float sh = frame_state::screen_h();
        // The top sits 202 units below the canvas top unless the bottom would then leave the
        // screen. With k = 1, the canvas top at 0 and a height of 600, the smaller of 202 and 84
        // wins, so the window starts at 84.
        win = {std::round((sw - 632.0f * k) / 2.0f),
               std::min(chrome::canvas_top() + 202.0f * k, sh - H * k), 632.0f * k, H * k};
    }
    // The on-screen keyboard lifts the window, never lowers it.
    if (const float kb = display::KEYBOARD.load(); kb > 0.0f) {
        const float top_inset = display::safe_insets().top;
        const float kb_top = frame_state::screen_h() - kb;
        if (kb_top < win.y + win.h) {
            // Raises the window until its bottom rests on the keyboard's top edge, but not above
            // the top inset. A window from 250 to 550 with the keyboard starting at 500 moves up
            // to 200.
            float y = std::max(win.y - (win.y + win.h - kb_top), top_inset);
            // When the window is taller than the room left, the name box matters most: it lies 207
            // units down, so this offset puts it right at the top inset while the player types.
            if (win.h > kb_top - top_inset) y = top_inset - 207.0f * k;
            win.y = std::min(win.y, y);
        }
    }
    // Turns window units into screen coordinates. It reads `win` and `k` by reference, so it must
    // be used after the placement and the keyboard lift are finished.
    const auto at = [&](float x, float y, float w, float h) {
        return gfx::Rect{win.x + x * k, win.y + y * k, w * k, h * k};
    };
    // Only remembered here and acted on at the end, so the frame is still drawn in full.
    const bool closed = chrome::window_styled(
                            win, own_or("NewHero", "Title", "The hero's starting characteristics"),
                            0, true, std::nullopt, 1.0f)
                            .closed;

    // Cards are 160 wide and 197 apart, at x = 38, 235 and 432. The name box and the name frames
    // below use the same formula and must change with it.
    for (std::size_t c = 0; c < 3; ++c) {
        const gfx::Rect square = at(38.0f + 197.0f * static_cast<float>(c), 42.0f, 160.0f, 160.0f);
        const std::uint8_t fx = c == chosen ? 9 : (offered[c] ? 10 : 11);
        if (const auto picture = chrome::win_fx(CLASSES[c].picture, fx))
            paint::image(*picture, square, gfx::WHITE);
        else
            assets.draw_portrait(static_cast<std::uint32_t>(c + 1), false, square);
        chrome::silver_frame(square, k);
        // A class the map does not offer, or an open question, disables the card.
        const widgets::ButtonFlags f = widgets::button_state(square, offered[c] && !ask);
        if (f.hovered || (f.down && c != chosen)) paint::outline(square, k, OUTLINE);
        // The chosen card gets no empty frame, because the editable name box is drawn in that
        // place after the loop.
        if (c != chosen)
            if (const auto frame = chrome::win("nameframe"))
                paint::image(*frame, at(38.0f + 197.0f * static_cast<float>(c), 207.0f, 160, 22),
                             gfx::WHITE);
        // The name box, texts and characteristics follow the new choice within this frame; the
        // clicked card's own picture was already painted and changes on the next.
        if (f.clicked && offered[c] && !ask && c != chosen) {
            audio::cue(audio::Cue::Kind::MenuPress);
            chosen = c;
        }
    }
    HERO.slot() = chosen;

    const gfx::Rect name_box = at(38.0f + 197.0f * static_cast<float>(chosen), 207.0f, 160, 22);
    paint::fill(name_box, {0, 0, 0, 1});
    chrome::silver_frame(name_box, k);
    // The text is handed out of the lambda because the start needs it. "(no name)" is only
    // painted: an empty field passes an empty name on.
    const std::string name = ka_font::with_face(ka_font::Face::Body, [&] {
        const float size = ka_font::native_size(ka_font::Face::Body, 16.0f * k);
        const gfx::Rect field{name_box.x + 4.0f * k, name_box.y, name_box.w - 8.0f * k, name_box.h};
        const float baseline = name_box.y + name_box.h / 2.0f + 0.36f * size;
        std::string typed = screens::hero_name_field(field, baseline, {NAME, size});
        if (typed.empty())
            widgets::text(i18n::tr("(no name)"), field.x + 3.0f * k, baseline, size, PLACEHOLDER);
        return typed;
    });

    // The paper with the class's story and characteristics.
    const gfx::Rect paper = at(18, 240, 596, 210);
    if (const auto art = chrome::win("NewHero_Paper")) {
        paint::image(*art, paper, gfx::WHITE);
    } else {
        chrome::surface_alpha(paper, chrome::SurfaceKind::BoxPaper, 0.9f);
        chrome::text_box_frame(paper);
    }
    // Unit ids and text keys count from 1: the first card gives unit 1, "Descript1", "Bonus1" and
    // "HeroBonus1".
    const std::uint32_t n = static_cast<std::uint32_t>(chosen + 1);
    const std::string description =
        own_or("NewHero", "Descript" + std::to_string(n), CLASSES[chosen].description);
    const std::string bonus = own_or("NewHero", "Bonus" + std::to_string(n), CLASSES[chosen].bonus);
    ka_font::with_face(ka_font::Face::Body, [&] {
        const float size = 12.0f * k;
        const float step = 14.0f * k;
        const auto desc = widgets::wrap(description, 260.0f * k, size);
        // Narrower by the 22-unit icon and a 6-unit gap, matching the 28 units by which these
        // lines are indented when drawn.
        const auto bon = widgets::wrap(bonus, (260.0f - 22.0f - 6.0f) * k, size);
        const float col = paper.x + 28.0f * k;
        // Height of the column in unscaled units: 14 a line, 20 for the unit name and 6 before the
        // bonus. The bonus counts as at least two lines, so its 22-unit icon has room. Four
        // description lines and one bonus line make 28 + 56 + 26 = 110.
        const float used = static_cast<float>(std::max<std::size_t>(bon.size(), 2)) * 14.0f +
                           static_cast<float>(desc.size()) * 14.0f + 20.0f + 6.0f;
        // Centres the column on the 210-unit paper with at least 10 above it; the further 12 lead
        // from the top edge to the first baseline. A used height of 110 gives 50 + 12 = 62.
        float y = paper.y + (std::max(10.0f, (210.0f - used) / 2.0f) + 12.0f) * k;
        if (const auto* def = content.try_unit(rules::content::UnitId(n)))
            widgets::text_centered(def->name, col + 130.0f * k, y, 15.0f * k, gfx::WHITE);
        y += 20.0f * k;
        for (const auto& line : desc) {
            chrome::shadow_text(line, col, y, size, DESCRIPTION);
            y += step;
        }
        y += 6.0f * k;
        // y is a text baseline, so the icon starts 12 units higher to stand beside the first line.
        chrome::trait_icon("HeroBonus" + std::to_string(n), col, y - 12.0f * k, 22.0f * k);
        for (const auto& line : bon) {
            widgets::text(line, col + 28.0f * k, y, size, BONUS);
            y += step;
        }
        const float size16 = ka_font::native_size(ka_font::Face::Body, 16.0f * k);
        const auto rows = stat_rows(content, n);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const float ry = paper.y + (50.0f + 18.0f * static_cast<float>(i)) * k;
            // Labels start at 314 and are cut at 225 units, ending by 539. Values end at 572,
            // which leaves 33 units for the number.
            widgets::text(widgets::ellipsize(rows[i].label, 225.0f * k, size16),
                          paper.x + 314.0f * k, ry, size16, NAME);
            const float vw = widgets::measure(rows[i].value, size16).width;
            widgets::text(rows[i].value, paper.x + paper.w - 24.0f * k - vw, ry, size16,
                          gfx::WHITE);
        }
    });
    paint::fill({win.x, win.y + 460.0f * k, win.w, k}, OUTLINE);

    // This is a reference into the shared slot, which `leave` empties, so nothing may be read
    // through it after that call.
    const auto& slot = HERO_SLOT.slot();
    // The right edge stays at 622 and larger text widens the buttons to the left. With t = 1
    // Cancel covers 528 to 622 and Start 424 to 518.
    const gfx::Rect cancel = at(622.0f - 94.0f * t, 470.0f, 94.0f * t, 34.0f * t);
    const gfx::Rect start = at(622.0f - 2.0f * 94.0f * t - 10.0f, 470.0f, 94.0f * t, 34.0f * t);
    const bool free = !ask;
    bool continue_clicked = false;
    if (slot) {
        const std::string label(i18n::tr("Continue"));
        // Measured in screen units and divided by k, since the width below is in window units and
        // is multiplied by k again.
        const float lw = ka_font::with_face(ka_font::Face::Body, [&] {
            return widgets::measure(label, chrome::button_label_size(start, label)).width / k;
        });
        // Grows for long translations: at t = 1 a label of 50 units keeps the width of 94, one of
        // 80 needs 112.
        const float cw = std::max(94.0f * t, 32.0f * t + lw);
        const gfx::Rect cont{start.x - 10.0f * k - cw * k, start.y, cw * k, start.h};
        continue_clicked = marble_button(cont, label, free, t);
    }
    const bool start_clicked = marble_button(start, own_or("NewHero", "Start", "Start"), free, t);
    const bool cancel_clicked =
        marble_button(cancel, own_or("Buttons", "Cancel", "Cancel"), free, t);

    if (continue_clicked && slot) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        // The path must be copied before `leave` resets the slot. No game is loaded here and
        // `game` is untouched; the request only names the file.
        CONTINUE_REQUEST.slot() = slot->first.string();
        leave();
        return Screen(screens::MainMenu{});
    }

    bool go = false;
    if (ask) {
        const std::string date = slot ? slot->second.date : std::string();
        const auto answer = saves::question_box(
            i18n::tr("New game"),
            i18n::fill(i18n::tr("Start this map anew? Your last game on it ({date}) will be "
                                "replaced at the new game's first autosave."),
                       {{"date", date}}),
            false);
        // No answer yet leaves the question open for the next frame. Yes and No both close it, and
        // only Yes goes on to the start.
        if (answer) {
            HERO_ASK.slot() = false;
            go = *answer == saves::Answer::Yes;
        }
    } else {
        bool enter = false;
        if (!widgets::BLOCKED.slot() && widgets::enter_pressed()) {
            // With `DP` above zero, an Enter pressed while typing only ends the typing, and
            // another one starts the game. Otherwise Enter starts at once, even from the name
            // field.
            if (display::DP.load() > 0) {
                const bool typing = screens::HERO_TYPING.slot();
                screens::HERO_TYPING.slot() = false;
                enter = !typing;
            } else {
                enter = true;
            }
        }
        if (start_clicked || enter) {
            // An existing save on this map turns the start into a question; without one there is
            // nothing to replace.
            if (slot)
                HERO_ASK.slot() = true;
            else
                go = true;
        }
    }
    if (go) {
        if (saves_move::busy()) {
            diag::log("saves move: the start waits until the folder is read");
            return std::nullopt;
        }
        // A class whose hero unit the install lacks cannot start: the refusal
        // shows over this screen, which stays. The Enter that asked is used
        // up, so that it does not close the refusal at once.
        if (map_import::hero_refused(game_map->name, map.title, static_cast<std::uint8_t>(chosen),
                                     content)) {
            widgets::SWALLOWED.slot() = true;
            return std::nullopt;
        }
        auto started = screens::start_game(builtin, game_map, install,
                                           static_cast<std::uint8_t>(chosen), name);
        // `game` has not been touched yet, so a failed start leaves the former game as it was. The
        // Enter is used up for the same reason as above.
        if (!started) {
            map_import::start_refused(game_map->name, map.title, started.error());
            widgets::SWALLOWED.slot() = true;
            return std::nullopt;
        }
        audio::cue(audio::Cue::Kind::ButtonDown);
        // Reached only after a successful start, so a refused one does not keep the rules choice.
        keep_rules(EXPERIMENTAL.slot());
        game.reset();
        game = std::move(*started);
        leave();
        return Screen(screens::WorldMap{});
    }
    // Tests the value read at the start of the frame, not the slot: an Escape that has just
    // answered the question must not close this screen as well.
    if (!ask && (cancel_clicked || closed || widgets::key(widgets::keys::ESCAPE))) {
        leave();
        return Screen(screens::MainMenu{});
    }
    return std::nullopt;
}

}  // namespace ui::new_game
