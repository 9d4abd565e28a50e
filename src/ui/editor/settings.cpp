/*
 * Draws the settings window anew each frame and turns what the user did into one SettingsAction.
 * `window` reads the stored settings, lets the open tab's function edit a copy through one Form,
 * and compares the two: a difference becomes an EditSettings command that carries the whole copy.
 * Adding or removing a named character goes another way, as a command the tab itself builds. The
 * copy dies with the frame, so an edit lasts only if the caller applies the returned command to
 * the scenario.
 */
#include "ui/editor/settings.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "editor/doc.h"
#include "editor/palette.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/core/frame_state.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor::settings {

// Rows and columns follow the order of FACTIONS, and the matrices follow PRESET_NAMES, so these
// lists must change together. Every preset is symmetric and has 3 on the diagonal, a faction
// towards itself.
const std::array<Matrix, 4> PRESETS = {{
    {{{3, 2, 1, -2}, {2, 3, 1, -2}, {1, 1, 3, 1}, {-2, -2, 1, 3}}},
    {{{3, 2, 2, 2}, {2, 3, 2, 2}, {2, 2, 3, 2}, {2, 2, 2, 3}}},
    {{{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 3}}},
    {{{3, -3, -3, -3}, {-3, 3, -3, -3}, {-3, -3, 3, -3}, {-3, -3, -3, 3}}},
}};

namespace {

using form::Form;
using form::Options;
namespace command = ::editor::command;

// Lengths in minutes, with 30 days to every month: 1440 * 30 = 43200 and 43200 * 12 = 518400.
// `split` and `compose` must share them to stay inverses.
constexpr std::uint32_t YEAR = 518400;
constexpr std::uint32_t MONTH = 43200;
constexpr std::uint32_t DAY = 1440;

constexpr gfx::Color DIM{0.0f, 0.0f, 0.0f, 0.55f};
constexpr gfx::Color WINDOW{0.10f, 0.095f, 0.09f, 0.98f};

constexpr std::string_view TABS[] = {"Scenario", "Knight",   "Archmage",  "Ranger",
                                     "Factions", "Campaign", "Characters"};
constexpr std::string_view CLASSES[] = {"Knight", "Archmage", "Ranger"};
constexpr std::string_view FACTIONS[] = {"Player (green)", "Ally (blue)", "Neighbour (yellow)",
                                         "Enemy (red)"};
constexpr std::string_view PRESET_NAMES[] = {"Default", "All allied", "All neutral", "All at war"};
// Paired by index with the flag pointers in `campaign_tab`; in another order a checkbox would
// switch a flag its caption does not name.
constexpr std::string_view CARRIED[] = {"Gold",
                                        "Gods' favour",
                                        "Fame",
                                        "Experience and level",
                                        "Personal artefacts",
                                        "Whole inventory",
                                        "Whole army"};

// The upper limit for a start coordinate: a side of 50 cells gives 49. A side of 0 counts as 1 so
// that the subtraction cannot wrap, and the cap at 65535 keeps the cast to 16 bits exact.
std::uint16_t last_cell(std::uint32_t side) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::max(side, 1u) - 1u, 65535u));
}

// A marble button as wide as its caption allows; true when clicked. The
// row advances 26·k + 4.
bool marble(Form& f, std::string_view caption) {
    const float s = form::scale();
    const float h = 26.0f * s;
    bool clicked = false;
    // A button out of view is neither drawn nor tested for clicks, but the row advances all the
    // same, because the form's total height sets the scroll limit in `window`.
    if (f.visible(h)) {
        const float w = std::min(f.width, s * (widgets::measure(caption, 17.0f).width + 24.0f));
        const gfx::Rect box{f.x, f.y, w, h};
        const widgets::ButtonFlags flags = widgets::button_state(box, true);
        paint::fill(box, flags.hovered ? form::BUTTON_HOVER : form::BUTTON);
        paint::outline(box, 1.0f, form::LABEL);
        widgets::compact_label(caption, box, 2, form::BRIGHT);
        clicked = flags.clicked;
    }
    f.y += h + 4.0f;
    return clicked;
}

void scenario_tab(Form& f, command::Settings& c, const ka::kam::Scenario& scenario) {
    f.text("title", "Title", c.title);
    f.memo("description", "Description", c.description, 6);
    f.note(i18n::fill(i18n::tr("Map size {w} x {h} cells."),
                      {{"w", c.header.width}, {"h", c.header.height}}),
           form::LABEL);
    props::heading(f, "The clock starts at");
    // The minutes have no field; they stay in `clock` and return through `compose`. A start of
    // 44701 is year 0, month 2, day 1, 1:01, and changing the hour to 5 stores 44941, still one
    // minute past.
    Clock clock = split(c.header.clock_start);
    f.num_u32("year", "Year", clock.year, 0, MAX_YEAR);
    f.num_u32("month", "Month", clock.month, 1, 12);
    f.num_u32("day", "Day (0-29)", clock.day, 0, 29);
    f.num_u32("hour", "Hour", clock.hour, 0, 23);
    // A stored time past the last whole year may not take every date: the
    // stored minutes are kept then.
    if (const auto t = compose(clock)) c.header.clock_start = *t;
    props::heading(f, "End of the scenario");
    const Options events = form::event_options_none(scenario);
    f.pick_u16("victory", "Victory event", c.header.victory_event, events);
    f.pick_u16("defeat", "Defeat event", c.header.defeat_event, events);
    f.note(
        "The scenario ends when one of these events fires. Events are edited with the Events "
        "button.",
        form::LABEL);
}

// True when "Pick the start on the map" was clicked.
bool class_tab(Form& f, command::Settings& c, std::size_t k, const ka::kam::Scenario& scenario,
               const ::editor::palette::Names& names) {
    ka::kam::HeroClass& hc = c.header.classes[k];
    props::heading(f,
                   i18n::fill(i18n::tr("Start of the {class}"), {{"class", i18n::tr(CLASSES[k])}}));
    f.num_u16("x", "X", hc.start_x, last_cell(c.header.width));
    f.num_u16("y", "Y", hc.start_y, last_cell(c.header.height));
    const bool pick = marble(f, i18n::tr("Pick the start on the map"));
    f.num_u32("gold", "Gold", hc.gold, 0, 32767);
    f.num_u32("mana", "Mana", hc.mana, 0, 32767);
    f.pick_u8("building", "Start building", hc.start_building, form::building_options(scenario));
    props::heading(f, "Troops");
    const Options units = form::unit_options(names);
    f.troops("troops", units, hc.troops);
    props::heading(f, "Artefacts");
    const Options artefacts = form::artefact_options(names);
    for (std::size_t i = 0; i < hc.artefacts.size(); ++i)
        f.pick_u8("art" + std::to_string(i), i18n::fill(i18n::tr("Artefact {n}"), {{"n", i + 1}}),
                  hc.artefacts[i], artefacts);
    props::heading(f, "Spells and prayers");
    const Options spells = form::spell_options(names);
    for (std::size_t i = 0; i < hc.spells.size(); ++i)
        f.pick_u8("spell" + std::to_string(i), i18n::fill(i18n::tr("Spell {n}"), {{"n", i + 1}}),
                  hc.spells[i], spells);
    return pick;
}

void factions_tab(Form& f, command::Settings& c) {
    f.note("How each faction (row) feels about each faction, -3 (war) to 3 (friends).",
           form::LABEL);
    const float s = form::scale();
    const float h = 26.0f * s;
    if (f.visible(h)) {
        // Three gaps of 4 take the 12: a form 412 wide gives buttons of 100 at offsets 0, 104, 208
        // and 312.
        const float w = (f.width - 12.0f) / 4.0f;
        for (std::size_t i = 0; i < PRESETS.size(); ++i) {
            const gfx::Rect box{f.x + static_cast<float>(i) * (w + 4.0f), f.y, w, h};
            const widgets::ButtonFlags flags = widgets::button_state(box, true);
            paint::fill(box, flags.hovered ? form::BUTTON_HOVER : form::BUTTON);
            paint::outline(box, 1.0f, form::LABEL);
            widgets::compact_label(i18n::tr(PRESET_NAMES[i]), box, 2, form::BRIGHT);
            if (flags.clicked) {
                // Replaces all sixteen attitudes before the rows below are drawn, so they get the
                // new values in the same frame. `changed` supplies the command's merge key but
                // does not cause a command: a preset equal to the stored matrix leaves the copy as
                // it was.
                c.header.attitudes = PRESETS[i];
                f.changed = "relations";
            }
        }
    }
    f.y += h + 4.0f;
    for (std::size_t j = 0; j < 4; ++j) {
        props::heading(f, FACTIONS[j]);
        f.relations("r" + std::to_string(j), c.header.attitudes[j]);
    }
}

void campaign_tab(Form& f, command::Settings& c) {
    const Options kinds = {{0, std::string(i18n::tr("Standalone"))},
                           {1, std::string(i18n::tr("First map of a campaign"))},
                           {2, std::string(i18n::tr("Later campaign map"))}};
    f.pick_u8("kind", "Scenario kind", c.header.scenario_kind, kinds);
    f.text("campaign", "Campaign name", c.campaign_name);
    f.text("next", "Next map file", c.next_map);
    f.num_u8("picture", "Built-in picture", c.header.picture_number, 0, 255);
    props::heading(f, "The hero keeps from the previous map");
    ka::kam::Header& h = c.header;
    std::uint8_t* const flags[] = {&h.keep_gold,       &h.keep_favour,    &h.keep_fame,
                                   &h.keep_experience, &h.keep_artefacts, &h.keep_inventory,
                                   &h.keep_army};
    for (std::size_t i = 0; i < std::size(flags); ++i)
        props::checkbox(f, "carry" + std::to_string(i), CARRIED[i], *flags[i]);
}

// The command of Remove or "Add a named character", which apply at once.
std::optional<command::Command> characters_tab(Form& f, command::Settings& c,
                                               const ::editor::palette::Names& names) {
    f.note(
        "Named characters are unit types with a name; armies, events and the hero's squad can "
        "use them.",
        form::LABEL);
    std::optional<command::Command> out;
    const Options units = form::unit_options(names);
    for (std::size_t i = 0; i < c.named_characters.size(); ++i) {
        ka::kam::NamedCharacter& nc = c.named_characters[i];
        props::heading(f, i18n::fill(i18n::tr("Character {n}"), {{"n", i + 1}}));
        f.text("name" + std::to_string(i), "Character's name", nc.name);
        f.pick_u8("unit" + std::to_string(i), "Unit", nc.unit_kind, units);
        // `marble` stands first so that the button is drawn and the row advances even when a
        // command is already taken; `!out` then keeps the first one. The command counts characters
        // from 1, so index 0 is removed as 1.
        if (marble(f, i18n::tr("Remove")) && !out)
            out = command::RemoveNamedCharacter{static_cast<std::uint8_t>(i + 1)};
    }
    const float s = form::scale();
    const float h = 26.0f * s;
    if (f.visible(h)) {
        const std::string_view caption = i18n::tr("Add a named character");
        const float w = std::min(f.width, s * (widgets::measure(caption, 17.0f).width + 24.0f));
        if (widgets::small_button(f.x, f.y, w, h, caption,
                                  c.named_characters.size() < ka::kam::MAX_NAMED) &&
            !out) {
            out = command::AddNamedCharacter{std::string(i18n::tr("New character")), 1};
        }
    }
    f.y += h + 4.0f;
    return out;
}

}  // namespace

// Months count from 1, days from 0. For 1000000 the year is 1, the month 23 % 12 + 1 = 12, the day
// 694 % 30 = 4, and the 640 minutes left make 10:40.
Clock split(std::uint32_t t) {
    return {t / YEAR, (t / MONTH) % 12 + 1, (t / DAY) % 30, (t % DAY) / 60, t % 60};
}

std::optional<std::uint32_t> compose(const Clock& c) {
    // Summed in 64 bits so that a date too late gives a large number instead of wrapping. Year
    // 8285 starts at 4294944000, only 23295 minutes below the 32-bit limit, so its day 15 of month
    // 1 fits and its month 2 does not. A month of 0 wraps in `c.month - 1`, but the check below
    // then returns none. Day, hour and minutes are not range-checked.
    const std::uint64_t t = std::uint64_t{c.year} * YEAR + std::uint64_t{c.month - 1} * MONTH +
                            std::uint64_t{c.day} * DAY + std::uint64_t{c.hour} * 60 + c.minutes;
    if (c.month < 1 || t > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(t);
}

SettingsAction window(SettingsState& state, const ka::kam::Scenario& scenario,
                      const ::editor::palette::Names& names) {
    const float s = form::scale();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    paint::fill({0.0f, 0.0f, sw, sh}, DIM);
    const float m = std::min(sw - 40.0f, 720.0f);
    const float x = (sw - m) / 2.0f;
    const float h = std::max(sh - 80.0f, 300.0f);
    const gfx::Rect r{x, 40.0f, m, h};
    paint::fill(r, WINDOW);
    paint::outline(r, 2.0f, form::GOLD);
    widgets::text(i18n::tr("Scenario settings"), x + 14.0f, 68.0f,
                  ka_font::native_size(ka_font::FACE.slot(), 24.0f), form::GOLD);

    const float u = (m - 20.0f) / 7.0f;
    const std::uint32_t before = state.tab;
    for (std::uint32_t k = 0; k < 7; ++k) {
        if (widgets::toggle_button(x + 10.0f + static_cast<float>(k) * u, 80.0f, u - 2.0f,
                                   26.0f * s, i18n::tr(TABS[k]), state.tab == k))
            state.tab = k;
    }
    // The tabs differ in length, so the old tab's offset would open the new one partway down.
    if (state.tab != before) state.scroll = 0.0f;

    // The band keeps 14 below the tab row and 8 above the Close button at every scale. With s = 1
    // and h = 600 it runs from 120 to 580, and the button starts at 588.
    const float band_top = 120.0f + 26.0f * (s - 1.0f);
    const float band_h = h - 100.0f - 26.0f * (s - 1.0f) - 40.0f * s;
    const gfx::Rect band{x + 20.0f, band_top, m - 40.0f, band_h};
    Form f = Form::over("settings", band, state.scroll);

    const command::Settings stored = ::editor::doc::settings_of(scenario);
    command::Settings copy = stored;
    bool pick = false;
    std::optional<command::Command> at_once;
    // The tab must run before the scroll limit is worked out, since only then has f.y reached the
    // end of the content.
    switch (state.tab) {
        case 0:
            scenario_tab(f, copy, scenario);
            break;
        case 1:
        case 2:
        case 3:
            pick = class_tab(f, copy, state.tab - 1, scenario, names);
            break;
        case 4:
            factions_tab(f, copy);
            break;
        case 5:
            campaign_tab(f, copy);
            break;
        default:
            at_once = characters_tab(f, copy, names);
            break;
    }

    // An open popup or blocked or held input keeps the wheel from the form. The form is already
    // laid out here, so the new offset shows from the next frame.
    if (widgets::mouse_in(band) && !widgets::POPUP.slot() && !widgets::BLOCKED.slot() &&
        !input::HELD.slot()) {
        const float notches = input::mouse_wheel().y;
        if (notches != 0.0f) state.scroll -= 40.0f * notches;
    }
    // Clamped every frame, because the content can shrink under an old offset. Content 1000 high
    // in a band of 460 scrolls up to 560; content that fits stays at 0.
    state.scroll =
        std::clamp(state.scroll, 0.0f, std::max((f.y - f.start_y) - band_h + 20.0f, 0.0f));

    // The button comes first in the test so that it is drawn whatever Esc does. Esc closes the
    // window only when no field has the focus and no popup is open.
    const bool close =
        widgets::button(x + m - 20.0f - 130.0f * s, 40.0f + h - 12.0f - 40.0f * s, 130.0f * s,
                        40.0f * s, i18n::tr_ctx("button", "Close"), true) ||
        (!widgets::FOCUS.slot() && !widgets::POPUP.slot() && widgets::esc_pressed());
    // One action leaves per frame, in the order close, at-once command, edit, pick. Whatever comes
    // later in that order is dropped for this frame, including changes in the copy.
    if (close) return action::Close{};
    if (at_once) return action::Apply{std::string(), std::move(*at_once)};
    if (copy != stored) {
        return action::Apply{
            f.changed.value_or("settings"),
            command::EditSettings{std::make_unique<command::Settings>(std::move(copy))}};
    }
    // `pick` is set only in tabs 1 to 3, so the subtraction gives a class from 0 to 2.
    if (pick) return action::PickStart{static_cast<std::uint8_t>(state.tab - 1)};
    return action::Idle{};
}

}  // namespace ui::editor::settings
