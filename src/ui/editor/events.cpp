/*
 * Draws the pane for one event and turns what happened in it into one action. properties copies
 * the stored event, draws the name field and the tab buttons, and lets the chosen tab's body edit
 * the copy through Tab. An action the body returns wins; otherwise a copy that differs from the
 * stored event becomes an EditEvent, and an equal one gives None. The pair and row helpers lend
 * wider local values to the picks and write back those that fit the field. The chosen tab and the
 * scroll position live in EventsState between calls.
 */
#include "ui/editor/events.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/editor/event_tabs/hearth.h"
#include "ui/editor/event_tabs/heroes.h"
#include "ui/editor/event_tabs/places.h"
#include "ui/editor/event_tabs/result_1.h"
#include "ui/editor/event_tabs/result_2.h"
#include "ui/editor/props.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/text.h"

namespace ui::editor::events {

namespace {

namespace fields = ::editor::fields;
namespace ev = ::editor::events;
using form::Form;
using form::Options;
using props::checkbox;
using props::heading;

// Times count minutes: a day has 1440, a month 30 days and a year 12 such months.
constexpr std::uint32_t YEAR = 518400;
constexpr std::uint32_t MONTH = 43200;
constexpr std::uint32_t DAY = 1440;

// The order must match BODIES below, as state.tab indexes both. The button width in properties
// also counts on six tabs.
constexpr std::string_view TABS[] = {"Event and player", "Event and heroes", "Result 1",
                                     "Result 2",         "Places",           "Hearth"};

Options labelled(std::initializer_list<std::pair<std::int64_t, std::string_view>> list) {
    Options out;
    out.reserve(list.size());
    for (const auto& [v, label] : list) out.push_back({v, std::string(i18n::tr(label))});
    return out;
}

// A signed 16-bit threshold stored unsigned.
void threshold(Form& f, std::string_view key, std::string_view label, std::int16_t& field,
               std::uint16_t max) {
    f.threshold(key, label, field, max);
}

std::optional<EventsAction> event_and_player(Tab& t) {
    Form& f = t.form;
    ka::kam::Event& e = t.event;
    heading(f, "Event");
    f.pick_u8("kind", "Event type", e.kind,
              labelled({{1, "Global"}, {2, "Local"}, {3, "Quest"}, {4, "Rumour"}}));
    Options groups;
    for (std::int64_t g = 0; g < 6; ++g)
        groups.push_back({g, i18n::fill(i18n::tr("Group {n}"), {{"n", g + 1}})});
    f.pick_u8("group", "Group (list colour)", e.group_colour, groups);
    f.pick_u8("archetype", "For which hero", e.archetype,
              labelled({{0, "Every hero"}, {1, "Knight"}, {2, "Archmage"}, {3, "Ranger"}}));

    heading(f, "When");
    std::uint8_t relative = e.start_time == RELATIVE_START ? 1 : 0;
    const std::uint8_t was_relative = relative;
    checkbox(f, "relative", "Relative time only (another event sets its start)", relative);
    // The start is written just when the box is switched. Switching it off needs some real time,
    // and the scenario's starting clock supplies it.
    if (relative != was_relative)
        e.start_time = relative ? RELATIVE_START : t.scenario.header.clock_start;
    if (e.start_time != RELATIVE_START) {
        const std::uint32_t m = e.start_time;
        // The minutes are taken apart for the fields: 566227 is year 1, month 2, day 3 and hour 5,
        // with 7 minutes over. The month is shown from 1, while year and day count from 0.
        std::uint32_t year = std::min(m / YEAR, 2999u);
        std::uint32_t month = m / MONTH % 12 + 1;
        std::uint32_t day = m / DAY % 30;
        std::uint32_t hour = m % DAY / 60;
        const std::uint32_t shown_year = year;
        f.num_u32("year", "Start: year", year, 0, 2999);
        f.num_u32("month", "Month", month, 1, 12);
        f.num_u32("day", "Day (0-29)", day, 0, 29);
        f.num_u32("hour", "Hour", hour, 0, 23);
        // A stored year past the field's range stays as it is until the year is typed.
        const std::uint32_t base = year == shown_year ? m / YEAR * YEAR : year * YEAR;
        // The form has no field for minutes, so m % 60 carries them over. Without it, just showing
        // a start of 566227 would turn it into 566220, and properties would report an edit.
        e.start_time = base + (month - 1) * MONTH + day * DAY + hour * 60 + m % 60;
    }
    std::uint32_t hours = e.duration / 60u;
    const std::uint32_t shown_hours = hours;
    f.num_u32("duration", "Open for (hours)", hours, 0, 1092);
    // Stored minutes that are no whole hours survive until the field is changed: 90 shows as 1
    // hour and stays 90. The limit of 1092 hours is 65520 minutes, the last whole hour that fits
    // 16 bits.
    if (hours != shown_hours) ev::set_duration_hours(e, hours);
    if (e.duration != 0) {
        f.note(i18n::fill(i18n::tr("As the game reads it: {hours} hours (it takes the stored "
                                   "minutes as hours)."),
                          {{"hours", e.duration}}),
               EXPLAIN);
    }
    std::uint32_t days = e.repeat / 1440u;
    const std::uint32_t shown_days = days;
    f.num_u32("repeat", "Repeat every (days, 0 = no)", days, 0, 31);
    // The same guard for days: a repeat that is no multiple of 1440 is left alone until another
    // number of days is entered.
    if (days != shown_days) ev::set_repeat_days(e, days);
    std::uint8_t many = e.once == 0 ? 1 : 0;
    const std::uint8_t was_many = many;
    checkbox(f, "many", "Can happen many times", many);
    // The box shows the opposite of the stored flag. Writing on a switch alone leaves a stored
    // value other than 0 or 1 as it is.
    if (many != was_many) e.once = many ? 0 : 1;
    checkbox(f, "subordinate", "Subordinate (runs only when another event chains it)",
             e.subordinate);

    heading(f, "Other events");
    const Options events = form::event_options_none(t.scenario);
    ka::kam::EventConditions& c = e.conditions;
    event_pair(f, "yes", "Happened, answered yes", c.happened_yes_check, c.happened_yes, events);
    event_pair(f, "no", "Happened, answered no", c.happened_no_check, c.happened_no, events);
    event_pair(f, "not", "Not happened", c.not_happened_check, c.not_happened, events);
    const ev::TitleParts parts = ev::split_title(e.title);
    std::string test = parts.test;
    f.text("test_flag", "Check flag (X, or /X = not set)", test);
    // The title also holds the flag that Result 1 edits, so that part is passed back unchanged.
    if (test != parts.test) e.title = ev::with_flags(e.title, parts.action, test);
    // The check runs on the title after the edit, so the warnings match what would be stored.
    for (const std::string& problem : ev::flag_problems(e.title))
        f.note(i18n::fill(i18n::tr("Flag script: {m}"), {{"m", problem}}), WARNING);

    heading(f, "Question");
    checkbox(f, "ask", "Ask a yes/no question first", c.confirm_question);
    // This flag is kept with the results although it belongs to the question, as is the 1 HP
    // condition further down.
    checkbox(f, "repeat_yes", "Ask again after a yes", e.results.repeat_after_yes);
    f.memo("question", "Question text", e.question, 3);

    heading(f, "Armies");
    const Options armies = form::army_options(t.scenario);
    checkbox(f, "defeated_c", "The player beat these armies", c.defeated_check);
    army_pair(f, "defeated", c.defeated_armies, armies);
    f.pick_u8("meet", "Meeting this army", c.meet_army, armies);
    f.note("Needed to talk to a friendly army instead of fighting it.", EXPLAIN);

    heading(f, "The hero");
    checkbox(f, "stats", "Check the current stats", c.stats_check);
    threshold(f, "level", "Level (from 0)", c.level, 99);
    threshold(f, "gold", "Gold", c.gold, 32767);
    threshold(f, "mana", "Holiness and mana", c.holiness_mana, 32767);
    threshold(f, "squads", "Squads in the army", c.squad_count, 12);
    threshold(f, "strength", "Army strength", c.army_strength, 32767);
    f.note("A value of 0 is not checked; the switch picks at least or at most.", EXPLAIN);
    checkbox(f, "one_hp", "Condition: the hero has exactly 1 HP", e.results.hero_one_hp);
    return std::nullopt;
}

// The bodies share one signature, so properties can call the chosen one by index. A new tab needs
// an entry here and in TABS at the same position.
constexpr std::array<TabBody, 6> BODIES = {event_and_player,     event_tabs::heroes,
                                           event_tabs::result_1, event_tabs::result_2,
                                           event_tabs::places,   event_tabs::hearth};

}  // namespace

void event_pair(Form& f, std::string_view key, std::string_view label, std::uint8_t& flag,
                std::array<std::uint16_t, 2>& pair, const Options& events) {
    checkbox(f, std::string(key) + "c", label, flag);
    std::int64_t a = fields::event_at(pair, 0);
    std::int64_t b = fields::event_at(pair, 1);
    const form::RowPick picks[] = {{&a, &events, 1.0f}, {&b, &events, 1.0f}};
    f.pick_row(key, picks);
    // A value outside the range is dropped and the old id stays; a bare cast would turn 65536 into
    // 0.
    if (a >= 0 && a <= 65535) fields::set_event_at(pair, 0, static_cast<std::uint16_t>(a));
    if (b >= 0 && b <= 65535) fields::set_event_at(pair, 1, static_cast<std::uint16_t>(b));
}

void army_pair(Form& f, std::string_view key, std::array<std::uint8_t, 2>& pair,
               const Options& armies) {
    std::int64_t a = fields::army_at(pair, 0);
    std::int64_t b = fields::army_at(pair, 1);
    const form::RowPick picks[] = {{&a, &armies, 1.0f}, {&b, &armies, 1.0f}};
    f.pick_row(key, picks);
    // The same rule for bytes, where 256 would be cut to 0.
    if (a >= 0 && a <= 255) fields::set_army_at(pair, 0, static_cast<std::uint8_t>(a));
    if (b >= 0 && b <= 255) fields::set_army_at(pair, 1, static_cast<std::uint8_t>(b));
}

void byte_row(Form& f, std::string_view key, std::span<const BytePick> picks) {
    std::vector<std::int64_t> values;
    std::vector<form::RowPick> row;
    values.reserve(picks.size());
    // The values are complete before the next loop takes their addresses. Adding to the vector
    // after that could move them and leave the picks with dangling pointers.
    for (const BytePick& p : picks) values.push_back(*p.value);
    for (std::size_t i = 0; i < picks.size(); ++i)
        row.push_back({&values[i], picks[i].options, picks[i].weight});
    f.pick_row(key, row);
    // Writing back happens after the pick, one byte at a time, and a value that does not fit a
    // byte leaves its field untouched.
    for (std::size_t i = 0; i < picks.size(); ++i)
        if (values[i] >= 0 && values[i] <= 255)
            *picks[i].value = static_cast<std::uint8_t>(values[i]);
}

void four_picks(Form& f, std::string_view key, std::array<std::uint8_t, 4>& values,
                const Options& options) {
    // One 32-bit group, byte i the value i.
    const std::uint32_t group = std::uint32_t{values[0]} | std::uint32_t{values[1]} << 8 |
                                std::uint32_t{values[2]} << 16 | std::uint32_t{values[3]} << 24;
    std::array<std::int64_t, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) v[i] = (group >> (8 * i)) & 0xFFu;
    const form::RowPick first[] = {{&v[0], &options, 1.0f}, {&v[1], &options, 1.0f}};
    f.pick_row(key, first);
    const form::RowPick second[] = {{&v[2], &options, 1.0f}, {&v[3], &options, 1.0f}};
    // The suffix gives the second row a key of its own.
    f.pick_row(std::string(key) + "b", second);
    std::uint32_t out = group;
    for (std::size_t i = 0; i < 4; ++i) {
        // Skipping keeps this value's old byte, because out starts as the whole group.
        if (v[i] < 0 || v[i] > 255) continue;
        out = (out & ~(0xFFu << (8 * i))) | static_cast<std::uint32_t>(v[i]) << (8 * i);
    }
    for (std::size_t i = 0; i < 4; ++i) values[i] = static_cast<std::uint8_t>(out >> (8 * i));
}

std::string holder_label(const ka::kam::Scenario& scenario, std::int16_t value) {
    // The sign tells the kind of holder: 0 is the player's army, 3 is army 3 and -12 is building
    // 12. An id with no match gets a text that says it is missing.
    if (value == 0) return std::string(i18n::tr("the player's army"));
    if (value > 0) {
        const auto v = static_cast<std::size_t>(value);
        if (v <= scenario.armies.size()) return form::army_label(scenario, v);
        return i18n::fill(i18n::tr("army {v} (missing)"), {{"v", v}});
    }
    // The value is widened before it is negated, since 32768, the opposite of the lowest 16-bit
    // value, does not fit 16 bits.
    const std::int32_t id = -std::int32_t{value};
    if (static_cast<std::size_t>(id) <= scenario.buildings.size()) {
        for (form::Option& o : form::building_options(scenario))
            if (o.key == id) return std::move(o.label);
    }
    return i18n::fill(i18n::tr("building {id} (missing)"), {{"id", id}});
}

EventsAction properties(EventsState& state, const ka::kam::Scenario& scenario,
                        const ::editor::palette::Names& names, std::uint16_t id, gfx::Rect rect) {
    // Event ids count from 1, so the caller must pass an id from 1 to the number of events; it is
    // not checked here.
    const ka::kam::Event& stored = scenario.events[id - 1u];
    ka::kam::Event copy = stored;
    // Another event starts at the top instead of at the scroll position of the one before.
    if (state.pane_for != id) {
        state.pane_for = id;
        state.pane_scroll = 0.0f;
    }
    // The id is part of the widget keys, so the fields of event 12 do not share a key with those
    // of event 13.
    const std::string prefix = "e" + std::to_string(id);
    widgets::text_fit(i18n::fill(i18n::tr("Event {id}"), {{"id", id}}), rect.x, rect.y + 17.0f,
                      86.0f, 18.0f, form::GOLD);
    std::string name = ev::split_title(copy.title).name;
    if (widgets::text_field_sized(prefix + ":name", rect.x + 90.0f, rect.y, rect.w - 90.0f, 24.0f,
                                  name, false, 17.0f)) {
        copy.title = ev::with_name(copy.title, name);
    }
    const float k = form::scale();
    const std::uint32_t before = state.tab;
    for (std::uint32_t i = 0; i < std::size(TABS); ++i) {
        if (widgets::toggle_button(rect.x + static_cast<float>(i) * rect.w / 6.0f, rect.y + 30.0f,
                                   rect.w / 6.0f - 2.0f, k * 26.0f, i18n::tr(TABS[i]),
                                   state.tab == i))
            state.tab = i;
    }
    // This runs before the tab indexes BODIES, so a number out of range falls back to the first
    // tab.
    if (state.tab >= std::size(TABS)) state.tab = 0;
    if (state.tab != before) state.pane_scroll = 0.0f;

    // The extra height of the scaled tab buttons. At scale 1.5 they are 39 high instead of 26, so
    // the area starts 13 lower and the gap of 10 under them stays the same.
    const float s = (k - 1.0f) * 26.0f;
    const gfx::Rect area{rect.x, rect.y + 66.0f + s, rect.w, rect.h - 66.0f - s};
    Form f = Form::over(prefix, area, state.pane_scroll);
    f.label_width = std::min(0.36f * rect.w, 230.0f);
    // The body works on the form and the copy declared here, so its edits can be read from both
    // once it returns.
    Tab tab{f, copy, scenario, names, state, id};
    std::optional<EventsAction> own = BODIES[state.tab](tab);

    // The wheel scrolls the pane when the pointer is over it and none of the three slots is set,
    // so an open popup, for example, keeps the pane still.
    if (widgets::mouse_in(area) && !widgets::POPUP.slot() && !widgets::BLOCKED.slot() &&
        !input::HELD.slot()) {
        const float notches = input::mouse_wheel().y;
        if (notches != 0.0f) state.pane_scroll -= 40.0f * notches;
    }
    // The limit is known after the body has run, when f.y marks the end of the content. Content
    // 800 high in an area of 500 scrolls by at most 320, and content that fits does not scroll.
    // The new position shows on the next call.
    state.pane_scroll = std::min(std::max(state.pane_scroll, 0.0f),
                                 std::max(0.0f, (f.y - f.start_y) - area.h + 20.0f));
    // The copy is local, so edits made to it in the same call are lost when the body returns an
    // action of its own.
    if (own) return std::move(*own);
    if (copy == stored) return action::None{};
    return action::Apply{
        f.changed.value_or(prefix + ":title"),
        ::editor::command::EditEvent{std::make_unique<ka::kam::Event>(std::move(copy)), id}};
}

}  // namespace ui::editor::events
