/*
 * Drives the event helpers with small events and scenarios built by hand and compares the whole
 * answer, texts included. Most tests run a table of cases through one function and stream the
 * input into the failure message, so one bad case shows itself without hiding the rest. The same
 * fields meet in several tests: a title is split, composed and checked for flags, while the opcode
 * fields decide what an event links to and so what the reference search finds. Event numbers start
 * at 1, so `events[4]` is event 5. The last test ties the texts of the opcode table and the links
 * to the Russian catalogue.
 */
#include "editor/events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "editor/fields.h"
#include "runtime/i18n.h"
#include "runtime/i18n/catalog.h"

namespace {

namespace ev = editor::events;
namespace rs = editor::events::ref_site;
using editor::fields::u16;

// Everything else keeps its default, so a test sees only the title and the kind. Kind 1 is the one
// labelled Global.
ka::kam::Event titled(std::string title, std::uint8_t kind = 1) {
    ka::kam::Event e;
    e.title = std::move(title);
    e.kind = kind;
    return e;
}

// An event whose first Hearth edit (opcode 1) has the given offset.
ka::kam::Event editing(std::int16_t offset) {
    ka::kam::Event e;
    // A set `no_meeting` turns `patrol_delta` into an opcode number when it lies in 1 to 20, and
    // `experience` into the offset to the edited event: event 10 with offset -3 edits event 7.
    e.results.no_meeting = 1;
    e.results.patrol_delta = 1;
    e.results.experience = offset;
    return e;
}

// --- Labels -------------------------------------------------------------------

TEST(EventLabels, KindsAndNumbers) {
    EXPECT_EQ(ev::kind_label(1), "Global");
    EXPECT_EQ(ev::kind_label(4), "Rumour");
    // 0 and 5 lie just outside the labelled kinds, 1 to 4.
    EXPECT_EQ(ev::kind_label(0), "Unknown type");
    EXPECT_EQ(ev::kind_label(5), "Unknown type");

    ka::kam::Scenario s;
    s.events = {titled("  Wolves %+w", 3), titled(" %x", 2), titled("Bears", 9)};
    // The label takes the name before the %, trimmed at both ends. A name that is blank after
    // that, as in " %x", leaves the bare number.
    EXPECT_EQ(ev::event_label(s, 1), "#1 Wolves");
    EXPECT_EQ(ev::event_label(s, 2), "#2");
    // With three events the numbers run from 1 to 3, so 0 and 4 get a text instead of a read
    // outside the list.
    EXPECT_EQ(ev::event_label(s, 0), "#0 (missing)");
    EXPECT_EQ(ev::event_label(s, 4), "#4 (missing)");
    EXPECT_EQ(ev::event_choices(s),
              (std::vector<ev::EventChoice>{
                  {1, "#1 Wolves (Quest)"}, {2, "#2 (Local)"}, {3, "#3 Bears (Unknown type)"}}));
}

// --- Titles ---------------------------------------------------------------------

TEST(EventTitles, SplitAndCompose) {
    // The name ends at the first % and the flag starts after the first = that follows, so "b=c"
    // stays whole and a second % stays in the action. Nothing is trimmed here: "G " keeps its
    // space.
    const struct {
        std::string_view title;
        ev::TitleParts parts;
    } splits[] = {
        {"Gate", {"Gate", "", ""}},    {"Gate%+open", {"Gate", "+open", ""}},
        {"%=x", {"", "", "x"}},        {"G %+a=b=c", {"G ", "+a", "b=c"}},
        {"G%+a%b", {"G", "+a%b", ""}},
    };
    for (const auto& c : splits) EXPECT_EQ(ev::split_title(c.title), c.parts) << c.title;

    // An action without + or - is dropped when composing: "open" with "key" gives "Gate%=key".
    // With no key either, nothing is left to write, so the % goes too.
    const struct {
        ev::TitleParts parts;
        std::string_view title;
    } composed[] = {
        {{"Gate", "+open", "/key"}, "Gate%+open=/key"},
        {{"Gate", "open", "key"}, "Gate%=key"},
        {{"Gate", "open", ""}, "Gate"},
        {{"Gate", "-shut", ""}, "Gate%-shut"},
        {{"Gate", "", ""}, "Gate"},
    };
    for (const auto& c : composed) EXPECT_EQ(ev::compose_title(c.parts), c.title);

    // The whole script is replaced: both the old action and the old flag "b" go, even though the
    // new flag is empty.
    EXPECT_EQ(ev::with_flags("Old%+a=b", "-c", ""), "Old%-c");
    // Any % is taken out of a new name, since it would start the flag script: "New%Name" would
    // otherwise split into the name "New".
    EXPECT_EQ(ev::with_name("Old%+f", "New%Name"), "NewName%+f");
    EXPECT_EQ(ev::with_name("Old", "%New"), "New");
}

TEST(EventTitles, FlagProblems) {
    const std::string empty = "a flag name is empty";
    // Problems are compared as a list, so their order counts: the one about the whole title comes
    // before the one about a flag name. "Gate%" has no script at all and gets its own message,
    // while "Gate%=" has a script whose flag is empty. The slash in "Gate%=/" is dropped before
    // the check, which leaves an empty flag as well.
    const struct {
        std::string_view title;
        std::vector<std::string> want;
    } cases[] = {
        {"Gate", {}},
        {"Gate%+open=/key", {}},
        {"Gate%", {"the title ends with % but has no flag script"}},
        {"Gate%=", {empty}},
        {"Gate%=/", {empty}},
        {"Gate%+", {empty}},
        {"Gate%open", {"the flag action \"open\" must start with + (set) or - (clear)"}},
        {"Gate%+a b", {"the flag name \"a b\" contains a space"}},
        {"G%+a%b", {"the title has more than one %", "the flag name \"a%b\" contains % or ="}},
        {"G%+a=b=c", {"the flag name \"b=c\" contains % or ="}},
        {"G%-x=//y", {}},  // one slash is dropped: the flag "/y"
        // "% or =" is looked for over the whole name before any space.
        {"G%+a b%", {"the title has more than one %", "the flag name \"a b%\" contains % or ="}},
        {"G%=a\u3000b", {"the flag name \"a\u3000b\" contains a space"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ev::flag_problems(c.title), c.want) << c.title;
    // This title ends with %, but the script after the first % is "+a%", so it is reported for its
    // second % and not for a missing script.
    EXPECT_EQ(ev::flag_problems("G%+a%"),
              (std::vector<std::string>{"the title has more than one %",
                                        "the flag name \"a%\" contains % or ="}));
}

TEST(EventTitles, WhiteSpaceInFlagNames) {
    for (char32_t c :
         {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
          U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        // The leading letter keeps the name from being empty, which is a different problem.
        std::string name = "a";
        base::unicode::append(name, c);
        // Printed as a number, because a white space character would be unreadable in the message.
        EXPECT_TRUE(ev::bad_flag_name(name)) << unsigned(c);
    }
    // Not white space by that list: the zero width space and the byte-order mark.
    for (std::string_view name : {"a\u200Bb", "a\uFEFFb", "\xD0\x96"}) {
        EXPECT_EQ(ev::bad_flag_name(name), std::nullopt) << name;
    }
}

// --- Opcodes ----------------------------------------------------------------------

TEST(EventOpcodes, SetOpcode) {
    // Switching on sets `no_meeting` and clamps the opcode to 1 to 20, so 0 gives 1 and 25 gives
    // 20. Switching off clears the delta only where it was an opcode: 7 and 20 become 0, while 30
    // and -7 are ordinary deltas and stay, as does 7 with `no_meeting` at 0. `no_meeting` itself
    // is left as it was.
    const struct {
        std::uint8_t no_meeting;
        std::int8_t delta;
        bool on;
        std::uint8_t opcode;
        std::uint8_t want_no_meeting;
        std::int8_t want_delta;
    } cases[] = {
        {0, 0, true, 0, 1, 1},  {0, 0, true, 25, 1, 20},  {0, 7, true, 7, 1, 7},
        {1, 7, false, 0, 1, 0}, {1, 20, false, 3, 1, 0},  {1, 30, false, 0, 1, 30},
        {0, 7, false, 0, 0, 7}, {1, -7, false, 0, 1, -7},
    };
    for (const auto& c : cases) {
        ka::kam::Event e;
        e.results.no_meeting = c.no_meeting;
        e.results.patrol_delta = c.delta;
        ev::set_opcode(e, c.on, c.opcode);
        EXPECT_EQ(e.results.no_meeting, c.want_no_meeting);
        // The delta goes through int because an int8_t would be printed as a character.
        EXPECT_EQ(e.results.patrol_delta, c.want_delta) << int(c.delta) << " " << c.on;
    }
}

TEST(EventOpcodes, Table) {
    // Numbers on either side of the table give no entry, so callers must test the result before
    // using it.
    EXPECT_EQ(ev::opcode_info(0), std::nullopt);
    EXPECT_EQ(ev::opcode_info(21), std::nullopt);
    EXPECT_EQ(ev::opcode_info(-1), std::nullopt);
    // Each entry must carry the number it is looked up by, which catches a row put in the wrong
    // place.
    for (int op = 1; op <= 20; ++op) EXPECT_EQ(ev::opcode_info(op)->opcode, op);

    const auto six = ev::opcode_info(6);
    EXPECT_EQ(six->name, "Equip a unit");
    EXPECT_EQ(six->uses, "the four artefacts gained");
    EXPECT_EQ(six->params[0].kind, ev::ParamKind::ArmyOrBuilding);
    // An unused parameter is marked by its kind, so code that shows or translates labels has to
    // look at the kind first.
    EXPECT_EQ(six->params[2].kind, ev::ParamKind::Empty);
    const auto nineteen = ev::opcode_info(19);
    EXPECT_EQ(nineteen->params[0], (ev::OpcodeParam{"Army to send (1-255)", ev::ParamKind::Army}));
    // Gathered over the whole table, so an opcode wrongly marked as a check fails just as a
    // missing one does.
    std::vector<int> checks;
    for (int op = 1; op <= 20; ++op) {
        if (ev::opcode_info(op)->is_check) checks.push_back(op);
    }
    EXPECT_EQ(checks, (std::vector<int>{3, 4, 5, 14}));
}

TEST(EventOpcodes, SecondEdit) {
    ka::kam::Event e = editing(2);
    // `squad_count` doubles as the opcode of the second edit, which is stored as 1 to 5. 12 is
    // above that range, so it is read as a squad threshold.
    e.conditions.squad_count = 12;
    EXPECT_EQ(ev::second_edit(e), std::nullopt);
    ev::set_second_edit(e, std::nullopt);  // a real threshold stays
    EXPECT_EQ(e.conditions.squad_count, 12);

    // The opcode comes in signed but is stored unsigned, so it has to be clamped first: -2 must
    // give 1, where a plain cast would give 65534.
    const struct {
        std::int16_t op;
        std::uint16_t stored;
    } clamps[] = {{9, 5}, {-2, 1}, {0, 1}, {3, 3}};
    for (const auto& c : clamps) {
        // Only the opcode is clamped. The other three values are stored as given, with the offset
        // to the edited event in `gold`.
        ev::set_second_edit(e, ev::EditRecord{c.op, -4, 141, -7});
        EXPECT_EQ(e.conditions.squad_count, c.stored) << c.op;
        EXPECT_EQ(e.conditions.gold, -4);
        EXPECT_EQ(e.conditions.level, 141);
        EXPECT_EQ(e.conditions.holiness_mana, -7);
    }
    // Reads back what the last clamp case stored, so that case has to stay last or this line must
    // change with it.
    EXPECT_EQ(ev::second_edit(e), (ev::EditRecord{3, -4, 141, -7}));
    // Clearing resets the opcode in `squad_count`, which is enough to end the second edit; the
    // offset in `gold` stays behind.
    ev::set_second_edit(e, std::nullopt);
    EXPECT_EQ(e.conditions.squad_count, 0);
    EXPECT_EQ(e.conditions.gold, -4);
    e.results.patrol_delta = 6;  // not an edit opcode: no second edit
    ev::set_second_edit(e, ev::EditRecord{2, 1, 1, 1});
    EXPECT_EQ(ev::second_edit(e), std::nullopt);
}

// --- Time fields and thresholds -----------------------------------------------------

TEST(EventTimes, Caps) {
    ka::kam::Event e;
    // Both fields hold minutes in 16 bits: 2 days are 2 * 1440 = 2880 and 2 hours are 120. The
    // caps are the largest whole units that fit under 65535: 45 days are 64800 (46 would be
    // 66240), and 1092 hours are 65520 (1093 would be 65580).
    const struct {
        std::uint32_t value;
        std::uint16_t repeat, duration;
    } cases[] = {{0, 0, 0},          {2, 2880, 120},       {45, 64800, 2700},
                 {100, 64800, 6000}, {2000, 64800, 65520}, {UINT32_MAX, 64800, 65520}};
    for (const auto& c : cases) {
        // One event serves all cases, since each setter overwrites its field.
        ev::set_repeat_days(e, c.value);
        ev::set_duration_hours(e, c.value);
        EXPECT_EQ(e.repeat, c.repeat) << c.value;
        EXPECT_EQ(e.duration, c.duration) << c.value;
    }
}

TEST(EventThresholds, Raw) {
    // The sign carries the direction: positive for at least, negative for the other. Amounts are
    // capped at 32767 before the sign is applied, so 40000 becomes 32767 or -32767 and never
    // -32768. Zero has no sign, so there the direction is lost.
    const struct {
        std::uint16_t amount;
        bool at_least;
        std::int16_t raw;
    } cases[] = {{40000, false, -32767}, {40000, true, 32767}, {0, false, 0},
                 {0, true, 0},           {12, false, -12},     {12, true, 12}};
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    for (const auto& c : cases) EXPECT_EQ((ev::Threshold{c.amount, c.at_least}.raw()), c.raw);
}

// --- Links and references ---------------------------------------------------------

TEST(EventLinks, FieldsInOrderWithoutZeros) {
    // Called for event 10, the offset -3 names event 7.
    ka::kam::Event e = editing(-3);
    e.conditions.happened_yes = {4, 5};
    e.conditions.happened_no = {0, 6};
    e.conditions.not_happened = {7, 0};
    e.results.relative_event = 8;
    e.results.completes_quest = 0;
    e.results.chained_event = 9;
    e.conditions.squad_count = 2;  // a second edit with offset 0
    // Links follow a fixed field order and are not merged by target: event 7 appears once for "not
    // happened" and once for the edit. The zero slots and the zero `completes_quest` leave no
    // entry.
    EXPECT_EQ(ev::event_links(10, e), (std::vector<ev::Link>{{4, "happened with yes"},
                                                             {5, "happened with yes"},
                                                             {6, "happened with no"},
                                                             {7, "not happened"},
                                                             {8, "relative event"},
                                                             {9, "chained event"},
                                                             {7, "edited by its opcode"}}));
    // 10 + 2 = 12, and the second edit comes after the first, hence `back()`.
    e.conditions.gold = 2;  // now the second edit names event 12
    EXPECT_EQ(ev::event_links(10, e).back(), (ev::Link{12, "edited by its opcode"}));
}

TEST(EventLinks, OpcodeTargetsInRange) {
    // The target is number + offset, kept when the offset is not 0 and the sum lies in 1 to 65535.
    // 10 - 9 = 1 is kept and 10 - 10 = 0 is not; 65535 + 1 must be dropped rather than wrap to 0,
    // and 1 + 32767 = 32768 must not turn negative. How many events the scenario has plays no
    // part.
    const struct {
        std::uint16_t number;
        std::int16_t offset;
        std::vector<ev::Link> want;
    } cases[] = {
        {10, 0, {}},
        {10, -9, {{1, "edited by its opcode"}}},
        {10, -10, {}},
        {10, -11, {}},
        {65535, 0, {}},
        {65535, 1, {}},
        {65534, 1, {{65535, "edited by its opcode"}}},
        {1, 32767, {{32768, "edited by its opcode"}}},
        {0, 1, {{1, "edited by its opcode"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ev::event_links(c.number, editing(c.offset)), c.want)
            << c.number << " " << c.offset;
    }
    // Only opcode events edit.
    ka::kam::Event e = editing(2);
    // With this at 0 the delta of 1 and the offset of 2 are ordinary results, so neither yields a
    // link.
    e.results.no_meeting = 0;
    EXPECT_TRUE(ev::event_links(3, e).empty());
}

TEST(EventReferences, EveryPlaceInOrder) {
    ka::kam::Scenario s;
    s.events.resize(6);
    s.events[4].results.chained_event = 5;  // event 5 names itself
    s.events[1].conditions.not_happened = {0, 5};
    s.events[1].results.relative_event = 5;
    // Replaces the whole event: 6 - 1 = 5.
    s.events[5] = editing(-1);  // event 6 edits event 5
    s.buildings.resize(3);
    s.buildings[0].local_events[0] = 5;
    s.buildings[0].local_event_count = 0;  // beyond the used part: not held
    // Event 5 fills two slots, yet the building is listed once below.
    s.buildings[1].local_events = {1, 5, 5};
    s.buildings[1].local_event_count = 3;
    // Index 63 is the last slot that counts, so a capped count must still reach it.
    s.buildings[2].local_events[63] = 5;
    s.buildings[2].local_event_count = 200;  // counts as 64
    s.points.resize(2);
    s.points[0].events[9] = 5;  // every slot of a point counts
    s.points[0].event_count = 1;
    // A point is reported by this stored id, while a building is reported by its position counted
    // from 1.
    editor::fields::id(s.points[0]) = 7;
    s.header.victory_event = 5;
    s.header.defeat_event = 5;

    // Events come first in number order, each with its fields in the order of `event_links`, then
    // buildings, points and the two header events. Event 5 naming itself is not left out.
    EXPECT_EQ(ev::references_to(s, 5), (std::vector<ev::RefSite>{
                                           rs::Event{2, "not happened"},
                                           rs::Event{2, "relative event"},
                                           rs::Event{5, "chained event"},
                                           rs::Event{6, "edited by its opcode"},
                                           rs::Building{2},
                                           rs::Building{3},
                                           rs::Point{7},
                                           rs::Victory{},
                                           rs::Defeat{},
                                       }));
    // The building numbers and the point ids alone, without the events and the header.
    EXPECT_EQ(ev::places_of(s, 5), (ev::Places{{2, 3}, {7}}));
    EXPECT_TRUE(ev::references_to(s, 4).empty());
    EXPECT_EQ(ev::places_of(s, 1), (ev::Places{{2}, {}}));
}

TEST(EventReferences, Texts) {
    // An event reference also tells which field holds it; the other sites need no more than their
    // number or name.
    EXPECT_EQ(ev::display(rs::Event{3, "chained event"}), "event 3 (chained event)");
    EXPECT_EQ(ev::display(rs::Building{12}), "building 12");
    EXPECT_EQ(ev::display(rs::Point{250}), "point 250");
    EXPECT_EQ(ev::display(rs::Victory{}), "the victory event");
    EXPECT_EQ(ev::display(rs::Defeat{}), "the defeat event");
}

// --- Filter -------------------------------------------------------------------------

TEST(EventFilter, TitleKindAndGroup) {
    // The title has a flag script and the question a word of its own, so a match in either would
    // show up as a wrong true.
    ka::kam::Event wolves = titled("Grey wolf%+seen", 3);
    wolves.group_colour = 2;
    wolves.question = "Bears?";
    // The filter holds text, kind and group. An unset kind or group lets everything through, but 0
    // is a real value to compare: group 0 does not match group 2. The text is trimmed, found
    // anywhere in the name and compared without case, and all three must agree.
    const struct {
        ev::EventFilter filter;
        bool want;
    } cases[] = {
        {{"  WOLF ", {}, {}}, true}, {{"", {}, {}}, true},     {{" \t", {}, {}}, true},
        {{"bears", {}, {}}, false},  // the question does not count
        {{"seen", {}, {}}, false},   // nor the flag script
        {{"wolf", 3, {}}, true},     {{"wolf", 2, {}}, false}, {{"", {}, 2}, true},
        {{"", {}, 0}, false},        {{"grey w", 3, 2}, true}, {{"wolves", {}, {}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter.matches(wolves), c.want) << c.filter.text;

    // Ignoring case has to work beyond ASCII, for Cyrillic capitals too.
    EXPECT_TRUE((ev::EventFilter{"ВОЛК", {}, {}}.matches(titled("Серые волки"))));

    ka::kam::Scenario s;
    s.events = {titled("Bears"), wolves, titled("Wolf pack", 1)};
    // The result holds event numbers, not indexes, in scenario order.
    EXPECT_EQ(ev::filtered(s, {"wolf", {}, {}}), (std::vector<std::uint16_t>{2, 3}));
    EXPECT_EQ(ev::filtered(s, {"", 1, {}}), (std::vector<std::uint16_t>{1, 3}));
}

// --- New events and pictures -----------------------------------------------------------

TEST(NewEvent, Template) {
    ka::kam::Scenario s;
    s.header.clock_start = 622080540;
    s.events.resize(3);
    // Starts from a default event, so the full comparison also fails if `new_event` sets any
    // further field.
    ka::kam::Event want;
    want.kind = 3;
    want.start_time = 622080540;
    want.once = 1;
    want.title = "New quest event";
    EXPECT_EQ(ev::new_event(s, 3), want);
    // A kind without a label still gives an event; its title uses the lowercased fallback label.
    EXPECT_EQ(ev::new_event(s, 7).title, "New unknown type event");
}

// The pixel at (x, y) of a stored picture.
std::uint16_t pixel(const ka::kam::Bytes& picture, std::size_t x, std::size_t y) {
    // Four bytes of header, then rows of 128 pixels of two bytes each: the pixel at (1, 1) starts
    // at 4 + 2 * 129 = 262.
    const std::size_t at = 4 + 2 * (y * 128 + x);
    // The low byte comes first. The shift binds tighter than the |, and it works on an int, so the
    // high byte is not lost.
    return static_cast<std::uint16_t>(picture[at] | picture[at + 1] << 8);
}

TEST(EventPicture, OnePixel) {
    // The alpha byte is 0, yet every stored pixel must have F in its top four bits: alpha is
    // ignored and the picture is opaque.
    const std::vector<std::uint8_t> red = {0xFF, 0x00, 0x00, 0x00};
    const auto p = ev::picture_from_rgba(1, 1, red);
    ASSERT_TRUE(p);
    // 4 + 128 * 128 * 2 bytes. This and the check above are ASSERTs because the lines below read
    // through the result.
    ASSERT_EQ(p->size(), 32772u);
    EXPECT_EQ(std::vector<std::uint8_t>(p->begin(), p->begin() + 4),
              (std::vector<std::uint8_t>{128, 0, 128, 0}));
    for (std::size_t y = 0; y < 128; ++y)
        for (std::size_t x = 0; x < 128; ++x) ASSERT_EQ(pixel(*p, x, y), 0xFF00);
}

TEST(EventPicture, NearestPixels) {
    // 256 × 256: every second column and row from the first.
    std::vector<std::uint8_t> big(256 * 256 * 4);
    for (std::size_t y = 0; y < 256; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            std::uint8_t* q = &big[(y * 256 + x) * 4];
            // Red tells the column and green the row, so a wrong source pixel or swapped axes
            // change the result.
            q[0] = static_cast<std::uint8_t>(x);
            q[1] = static_cast<std::uint8_t>(y);
            q[2] = 0x3C;
            q[3] = 0;
        }
    }
    const auto p = ev::picture_from_rgba(256, 256, big);
    ASSERT_TRUE(p);
    for (std::size_t y = 0; y < 128; ++y) {
        for (std::size_t x = 0; x < 128; ++x) {
            // Four bits each for alpha, red, green and blue. At x = 10, y = 100 the source is
            // column 20, row 200: 20 >> 4 is 1, 200 >> 4 is 12 and blue gives 3, so the pixel is
            // 0xF1C3.
            const unsigned want = 0xF000u | ((2 * x) >> 4) << 8 | ((2 * y) >> 4) << 4 | (0x3C >> 4);
            ASSERT_EQ(pixel(*p, x, y), want) << x << "," << y;
        }
    }
    // 3 × 2: columns 0, 1, 2 at x = 0, 43, 86; rows 0, 1 at y = 0, 64.
    std::vector<std::uint8_t> small(3 * 2 * 4);
    // The reds run from 0x10 to 0x60, so the second hex digit of a stored pixel is the source
    // pixel's number, 1 to 6, row by row.
    for (std::size_t i = 0; i < 6; ++i) small[i * 4] = static_cast<std::uint8_t>(0x10 * (i + 1));
    const auto s = ev::picture_from_rgba(3, 2, small);
    ASSERT_TRUE(s);
    // The source column is x * 3 / 128 rounded down: 42 gives 126 / 128 = 0, and 43 gives 129 /
    // 128 = 1.
    EXPECT_EQ(pixel(*s, 42, 63), 0xF100);
    EXPECT_EQ(pixel(*s, 43, 63), 0xF200);
    EXPECT_EQ(pixel(*s, 127, 63), 0xF300);
    EXPECT_EQ(pixel(*s, 0, 64), 0xF400);
    EXPECT_EQ(pixel(*s, 127, 127), 0xF600);
}

TEST(EventPicture, RefusesEmptyOrShort) {
    // 16 bytes are exactly the four pixels of a 2 × 2 picture; 2 × 3 would need 24.
    const std::vector<std::uint8_t> px(16, 0xFF);
    EXPECT_EQ(ev::picture_from_rgba(0, 4, px), std::nullopt);
    EXPECT_EQ(ev::picture_from_rgba(4, 0, px), std::nullopt);
    EXPECT_EQ(ev::picture_from_rgba(2, 3, px), std::nullopt);
    EXPECT_TRUE(ev::picture_from_rgba(2, 2, px));
    // A product past 64 bits is refused, not wrapped round to a small size.
    EXPECT_EQ(ev::picture_from_rgba(UINT32_MAX, UINT32_MAX, px), std::nullopt);
    // 2^31 * 2 * 4 is 2^34, which fits 64 bits but would be 0 in 32, and then the 16 bytes would
    // seem enough.
    EXPECT_EQ(ev::picture_from_rgba(0x80000000u, 2, px), std::nullopt);
}

// --- Russian texts ----------------------------------------------------------------------

TEST(EventTexts, TableTextsHaveRussianEntries) {
    // These views outlive `info`, a copy local to the loop, so they must refer to texts that live
    // longer than that copy.
    std::vector<std::string_view> texts;
    for (int op = 1; op <= 20; ++op) {
        const auto info = *ev::opcode_info(op);
        texts.push_back(info.name);
        if (info.uses) texts.push_back(*info.uses);
        for (const auto& p : info.params) {
            if (p.kind != ev::ParamKind::Empty) texts.push_back(p.label);
        }
    }
    // Sets every link field, so that `event_links` returns each of its wordings. One slot of each
    // pair is enough, as both share a text.
    ka::kam::Event e = editing(1);
    e.conditions.happened_yes = {1, 0};
    e.conditions.happened_no = {1, 0};
    e.conditions.not_happened = {1, 0};
    e.results.relative_event = 1;
    e.results.completes_quest = 1;
    e.results.chained_event = 1;
    for (const ev::Link& l : ev::event_links(1, e)) texts.push_back(l.what);

    auto entries = i18n::ru_entries();
    ASSERT_TRUE(entries) << entries.error();
    // The transparent comparison lets `count` take a string_view without building a string.
    std::set<std::string, std::less<>> known;
    for (const i18n::Entry& entry : *entries) known.insert(entry.english);
    // The English text itself is the key, so rewording a label in the table fails here until the
    // catalogue has the same text.
    for (std::string_view t : texts) EXPECT_TRUE(known.count(t)) << t;
}

}  // namespace
