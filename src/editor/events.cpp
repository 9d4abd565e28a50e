/*
 * Serves the editor with everything it needs to show, search and change a scenario's events:
 * labels, the flag script inside a title, opcode data packed into ordinary event fields, links,
 * filters, new events and pictures. An event's number is its position in `scenario.events` counted
 * from 1, and 0 stands for no event. Titles are taken apart by `split_title` and put back by
 * `compose_title`, with `with_flags` built on both. `references_to` gathers what points at an
 * event by running `event_links` over the events and `places_of` over buildings and points. The
 * setters change the event they are given in place and record no undo step, and nothing is kept
 * between calls.
 */
#include "editor/events.h"

#include <algorithm>
#include <limits>

#include "base/text_case.h"
#include "base/utf8.h"
#include "editor/fields.h"
#include "runtime/i18n.h"

namespace editor::events {

namespace {

using fields::s16;
using fields::u16;

// Event numbers are 16-bit: a longer list is numbered no further.
std::size_t numbered(std::size_t count) {
    // Numbers start at 1, so a capped count of 65535 makes the last number 65535, and the casts of
    // `i + 1` to 16 bits in the loops below cannot wrap round to 0.
    return std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max());
}

// The whole title without its outer white space, so a flag script after a % stays in the labels. A
// blank title gives an empty string, which the callers test for.
std::string name_of(const ka::kam::Event& e) {
    return std::string(base::unicode::trim(e.title_text()));
}

bool has_white_space(std::string_view text) {
    // The loop has no step of its own: `next_lossy` moves `pos` past the character it decodes.
    // Going by characters rather than bytes lets white space outside ASCII count too.
    for (std::size_t pos = 0; pos < text.size();) {
        if (base::unicode::is_white_space(base::unicode::next_lossy(text, pos))) return true;
    }
    return false;
}

// The slots in use, as a view into the building, so it must not outlive it. The stored count is
// capped at 64 because `first` with a larger count would reach beyond the array.
std::span<const std::uint16_t> used_local_events(const ka::kam::Building& b) {
    return std::span(b.local_events).first(std::min<std::size_t>(b.local_event_count, 64));
}

bool holds(std::span<const std::uint16_t> slots, std::uint16_t number) {
    return std::find(slots.begin(), slots.end(), number) != slots.end();
}

constexpr OpcodeParam NONE{"", ParamKind::Empty};
constexpr OpcodeParam TARGET{"Target event (+ down, - up)", ParamKind::EventOffset};
constexpr OpcodeParam FIELD{"Field (byte offset)", ParamKind::Field};
constexpr OpcodeParam HOLDER{"Army (0 = player, -N = building N)", ParamKind::ArmyOrBuilding};
constexpr OpcodeParam SLOT{"Unit slot (0 = leader)", ParamKind::Number};
constexpr OpcodeParam EVERY_UNIT{"Unit slot (-1 = every unit)", ParamKind::Number};
constexpr OpcodeParam PLAYER_ARMY{"Army (0 = player)", ParamKind::Army};
constexpr std::string_view SPELLS_LEARNED = "the spells learned";

// The entry for opcode n must stay at index n - 1, because `opcode_info` finds it by position and
// not by the number stored in it. The last value is true for the four entries whose label starts
// with "Check" (3, 4, 5 and 14).
constexpr std::array<OpcodeInfo, 20> OPCODES = {{
    {{}, "Edit an event: add", {TARGET, FIELD, {"Value added", ParamKind::Number}}, 1, false},
    {{}, "Edit an event: set", {TARGET, FIELD, {"Value set", ParamKind::Number}}, 2, false},
    {{}, "Check an event: field at most", {TARGET, FIELD, {"Value", ParamKind::Number}}, 3, true},
    {{}, "Check an event: field equal", {TARGET, FIELD, {"Value", ParamKind::Number}}, 4, true},
    {{}, "Check an event: field at least", {TARGET, FIELD, {"Value", ParamKind::Number}}, 5, true},
    {"the four artefacts gained", "Equip a unit", {HOLDER, SLOT, NONE}, 6, false},
    {{}, "Replace a unit", {HOLDER, SLOT, {"New unit", ParamKind::Unit}}, 7, false},
    {{},
     "Set an army's speed",
     {PLAYER_ARMY, {"Speed (1 = +5 ... 8 = -3)", ParamKind::Number}, NONE},
     8,
     false},
    {{},
     "Change faction",
     {HOLDER, {"Faction (1 player ... 4 enemy)", ParamKind::Number}, NONE},
     9,
     false},
    {{},
     "Change an attitude",
     {HOLDER,
      {"Towards (0 player ... 3 enemy)", ParamKind::Number},
      {"Attitude (-3 to 3)", ParamKind::Number}},
     10,
     false},
    {SPELLS_LEARNED, "Lasting spells", {HOLDER, EVERY_UNIT, NONE}, 11, false},
    {{},
     "Place a named character",
     {HOLDER, SLOT, {"Named character", ParamKind::NamedCharacter}},
     12,
     false},
    {{}, "Give experience", {HOLDER, EVERY_UNIT, {"Experience", ParamKind::Number}}, 13, false},
    {SPELLS_LEARNED, "Check spells", {PLAYER_ARMY, EVERY_UNIT, NONE}, 14, true},
    {"the chained event (the victory event)",
     "Campaign branch",
     {{{"Map number", ParamKind::Number}, {"Variant", ParamKind::Number}, NONE}},
     15,
     false},
    {SPELLS_LEARNED, "Forget spells", {NONE, NONE, NONE}, 16, false},
    {{},
     "Change the map figure",
     {{{"Army", ParamKind::Army}, {"Figure (0-12)", ParamKind::Number}, NONE}},
     17,
     false},
    {{},
     "Random digit of its counter flag",
     {{{"Lowest character code", ParamKind::Number},
       {"Highest character code", ParamKind::Number},
       NONE}},
     18,
     false},
    {"strength, gold and mana conditions: army and cell to check",
     "AI army target / position check",
     {{{"Army to send (1-255)", ParamKind::Army},
       {"Target X", ParamKind::Number},
       {"Target Y", ParamKind::Number}}},
     19,
     false},
    {{},
     "Teleport the player",
     {{{"X", ParamKind::Number}, {"Y", ParamKind::Number}, NONE}},
     20,
     false},
}};

}  // namespace

// --- Labels -------------------------------------------------------------------

std::string_view kind_label(std::uint8_t kind) {
    switch (kind) {
        case 1:
            return i18n::tr("Global");
        case 2:
            return i18n::tr("Local");
        case 3:
            return i18n::tr("Quest");
        case 4:
            return i18n::tr("Rumour");
        default:
            return i18n::tr("Unknown type");
    }
}

std::string event_label(const ka::kam::Scenario& scenario, std::uint16_t number) {
    std::string label = "#" + std::to_string(number);
    // This test has to come before the lookup: number 0 would turn into a huge index, and a number
    // past the end may still stand in some field that refers to an event.
    if (number == 0 || number > scenario.events.size()) {
        return label + " " + std::string(i18n::tr("(missing)"));
    }
    const std::string name = name_of(scenario.events[number - 1u]);
    if (!name.empty()) label += " " + name;
    return label;
}

std::vector<EventChoice> event_choices(const ka::kam::Scenario& scenario) {
    std::vector<EventChoice> rows;
    const std::size_t n = numbered(scenario.events.size());
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ka::kam::Event& e = scenario.events[i];
        const auto number = static_cast<std::uint16_t>(i + 1);
        const std::string name = name_of(e);
        // Builds "#3 Gate (Local)" for a titled event of kind 2, and "#3 (Local)" when the title
        // is blank.
        std::string label = "#" + std::to_string(number) + " ";
        if (!name.empty()) label += name + " ";
        label += "(" + std::string(kind_label(e.kind)) + ")";
        rows.push_back({number, std::move(label)});
    }
    return rows;
}

// --- Titles ---------------------------------------------------------------------

TitleParts split_title(std::string_view title) {
    // The first % ends the name and the first = after it ends the action. "Gate%+open=/seen" gives
    // the name "Gate", the action "+open" and the test "/seen", so the sign and the slash stay in
    // the parts. Without a % the whole title is the name.
    const auto percent = title.find('%');
    if (percent == std::string_view::npos) return {std::string(title), {}, {}};
    const std::string_view rest = title.substr(percent + 1);
    const auto eq = rest.find('=');
    TitleParts parts{std::string(title.substr(0, percent)), std::string(rest.substr(0, eq)), {}};
    if (eq != std::string_view::npos) parts.test = std::string(rest.substr(eq + 1));
    return parts;
}

std::string compose_title(const TitleParts& parts) {
    std::string title = parts.name;
    // An action is written only when it starts with + or -; with any other start it is left out of
    // the title. A test without an action therefore needs "%=" before it, as in "Gate%=seen",
    // while after an action "=" is enough. With neither, no % is written at all.
    const bool action =
        !parts.action.empty() && (parts.action.front() == '+' || parts.action.front() == '-');
    if (action) title += "%" + parts.action;
    if (!parts.test.empty()) title += (action ? "=" : "%=") + parts.test;
    return title;
}

// Replaces the whole script and keeps just the name. An empty action together with an empty test
// removes the script.
std::string with_flags(std::string_view title, std::string_view action, std::string_view test) {
    return compose_title({split_title(title).name, std::string(action), std::string(test)});
}

std::string with_name(std::string_view title, std::string_view name) {
    std::string out;
    for (char c : name) {
        // A % inside the new name would become the first one in the title, and part of the name
        // would then be read as script.
        if (c != '%') out.push_back(c);
    }
    // The old script is copied as it stands from its %, without going through `compose_title`, so
    // renaming an event keeps even a script that `flag_problems` complains about.
    if (const auto percent = title.find('%'); percent != std::string_view::npos) {
        out += title.substr(percent);
    }
    return out;
}

// Lists the translated complaints about a title's script; an empty list means none were found. One
// mistake can give two messages: in "A%+b%c" the second % is reported for the title and again for
// the flag name "b%c".
std::vector<std::string> flag_problems(std::string_view title) {
    std::vector<std::string> problems;
    const auto percent = title.find('%');
    if (percent == std::string_view::npos) return problems;
    const std::string_view rest = title.substr(percent + 1);
    if (rest.find('%') != std::string_view::npos) {
        problems.emplace_back(i18n::tr("the title has more than one %"));
    }
    const auto eq = rest.find('=');
    // A bare % at the end returns here with its own message. "A%=" goes on instead and is reported
    // as having an empty flag name.
    if (eq == std::string_view::npos && rest.empty()) {
        problems.emplace_back(i18n::tr("the title ends with % but has no flag script"));
        return problems;
    }
    const std::string_view action = rest.substr(0, eq);
    if (!action.empty()) {
        if (action.front() == '+' || action.front() == '-') {
            if (auto p = bad_flag_name(action.substr(1))) problems.push_back(std::move(*p));
        } else {
            problems.push_back(i18n::fill(
                i18n::tr("the flag action \"{set}\" must start with + (set) or - (clear)"),
                {{"set", action}}));
        }
    }
    if (eq != std::string_view::npos) {
        std::string_view test = rest.substr(eq + 1);
        // One leading slash is part of the test's syntax and not of the flag name, so it comes off
        // before the name is checked. "/" alone leaves an empty name, which is reported.
        if (!test.empty() && test.front() == '/') test.remove_prefix(1);
        if (auto p = bad_flag_name(test)) problems.push_back(std::move(*p));
    }
    return problems;
}

// Checks a name already stripped of its +, - or slash, and returns the first complaint or nothing.
// White space of any kind gives the message about a space.
std::optional<std::string> bad_flag_name(std::string_view name) {
    if (name.empty()) return std::string(i18n::tr("a flag name is empty"));
    if (name.find_first_of("%=") != std::string_view::npos) {
        return i18n::fill(i18n::tr("the flag name \"{n}\" contains % or ="), {{"n", name}});
    }
    if (has_white_space(name)) {
        return i18n::fill(i18n::tr("the flag name \"{n}\" contains a space"), {{"n", name}});
    }
    return std::nullopt;
}

// --- The Hearth Update's opcodes --------------------------------------------------

std::optional<OpcodeInfo> opcode_info(std::int32_t opcode) {
    // The parameter is signed and wide, so a raw value from an event can be passed unchecked; 0,
    // negative numbers and those above 20 give no entry.
    if (opcode < 1 || opcode > 20) return std::nullopt;
    return OPCODES[static_cast<std::size_t>(opcode - 1)];
}

// Marks an event as an opcode event through two result fields: `no_meeting` set to 1 and the
// opcode in `patrol_delta`. The opcode is kept within 1 to 20, so 0 is stored as 1 and 25 as 20.
void set_opcode(ka::kam::Event& event, bool on, std::uint8_t opcode) {
    auto& r = event.results;
    if (on) {
        r.no_meeting = 1;
        r.patrol_delta =
            static_cast<std::int8_t>(opcode == 0 ? 1 : std::min<std::uint8_t>(opcode, 20));
    } else if (fields::is_opcode_event(event)) {
        // Reached only while the event counts as an opcode event; otherwise `patrol_delta` holds
        // an ordinary value that must survive. `no_meeting` is left as it is.
        r.patrol_delta = 0;
    }
}

std::optional<EditRecord> second_edit(const ka::kam::Event& event) {
    const std::vector<EditRecord> edits = rules::events::event_edits(event);
    // `event_edits` returns the event's edits in order, so index 1 exists only when there are at
    // least two.
    if (edits.size() < 2) return std::nullopt;
    return edits[1];
}

// The second edit has no fields of its own and is kept in four condition fields, with
// `squad_count` holding the operation, 1 to 5. Storing an edit therefore overwrites the gold,
// level and holiness or mana conditions.
void set_second_edit(ka::kam::Event& event, const std::optional<EditRecord>& edit) {
    auto& c = event.conditions;
    if (edit) {
        c.squad_count = std::clamp<std::int16_t>(edit->operation, 1, 5);
        c.gold = edit->target;
        c.level = edit->field;
        c.holiness_mana = edit->value;
    } else if (const std::int16_t squads = c.squad_count; squads >= 1 && squads <= 5) {
        c.squad_count = 0;
    }
}

// --- Time fields and thresholds -----------------------------------------------------

void set_repeat_days(ka::kam::Event& event, std::uint32_t days) {
    // The field is 16 bits wide and 1440 is the minutes in a day: 45 days make 64800, which fits,
    // while 46 would make 66240 and wrap. The limit is applied before multiplying, so a huge
    // `days` cannot overflow either.
    event.repeat = static_cast<std::uint16_t>(std::min<std::uint32_t>(days, 45) * 1440);
}

void set_duration_hours(ka::kam::Event& event, std::uint32_t hours) {
    // 1092 hours make 65520 minutes, the last whole hour that fits in 16 bits; 1093 would make
    // 65580.
    event.duration = static_cast<std::uint16_t>(std::min<std::uint32_t>(hours, 1092) * 60);
}

std::int16_t Threshold::raw() const {
    // The sign carries the direction: an amount of 50 becomes 50 for "at least" and -50 otherwise.
    // Capping at 32767 keeps both signs within 16 bits. An amount of 0 gives 0 either way, so the
    // direction is lost.
    const auto a = static_cast<std::int16_t>(std::min<std::uint16_t>(amount, 32767));
    return at_least ? a : static_cast<std::int16_t>(-a);
}

// --- Links and references ---------------------------------------------------------

std::vector<Link> event_links(std::uint16_t number, const ka::kam::Event& event) {
    const auto& c = event.conditions;
    const auto& r = event.results;
    const std::array<Link, 9> fixed = {{
        {fields::event_at(c.happened_yes, 0), "happened with yes"},
        {fields::event_at(c.happened_yes, 1), "happened with yes"},
        {fields::event_at(c.happened_no, 0), "happened with no"},
        {fields::event_at(c.happened_no, 1), "happened with no"},
        {fields::event_at(c.not_happened, 0), "not happened"},
        {fields::event_at(c.not_happened, 1), "not happened"},
        {r.relative_event, "relative event"},
        {r.completes_quest, "quest completed"},
        {r.chained_event, "chained event"},
    }};
    std::vector<Link> links;
    for (const Link& l : fixed) {
        if (l.target != 0) links.push_back(l);
    }
    for (const EditRecord& edit : rules::events::event_edits(event)) {
        // Edit targets are offsets from the event itself, so 0 means the event edits itself and
        // makes no link.
        if (edit.target == 0) continue;
        // Works out the target's index from 0 in 64 bits, so neither end can wrap. For event 10
        // and offset -3 it is 6, which gives event 7. Results outside 0 to 65534 have no 16-bit
        // event number and are dropped.
        const std::int64_t before = std::int64_t{number} + edit.target - 1;
        if (before < 0 || before > 65534) continue;
        links.push_back({static_cast<std::uint16_t>(before + 1), "edited by its opcode"});
    }
    return links;
}

std::string display(const RefSite& site) {
    struct Show {
        // `what` stays an English literal in the link and is translated only here, so each text
        // used in `event_links` needs its own translation entry.
        std::string operator()(const ref_site::Event& e) const {
            return i18n::fill(i18n::tr("event {id} ({what})"),
                              {{"id", e.event}, {"what", i18n::tr(e.what)}});
        }
        std::string operator()(const ref_site::Building& b) const {
            return i18n::fill(i18n::tr("building {id}"), {{"id", b.building}});
        }
        std::string operator()(const ref_site::Point& p) const {
            return i18n::fill(i18n::tr("point {id}"), {{"id", p.point}});
        }
        std::string operator()(const ref_site::Victory&) const {
            return std::string(i18n::tr("the victory event"));
        }
        std::string operator()(const ref_site::Defeat&) const {
            return std::string(i18n::tr("the defeat event"));
        }
    };
    return std::visit(Show{}, site);
}

// Collects the sites in a fixed order: events, buildings, points, the victory event, the defeat
// event. An event that refers to `k` in two ways appears twice, each time with its own reason. `k`
// should be a real number from 1, as an unset header field holding 0 would match 0.
std::vector<RefSite> references_to(const ka::kam::Scenario& scenario, std::uint16_t k) {
    std::vector<RefSite> sites;
    const std::size_t events = numbered(scenario.events.size());
    for (std::size_t i = 0; i < events; ++i) {
        const auto number = static_cast<std::uint16_t>(i + 1);
        for (const Link& l : event_links(number, scenario.events[i])) {
            if (l.target == k) sites.emplace_back(ref_site::Event{number, l.what});
        }
    }
    const Places places = places_of(scenario, k);
    for (const std::uint16_t b : places.buildings) sites.emplace_back(ref_site::Building{b});
    for (const std::uint8_t p : places.points) sites.emplace_back(ref_site::Point{p});
    if (scenario.header.victory_event == k) sites.emplace_back(ref_site::Victory{});
    if (scenario.header.defeat_event == k) sites.emplace_back(ref_site::Defeat{});
    return sites;
}

Places places_of(const ka::kam::Scenario& scenario, std::uint16_t number) {
    Places places;
    const std::size_t buildings = numbered(scenario.buildings.size());
    for (std::size_t i = 0; i < buildings; ++i) {
        // Only the slots within the building's count are searched, so a leftover number behind
        // them does not count as a use.
        if (holds(used_local_events(scenario.buildings[i]), number)) {
            places.buildings.push_back(static_cast<std::uint16_t>(i + 1));
        }
    }
    // All ten slots of a point, whatever its count: the game reads them all.
    for (const ka::kam::Point& p : scenario.points) {
        // A point is reported by its own id, while a building is reported by its position in the
        // list.
        if (holds(p.events, number)) places.points.push_back(fields::id(p));
    }
    return places;
}

// --- The events window's filter ----------------------------------------------------

bool EventFilter::matches(const ka::kam::Event& event) const {
    if (kind && *kind != event.kind) return false;
    if (group && *group != event.group_colour) return false;
    // The search text is trimmed and lowered, and the title is lowered the same way, so " gate"
    // finds "Old Gate". The whole title is searched, flag script included, and blank text lets
    // every title through.
    const std::string wanted = base::unicode::lower(base::unicode::trim(text));
    if (wanted.empty()) return true;
    return base::unicode::lower(event.title_text()).find(wanted) != std::string::npos;
}

// The numbers come out in ascending order and remain the events' real numbers, not positions in
// the filtered result.
std::vector<std::uint16_t> filtered(const ka::kam::Scenario& scenario, const EventFilter& filter) {
    std::vector<std::uint16_t> numbers;
    const std::size_t n = numbered(scenario.events.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (filter.matches(scenario.events[i]))
            numbers.push_back(static_cast<std::uint16_t>(i + 1));
    }
    return numbers;
}

// --- New events and pictures -----------------------------------------------------------

ka::kam::Event new_event(const ka::kam::Scenario& scenario, std::uint8_t kind) {
    ka::kam::Event e;
    e.kind = kind;
    // The new event starts when the scenario's clock does. It is only returned here; adding it to
    // the scenario is left to the caller.
    e.start_time = scenario.header.clock_start;
    e.once = 1;
    // The kind's label is already translated and is lowered to sit inside the sentence: kind 2
    // gives "New local event" in English.
    e.title = i18n::fill(i18n::tr("New {kind} event"),
                         {{"kind", base::unicode::lower(kind_label(kind))}});
    return e;
}

// Scales an RGBA image to 128 × 128 by taking the nearest source pixel, without keeping its
// proportions or blending. The result is 32772 bytes: four for the two sides, then two for each
// pixel, row by row.
std::optional<ka::kam::Bytes> picture_from_rgba(std::uint32_t width, std::uint32_t height,
                                                std::span<const std::uint8_t> rgba) {
    constexpr std::uint64_t SIDE = 128;
    if (width == 0 || height == 0) return std::nullopt;
    // rgba.size() < w·h·4, without the product overflowing.
    if (rgba.size() / 4 < std::uint64_t{width} * height) return std::nullopt;
    ka::kam::Bytes out;
    out.reserve(4 + SIDE * SIDE * 2);
    // Width and then height, each as 16 bits with the low byte first: 128 is written as 0x80,
    // 0x00.
    for (const std::uint64_t side : {SIDE, SIDE}) {
        out.push_back(static_cast<std::uint8_t>(side));
        out.push_back(static_cast<std::uint8_t>(side >> 8));
    }
    for (std::uint64_t y = 0; y < SIDE; ++y) {
        // Since `y` stays below 128, the result stays below `height`, and the same holds for the
        // column. With a height of 256, row 5 reads source row 10; with 64 it reads row 2, so
        // small images repeat pixels.
        const std::uint64_t row = y * height / SIDE;
        for (std::uint64_t x = 0; x < SIDE; ++x) {
            const std::uint64_t column = x * width / SIDE;
            const std::uint8_t* p = rgba.data() + (row * width + column) * 4;
            // Keeps the top four bits of red, green and blue below a top nibble that is always F;
            // the source's alpha byte is not read. Pure red (255, 0, 0) becomes 0xFF00 and is
            // stored as 0x00, 0xFF.
            const unsigned value =
                0xF000u | unsigned(p[0] >> 4) << 8 | unsigned(p[1] >> 4) << 4 | unsigned(p[2] >> 4);
            out.push_back(static_cast<std::uint8_t>(value));
            out.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    return out;
}

}  // namespace editor::events
