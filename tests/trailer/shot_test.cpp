/*
 * Feeds short shot scripts to trailer::parse and compares the outcome exactly, either the whole
 * ordered list of error messages or the fields of the parsed Shot. Refused scripts sit in one
 * table read through problems_of, accepted ones in a second table read through shot_of. Both ways
 * add a map line and a length so that a case can be a single line, but the first adds them below
 * the case and the second above it, which decides the line numbers each table expects. The later
 * tests parse complete scripts to pin defaults, line order and sorting, then call the word
 * readers, the debug printers and the camera slot lookup without going through parse.
 */
#include "trailer/shot.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using trailer::Action;
using trailer::MapRef;
using trailer::Shot;
using trailer::Target;
using Messages = std::vector<std::string>;

// Complaints about the shot as a whole carry no "line N: " in front, since no single line is to
// blame. This one and NO_TIME are independent: an empty script gives both, `map m` alone only the
// second and `duration 5` alone only the first.
const std::string NO_MAP = "map: the shot names no map (`map <name>` or `save <file>`)";
// An `at`, `walk` or timed `hour` line is enough to give the shot a length, as the defaults test
// below shows; an explicit `duration` is not required.
const std::string NO_TIME =
    "duration: the shot has no time to play (give `duration <seconds>` or a timed line)";
const std::string NO_LINE =
    "`{}`: no such line (map, save, hero, seed, size, fps, music, battles, hour, clock, look, ui, "
    "fog, view, edge, duration, event, at, walk, pass, reveal, battle, battle_speed, lang, "
    "layout, fps_counter)";
// Follows "line N: at: `word`: " in a message. The sixteen numeric keys come first, in the order
// the slot test at the end expects of CAMERA_KEYS, then the two keys that are not plain numbers,
// target and ease.
const std::string NO_AT_KEY =
    "no such key (pitch, fov, dist, fit, bend, flat, radius, width, ahead, behind, near, yaw, "
    "eye, height, horizon, zoom, target, ease)";
// Expected once for each numeric key other than zoom that a keyframe sets in a flat shot, so one
// `at` line can yield several of these. `target` and `ease` pass: in the case with three
// keyframes, the second sets zoom, target and ease and draws no message.
const std::string FLAT_ONLY = "`view flat` takes target and zoom only (`view 25d` for the others)";
// Also expected when the script has no `view` line, so 25d is the view unless flat is asked for.
// The last `view` line counts: `view flat` followed by `view 25d` still refuses zoom.
const std::string ZOOM_FLAT = "zoom is the flat view's (`view flat`); the 2.5D view takes fit";
// Expected once per shot, however many pace lines there are. It points at the header line if one
// exists, even when a timed line stands above it, and otherwise at the first timed line.
const std::string BATTLES_SHOW = "the pace is for a battle on its screen (`battles show`)";

// An accepted script gives an empty list, so a case that should have been refused fails as a plain
// mismatch against its expected messages.
Messages problems_of(const std::string& text) {
    auto shot = trailer::parse(text);
    if (shot) return {};
    // A refusal without any message would look just like success to the caller, so it is caught
    // here.
    EXPECT_FALSE(shot.error().empty()) << text;
    return shot.error();
}

// Each script, with "map m" and "duration 30" after its own lines (so that its
// lines count from 1) unless it is given whole, against its exact messages.
TEST(ShotScript, EveryProblemHasItsExactMessage) {
    // Messages come in two groups: those found while reading, in line order and at most one per
    // line, then the checks made once the whole script is known. The first long case fixes the
    // order of the second group: map, duration, doubled hours, pace without a shown battle, and
    // last the view checks.
    struct Case {
        std::string text;
        // Compared as a complete list, so a missing, extra or reordered message fails the case.
        Messages want;
        // Set where the map, the length or the order of the final checks is itself under test,
        // since the added lines would get in the way.
        bool whole = false;  // no lines added
    };
    // Many values sit one step outside a limit. A seed of 4294967296 is one more than 32 bits
    // hold, and 8761h is one hour over 365 days (365 * 24 = 8760). The span 178956971d guards the
    // multiplication: times 24 it is 4294967304, which in 32 bits would wrap round to 8 hours and
    // pass the range check. The doubled hour at 5s is expected to be found although another hour
    // line stands between the two.
    const Case cases[] = {
        // Reading lines and the end checks.
        {"", {NO_MAP, NO_TIME}, true},
        {"# only comments\n   \n\t# and blanks\r\n", {NO_MAP, NO_TIME}, true},
        {"map m\n", {NO_TIME}, true},
        // The line problems first, then the end checks in their order.
        {"at 1s zoom=1\nbattle_speed 1\nhour 5s 6\nhour 5s 7\nduration 3\nfps 0",
         {"line 6: fps: 0: from 1 to 120", NO_MAP, "duration: 3s ends before a line at 5s",
          "hour: two timed hour lines at 5s", "line 2: battle_speed: " + BATTLES_SHOW,
          "line 1: zoom: " + ZOOM_FLAT},
         true},
        {"duration 5\n", {NO_MAP}, true},
        {"Map x",
         {"line 1: line: `Map`: no such line (map, save, hero, seed, size, fps, music, "
          "battles, hour, clock, look, ui, fog, view, edge, duration, event, at, walk, "
          "pass, reveal, battle, battle_speed, lang, layout, fps_counter)"}},
        {"\n\nfly 1\r\nseed x # two problems, one a line",
         {"line 3: line: `fly`: no such line (map, "
          "save, hero, seed, size, fps, music, battles, hour, clock, look, ui, fog, view, "
          "edge, duration, event, at, walk, pass, reveal, battle, battle_speed, lang, "
          "layout, fps_counter)",
          "line 4: seed: `x`: not a whole number from 0 to 4294967295"}},
        {"map", {"line 1: map: no name given"}},
        {"save # a comment is no name", {"line 1: save: no name given"}},
        // The one-value readers.
        {"hero", {"line 1: hero: no value given"}},
        {"hero knight ranger", {"line 1: hero: one value only, got 2"}},
        {"hero Knight", {"line 1: hero: `Knight`: knight, archmage or ranger"}},
        {"seed -1", {"line 1: seed: `-1`: not a whole number from 0 to 4294967295"}},
        {"seed 4294967296",
         {"line 1: seed: `4294967296`: not a whole number from 0 to 4294967295"}},
        {"seed +", {"line 1: seed: `+`: not a whole number from 0 to 4294967295"}},
        {"size 1920X1080", {"line 1: size: `1920X1080`: write WIDTHxHEIGHT, e.g. 1920x1080"}},
        {"size 1920x", {"line 1: size: `1920x`: write WIDTHxHEIGHT, e.g. 1920x1080"}},
        {"size 1921x1080",
         {"line 1: size: 1921x1080: width 16 to 5120 and height 16 to 2160, both even"}},
        {"size 5122x2160",
         {"line 1: size: 5122x2160: width 16 to 5120 and height 16 to 2160, both even"}},
        {"size 16x14", {"line 1: size: 16x14: width 16 to 5120 and height 16 to 2160, both even"}},
        {"fps 0", {"line 1: fps: 0: from 1 to 120"}},
        {"fps 121", {"line 1: fps: 121: from 1 to 120"}},
        {"fps 29.97", {"line 1: fps: `29.97`: not a whole number"}},
        {"music loud", {"line 1: music: `loud`: on or off"}},
        {"music", {"line 1: music: no value given"}},
        {"battles hidden", {"line 1: battles: `hidden`: map or show"}},
        {"clock stop", {"line 1: clock: `stop`: run or hold"}},
        {"ui yes", {"line 1: ui: `yes`: on or off"}},
        {"fog On", {"line 1: fog: `On`: on or off"}},
        {"fps_counter on off", {"line 1: fps_counter: one value only, got 2"}},
        {"view 3d", {"line 1: view: `3d`: flat or 25d"}},
        {"edge wrap", {"line 1: edge: `wrap`: clamp or free"}},
        {"layout tablet", {"line 1: layout: `tablet`: phone or desktop"}},
        {"lang de", {"line 1: lang: `de`: ru or en"}},
        // Hours.
        {"hour", {"line 1: hour: no value given"}},
        {"hour 24", {"line 1: hour: `24`: an hour from 0 to 23 (fractions allowed, e.g. 6.5)"}},
        {"hour -1", {"line 1: hour: `-1`: an hour from 0 to 23 (fractions allowed, e.g. 6.5)"}},
        {"hour 2s nan",
         {"line 1: hour: `nan`: an hour from 0 to 23 (fractions allowed, e.g. 6.5)"}},
        {"hour x 6", {"line 1: hour: `x`: not a time (seconds, e.g. 2 or 2s)"}},
        {"hour 1 2 3",
         {"line 1: hour: 3 values: write `hour <h>` (the start) or `hour <t> <h>` (a "
          "timed hour), e.g. `hour 6s 23`"}},
        {"hour 5s 6\nhour 2s 1\nhour 5s 7", {"hour: two timed hour lines at 5s"}},
        // Look.
        {"look",
         {"line 1: look: needs at least one key=value, e.g. `look lighting=on shadows=sun`"}},
        {"look water=on water", {"line 1: look: `water`: write key=value"}},
        {"look fog=on",
         {"line 1: look: `fog`: no such key (preset, lighting, shadows, water, "
          "water_rate, water_quality, weather, living, mist, anim)"}},
        {"look mist=on", {"line 1: look: `mist=on`: off, flat, clouds"}},
        {"look preset=Low", {"line 1: look: `preset=Low`: original, оригинал, low, medium, high"}},
        {"look anim=", {"line 1: look: `anim=`: on, near, off"}},
        // Duration.
        {"duration 16ss", {"line 1: duration: `16ss`: not a time (seconds, e.g. 16 or 16s)"}},
        {"duration 0", {"line 1: duration: 0: must be above 0"}},
        {"duration -1", {"line 1: duration: `-1`: not a time (seconds, e.g. 16 or 16s)"}},
        {"duration inf", {"line 1: duration: `inf`: not a time (seconds, e.g. 16 or 16s)"}},
        {"duration", {"line 1: duration: no value given"}},
        {"map m\nwalk 20s 3,4\nduration 10", {"duration: 10s ends before a line at 20s"}, true},
        {"map m\nat 2.5\nduration 1.25s", {"duration: 1.25s ends before a line at 2.5s"}, true},
        // Events.
        {"event 3",
         {"line 1: event: needs two words: the event number and the choice (0 is the "
          "first button)"}},
        {"event 3 x", {"line 1: event: `event 3 x`: needs an event number and a choice number"}},
        {"event -3 1", {"line 1: event: `event -3 1`: needs an event number and a choice number"}},
        // Walk, pass, reveal.
        {"walk", {"line 1: walk: needs a time and a route of cells"}},
        {"walk soon 1,2", {"line 1: walk: `soon`: not a time"}},
        {"walk 2s", {"line 1: walk: the route has no cell (write x,y x,y ...)"}},
        {"walk 2s 1,2 3;4", {"line 1: walk: `3;4`: a cell is x,y"}},
        {"walk 2s 1,x", {"line 1: walk: `1,x`: a cell is x,y"}},
        {"pass 1s", {"line 1: pass: needs a time and a span, e.g. `pass 4s 3d` or `pass 4s 12h`"}},
        {"pass x 3d", {"line 1: pass: `x`: not a time"}},
        {"pass 1s 366d", {"line 1: pass: `366d`: from 1 hour to 365 days"}},
        {"pass 1s 0h", {"line 1: pass: `0h`: from 1 hour to 365 days"}},
        {"pass 1s 8761h", {"line 1: pass: `8761h`: from 1 hour to 365 days"}},
        {"pass 1s 178956971d", {"line 1: pass: `178956971d`: from 1 hour to 365 days"}},
        {"pass 1s 3", {"line 1: pass: `3`: a span is a number of hours (h) or days (d), e.g. 3d"}},
        {"pass 1s 3H",
         {"line 1: pass: `3H`: a span is a number of hours (h) or days (d), e.g. 3d"}},
        {"pass 1s d", {"line 1: pass: `d`: a span is a number of hours (h) or days (d), e.g. 3d"}},
        {"reveal 2s 12,30",
         {"line 1: reveal: needs a time, a cell and a radius, e.g. `reveal 2s "
          "12,30 3`"}},
        {"reveal x 12,30 3", {"line 1: reveal: `x`: not a time"}},
        {"reveal 2s 12 3", {"line 1: reveal: `12`: a cell is x,y"}},
        {"reveal 2s 12,30 3.5", {"line 1: reveal: `3.5`: a radius is a whole number of cells"}},
        {"reveal 2s 12,30 -1", {"line 1: reveal: -1: a radius from 0 to 40 cells"}},
        {"reveal 2s 12,30 41", {"line 1: reveal: 41: a radius from 0 to 40 cells"}},
        // Battles.
        {"battle a12", {"line 1: battle: `a12`: an army's id (the number --plan prints as A<id>)"}},
        {"battle A", {"line 1: battle: `A`: an army's id (the number --plan prints as A<id>)"}},
        {"battle_speed",
         {"line 1: battle_speed: write `battle_speed <x>` (the header) or "
          "`battle_speed <t> <x>` (a timed pace), e.g. `battle_speed 2s 0.25`"}},
        {"battles show\nbattle_speed x", {"line 2: battle_speed: `x` is not a number"}},
        {"battles show\nbattle_speed 9",
         {"line 2: battle_speed: 9: from 0.05 to 8 times the "
          "animations"}},
        {"battles show\nbattle_speed 0.04",
         {"line 2: battle_speed: 0.04: from 0.05 to 8 times the "
          "animations"}},
        {"battles show\nbattle_speed 2s nan",
         {"line 2: battle_speed: nan: from 0.05 to 8 times the "
          "animations"}},
        {"battles show\nbattle_speed 2s 1\nbattle_speed 2s 0.5\nbattle_speed 1s 0.5",
         {"line 3: battle_speed: 2s: another battle_speed line has this time",
          "line 4: battle_speed: 1s: battle_speed lines must go in time order"}},
        // Without "battles show" the pace is reported after every line problem,
        // at the header's line, else the first timed line's.
        {"fps 30\nbattle_speed 0.5\nfps 0",
         {"line 3: fps: 0: from 1 to 120", "line 2: battle_speed: " + BATTLES_SHOW}},
        {"battle_speed 3s 1\nbattle_speed 0.5", {"line 2: battle_speed: " + BATTLES_SHOW}},
        {"fps 30\nbattle_speed 3s 1\nbattle_speed 4s 2", {"line 2: battle_speed: " + BATTLES_SHOW}},
        // Camera keyframes.
        {"at", {"line 1: at: needs a time first, e.g. `at 16s pitch=12`"}},
        {"at x pitch=1", {"line 1: at: `x`: not a time (seconds, e.g. 16 or 16s)"}},
        {"at 5s fov=150", {"line 1: fov: 150: from 5 to 120 degrees"}},
        {"at 5s fov=abc", {"line 1: fov: `abc` is not a number"}},
        {"at 5s fov", {"line 1: at: `fov`: write key=value"}},
        {"at 5s fov=nan", {"line 1: fov: nan: from 5 to 120 degrees"}},
        {"at 5s pitch=-1",
         {"line 1: pitch: -1: from 0 to 90 (90 is the top-down view, 0 to 5 the "
          "eyes view)"}},
        {"at 5s bend=89.5", {"line 1: bend: 89.5: from 0 to 89 degrees"}},
        {"at 5s dist=0", {"line 1: dist: 0: must be above 0"}},
        {"at 5s fit=-2", {"line 1: fit: -2: must be above 0"}},
        {"at 5s near=-0.5", {"line 1: near: -0.5: must not be negative"}},
        {"at 5s yaw=inf", {"line 1: yaw: inf: must not be negative"}},
        {"at 5s horizon=1.5", {"line 1: horizon: 1.5: 0 or 1"}},
        {"at 5s height=0.09", {"line 1: height: 0.09: from 0.1 to 5 cells"}},
        {"view flat\nat 5s zoom=0.39",
         {"line 2: zoom: 0.39: from 0.4 to 2 (1 is the classic map)"}},
        {"at 5s ease=fast", {"line 1: ease: `fast`: linear, in, out or inout"}},
        {"at 2s Pitch=40", {"line 1: at: `Pitch`: " + NO_AT_KEY}},
        {"at 2s pitch=40 =3", {"line 1: at: ``: " + NO_AT_KEY}},
        {"at 5s target=army:300",
         {"line 1: target: `army:300`: write army:<id>, or "
          "army:<id>+dx,dy (the id as --plan prints it, without the A)"}},
        {"at 5s target=army:",
         {"line 1: target: `army:`: write army:<id>, or army:<id>+dx,dy (the "
          "id as --plan prints it, without the A)"}},
        {"at 5s target=army:7+1",
         {"line 1: target: `army:7+1`: write army:<id>, or "
          "army:<id>+dx,dy (the id as --plan prints it, without the A)"}},
        {"at 5s target=12;30",
         {"line 1: target: `12;30`: write a cell as x,y, or hero, or "
          "hero+dx,dy, or army:<id>, or army:<id>+dx,dy"}},
        {"at 5s target=army",
         {"line 1: target: `army`: write a cell as x,y, or hero, or "
          "hero+dx,dy, or army:<id>, or army:<id>+dx,dy"}},
        {"at 5s target=hero2", {"line 1: target: `hero2`: write hero or hero+dx,dy"}},
        {"at 5s target=hero+", {"line 1: target: `hero+`: write hero or hero+dx,dy"}},
        {"at 5s\nat 5s", {"line 2: at: 5s: another keyframe has this time"}},
        {"at 5s\nat 4s", {"line 2: at: 4s: keyframes must go in time order"}},
        {"at 0.5\nat 0.25 pitch=3", {"line 2: at: 0.25s: keyframes must go in time order"}},
        // A line with a problem adds nothing: the next is compared with 5 s.
        {"at 5s\nat 6s pitch=x\nat 5.5s\nat 5.5s",
         {"line 2: pitch: `x` is not a number",
          "line 4: at: 5.5s: another keyframe has this "
          "time"}},
        // The view checks, last, per keyframe in the order zoom, pitch, fov,
        // dist, fit, bend, ... yaw, eye, height, horizon.
        {"at 2s zoom=1\nfps 0", {"line 2: fps: 0: from 1 to 120", "line 1: zoom: " + ZOOM_FLAT}},
        {"at 1s yaw=10 fit=3 zoom=1.5 pitch=40 target=hero\nat 2s zoom=1.5 target=hero ease=out\n"
         "at 3s eye=0\nview flat",
         {"line 1: pitch: " + FLAT_ONLY, "line 1: fit: " + FLAT_ONLY, "line 1: yaw: " + FLAT_ONLY,
          "line 3: eye: " + FLAT_ONLY}},
        {"view flat\nview 25d\nat 1s zoom=1 fit=2 height=0.1", {"line 3: zoom: " + ZOOM_FLAT}},
    };
    // One bad case does not stop the loop, because EXPECT_EQ records the failure and goes on; the
    // script is printed to tell which case it was.
    for (const Case& c : cases) {
        const std::string text = c.whole ? c.text : c.text + "\nmap m\nduration 30\n";
        EXPECT_EQ(problems_of(text), c.want) << c.text;
    }
}

// One shot from the lines "map m", "duration 30" and then the case's own.
Shot shot_of(const std::string& lines) {
    // The added lines come first, so a case's own lines count from 3, and that is the line number
    // found in the expected actions and keyframes. It also lets a case give its own `map` or
    // `duration`: the later line replaces the earlier, so `duration 16s` ends with 16 and not 30.
    auto shot = trailer::parse("map m\nduration 30\n" + lines);
    // A non-fatal check, because ASSERT macros can only be used in functions that return void.
    EXPECT_TRUE(shot) << lines << ": " << (shot ? "" : shot.error().front());
    // After a refusal the caller gets a default Shot, so its checks fail in the ordinary way and
    // the remaining cases still run.
    return shot ? *shot : Shot{};
}

TEST(ShotScript, AcceptedLinesSetTheirFields) {
    struct Case {
        std::string lines;
        // Each case brings its own checks, so it names just the fields its lines are about.
        std::function<void(const Shot&)> check;
    };
    // The map cases differ in the name alone. Repeated `.KAm` endings are all taken off, `x.kam`
    // is kept whole because the letter case differs, and a run of spaces or tabs between words
    // becomes one space.
    const auto scenario = [](std::string name) {
        return MapRef{MapRef::Scenario{std::move(name)}};
    };
    // Compares the printed form, which shows the kind of target, the army id and the offsets in
    // one string. For use where the first keyframe sets a target, since the optional is
    // dereferenced without a test.
    const auto target_at = [](const Shot& s) {
        return trailer::to_string(*s.camera_keys.at(0).target);
    };
    // The walk case expects cells to be pinned to these limits when a coordinate does not fit in
    // 32 bits.
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    // What a repeat does depends on the keyword. A later `hour`, or a later choice for the same
    // event, replaces the earlier one, while `look` pairs pile up. A leading plus sign is accepted
    // in whole numbers, and `battle` drops every leading A, so `AA12` is army 12.
    const Case cases[] = {
        {"map Старт.KAm", [&](const Shot& s) { EXPECT_EQ(s.map, scenario("Старт")); }},
        {"map a b.KAm.KAm", [&](const Shot& s) { EXPECT_EQ(s.map, scenario("a b")); }},
        {"map x.kam", [&](const Shot& s) { EXPECT_EQ(s.map, scenario("x.kam")); }},
        {"map \t a   b.KAm  ", [&](const Shot& s) { EXPECT_EQ(s.map, scenario("a b")); }},
        {"save games/My  Game.mvsave",
         [](const Shot& s) { EXPECT_EQ(s.map, (MapRef{MapRef::Save{"games/My Game.mvsave"}})); }},
        {"seed +7", [](const Shot& s) { EXPECT_EQ(s.seed, 7u); }},
        {"seed 4294967295", [](const Shot& s) { EXPECT_EQ(s.seed, 4294967295u); }},
        {"size 16x2160",
         [](const Shot& s) { EXPECT_EQ(std::pair(s.width, s.height), std::pair(16u, 2160u)); }},
        {"size +640x+360", [](const Shot& s) { EXPECT_EQ(s.width, 640u); }},
        {"duration 16s", [](const Shot& s) { EXPECT_EQ(s.duration, 16.0); }},
        {"duration 16", [](const Shot& s) { EXPECT_EQ(s.duration, 16.0); }},
        {"duration 1e1", [](const Shot& s) { EXPECT_EQ(s.duration, 10.0); }},
        {"hour 23.99", [](const Shot& s) { EXPECT_EQ(s.start_hour, 23.99); }},
        {"hour 7\nhour 5", [](const Shot& s) { EXPECT_EQ(s.start_hour, 5.0); }},
        {"battle AA12", [](const Shot& s) { EXPECT_EQ(s.battle_army, 12u); }},
        {"battle +3", [](const Shot& s) { EXPECT_EQ(s.battle_army, 3u); }},
        {"event 3 1\nevent 3 2\nevent +1 18446744073709551615",
         [](const Shot& s) {
             // Event 3 is given twice and keeps the second choice, 2. The choice for event 1 is
             // the largest 64-bit value, so it must not pass through a narrower type. Event 1 is
             // listed first because std::map orders by key, not by line.
             EXPECT_EQ(s.events, (std::map<std::uint32_t, std::uint64_t>{{1, 18446744073709551615u},
                                                                         {3, 2}}));
         }},
        {"look water=on#x",
         [](const Shot& s) {
             // A `#` starts a comment even in the middle of a word, so `on#x` is read as `on`.
             EXPECT_EQ(s.look_pairs,
                       (std::vector<std::pair<std::string, std::string>>{{"water", "on"}}));
         }},
        {"look preset=оригинал mist=clouds\nlook mist=off",
         [](const Shot& s) {
             // Both `mist` pairs stay, in the order written and across lines; choosing between
             // them is not the parser's job.
             EXPECT_EQ(s.look_pairs,
                       (std::vector<std::pair<std::string, std::string>>{
                           {"preset", "оригинал"}, {"mist", "clouds"}, {"mist", "off"}}));
         }},
        {"reveal 2s 12.9,-3.7 3",
         [](const Shot& s) {
             // Cell coordinates are cut towards zero: 12.9 gives 12 and -3.7 gives -3, where
             // rounding down would give -4.
             EXPECT_EQ(s.actions, (std::vector<Action>{{Action::Reveal{2, 3, {12, -3}, 3}}}));
         }},
        {"walk 1s 1e20,-1e20 nan,2 -0.9,+3",
         [=](const Shot& s) {
             // 1e20 and -1e20 stop at the 32-bit limits, nan becomes 0, and -0.9 is cut to 0. A
             // plain cast would be undefined for the first three, so the conversion has to treat
             // them itself.
             EXPECT_EQ(s.actions,
                       (std::vector<Action>{{Action::Walk{1, 3, {{MAX, MIN}, {0, 2}, {0, 3}}}}}));
         }},
        {"pass 1s 365d\npass 2s +12h",
         [](const Shot& s) {
             // Spans are stored in hours: 365d becomes 8760, the longest span allowed, and 12h
             // stays 12.
             EXPECT_EQ(s.actions,
                       (std::vector<Action>{{Action::Pass{1, 3, 8760}}, {Action::Pass{2, 4, 12}}}));
         }},
        {"battles show\nbattle_speed 2s 0.5\nbattle_speed 40s 8",
         [](const Shot& s) {
             EXPECT_EQ(s.duration, 30.0);  // a timed pace does not lengthen the shot
             // The pace at 40s lies past the end at 30s and is kept, whereas a walk, keyframe or
             // timed hour past a given duration is an error.
             EXPECT_EQ(s.speed_keys.size(), 2u);
         }},
        {"at 0",
         [](const Shot& s) {
             // Guards the index below. A failed ASSERT returns from this lambda only, so the other
             // cases still run.
             ASSERT_EQ(s.camera_keys.size(), 1u);
             // A bare `at` is a valid keyframe: no camera value, no target, and the ease that
             // applies when none is named.
             EXPECT_EQ(s.camera_keys[0],
                       (trailer::Keyframe{{}, 0, 3, std::nullopt, trailer::Ease::InOut}));
         }},
        {"at 5s pitch=90 bend=0 eye=0.5 height=0.1 yaw=-720",
         [](const Shot& s) {
             const auto& v = s.camera_keys.at(0).values;
             // 90 for pitch, and 0 for bend below, are the ends of their ranges and still allowed.
             EXPECT_EQ(v.pitch, 90.0f);
             EXPECT_EQ(v.bend, 0.0f);
             EXPECT_EQ(v.eye, 0.5f);
             EXPECT_EQ(v.height, 0.1f);
             // Kept as written, two full turns backwards; parsing does not wrap yaw into one turn.
             EXPECT_EQ(v.yaw, -720.0f);
         }},
        {"at 5s pitch=10 pitch=20 ease=in ease=out target=hero target=1,2",
         [](const Shot& s) {
             // When a key is repeated within one line, the last one wins. The same goes for ease
             // and target, where the cell 1,2 replaces the hero.
             EXPECT_EQ(s.camera_keys.at(0).values.pitch, 20.0f);
             EXPECT_EQ(s.camera_keys.at(0).ease, trailer::Ease::Out);
             EXPECT_EQ(s.camera_keys.at(0).target, (Target{Target::Cell{1, 2}}));
         }},
        {"at 5s target=army:7+",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Army(7, 0.0, 0.0)"); }},
        {"at 5s target=army:7",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Army(7, 0.0, 0.0)"); }},
        {"at 5s target=army:7-1,2",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Army(7, -1.0, 2.0)"); }},
        {"at 5s target=army:007+0,-2.5",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Army(7, 0.0, -2.5)"); }},
        {"at 5s target=army:255",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Army(255, 0.0, 0.0)"); }},
        {"at 5s target=12.5,30",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Cell(12.5, 30.0)"); }},
        {"at 5s target=hero", [&](const Shot& s) { EXPECT_EQ(target_at(s), "Hero(0.0, 0.0)"); }},
        {"at 5s target=hero-2,1",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Hero(-2.0, 1.0)"); }},
        {"at 5s target=hero+0.25,-1e3",
         [&](const Shot& s) { EXPECT_EQ(target_at(s), "Hero(0.25, -1000.0)"); }},
        {"view flat\nat 2s zoom=1.5 target=hero ease=out\nat 3s zoom=0.4",
         [](const Shot& s) {
             EXPECT_EQ(s.camera_keys.size(), 2u);
             // The lowest zoom allowed; 0.39 is refused in the error table.
             EXPECT_EQ(s.camera_keys[1].values.zoom, 0.4f);
         }},
    };
    for (const Case& c : cases) {
        // The lambdas do not print their script, so this attaches it to every failure raised
        // inside the check.
        SCOPED_TRACE(c.lines);
        c.check(shot_of(c.lines));
    }
}

TEST(ShotScript, AScriptWithEveryKeywordFillsEveryField) {
    const std::string text =
        "# every keyword\n"                         // 1
        "save old.mvsave\n"                         // 2
        "map Старт.KAm\n"                           // 3
        "hero ranger\n"                             // 4
        "seed +7\n"                                 // 5
        "size 1280x720\n"                           // 6
        "fps 30\n"                                  // 7
        "music off\n"                               // 8
        "battles show\n"                            // 9
        "hour 6.5\n"                                // 10
        "hour 10s 18\n"                             // 11
        "hour 2s 7\n"                               // 12
        "clock hold\n"                              // 13
        "look preset=high lighting=cycle\n"         // 14
        "look water=on#x\n"                         // 15
        "ui on\n"                                   // 16
        "fog on\n"                                  // 17
        "view flat\n"                               // 18
        "edge free\n"                               // 19
        "layout phone\r\n"                          // 20
        "fps_counter on\n"                          // 21
        "lang ru\n"                                 // 22
        "duration 12s\n"                            // 23
        "event 4 1\n"                               // 24
        "event 2 0\n"                               // 25
        "at 0 zoom=1.25 target=hero ease=linear\n"  // 26
        "at 3s target=army:7+0,-2.5\n"              // 27
        "walk 4s 1,2 3.9,-4.9\n"                    // 28
        "pass 1s 2d\n"                              // 29
        "reveal 1s 5,5 4\n"                         // 30
        "battle A12\n"                              // 31
        "battle_speed 0.5\n"                        // 32
        "battle_speed 3s 2";                        // 33, no final line feed
    auto parsed = trailer::parse(text);
    // Fatal, since the next line dereferences the result.
    ASSERT_TRUE(parsed) << parsed.error().front();
    const Shot& s = *parsed;
    EXPECT_EQ(s.start_hour, 6.5);
    // The one-value form is stored apart from the timed paces, at time 0 and with its own line
    // number.
    EXPECT_EQ(s.speed_header, (trailer::PaceKey{0, 32, 0.5f}));
    EXPECT_EQ(s.map, (MapRef{MapRef::Scenario{"Старт"}}));
    EXPECT_EQ(s.hero, "ranger");
    trailer::Keyframe first{{}, 0, 26, Target{Target::Hero{0, 0}}, trailer::Ease::Linear};
    first.values.zoom = 1.25f;
    const trailer::Keyframe second{
        {}, 3, 27, Target{Target::Army{7, 0, -2.5f}}, trailer::Ease::InOut};
    EXPECT_EQ(s.camera_keys, (std::vector<trailer::Keyframe>{first, second}));
    EXPECT_EQ(s.actions, (std::vector<Action>{{Action::Pass{1, 29, 48}},
                                              {Action::Reveal{1, 30, {5, 5}, 4}},
                                              {Action::Walk{4, 28, {{1, 2}, {3, -4}}}}}));
    EXPECT_EQ(s.hour_keys, (std::vector<trailer::HourKey>{{2, 7}, {10, 18}}));
    // Pairs from both `look` lines form a single list.
    EXPECT_EQ(s.look_pairs, (std::vector<std::pair<std::string, std::string>>{
                                {"preset", "high"}, {"lighting", "cycle"}, {"water", "on"}}));
    EXPECT_EQ(s.speed_keys, (std::vector<trailer::PaceKey>{{3, 33, 2.0f}}));
    EXPECT_EQ(s.lang, "ru");
    EXPECT_EQ(s.battle_army, 12u);
    EXPECT_EQ(s.events, (std::map<std::uint32_t, std::uint64_t>{{2, 0}, {4, 1}}));
    EXPECT_EQ(s.duration, 12.0);
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.width, 1280u);
    EXPECT_EQ(s.height, 720u);
    EXPECT_EQ(s.fps, 30u);
    // Music is on by default, so `off` is the value that proves the line was read.
    EXPECT_FALSE(s.music);
    EXPECT_TRUE(s.battles_shown);
    EXPECT_TRUE(s.duration_given);
    EXPECT_TRUE(s.clock_hold);
    EXPECT_TRUE(s.ui);
    EXPECT_TRUE(s.fog);
    EXPECT_TRUE(s.view_flat);
    EXPECT_TRUE(s.edge_free);
    EXPECT_TRUE(s.layout_phone);
    EXPECT_TRUE(s.fps_counter);
}

TEST(ShotScript, DefaultsAndTheLengthFromTheLastTimedLine) {
    // Without a `duration` line the length is the latest time among walks, keyframes and hours,
    // here the largest of 3, 7 and 5. The pace at 20s is there to show that it is left out.
    auto parsed =
        trailer::parse("map m\nwalk 3s 1,1\nat 7s\nhour 5s 6\nbattles show\nbattle_speed 20s 1\n");
    ASSERT_TRUE(parsed);
    // Starts from a default Shot and sets just what the script sets, so the comparison below also
    // finds a field that parsing changed without being asked.
    Shot want;
    want.map = MapRef{MapRef::Scenario{"m"}};
    want.camera_keys = {{{}, 7, 3, std::nullopt, trailer::Ease::InOut}};
    want.actions = {{Action::Walk{3, 2, {{1, 1}}}}};
    want.hour_keys = {{5, 6}};
    want.battles_shown = true;
    want.speed_keys = {{20, 6, 1.0f}};
    want.duration = 7;  // the timed pace does not count
    EXPECT_EQ(*parsed, want);
    // The defaults are pinned as plain numbers here because the comparison above cannot notice a
    // changed default: both sides would change together.
    EXPECT_EQ(want.seed, 24301u);
    EXPECT_EQ(std::tuple(want.width, want.height, want.fps), std::tuple(1920u, 1080u, 60u));
    EXPECT_TRUE(want.music);
    EXPECT_EQ(want.hero, "knight");
}

TEST(ShotScript, ActionsAndHoursSortStablyByTime) {
    const Shot s = shot_of(
        "walk 5s 1,1\npass 2s 1h\nreveal 5s 0,0 1\nwalk 2s 3,3\n"
        "hour 9s 1\nhour 3s 2\nhour 0 4");
    // The line number beside each time shows whether actions at the same time kept their written
    // order; times alone would hide a swap.
    std::vector<std::pair<double, std::size_t>> order;
    for (const Action& a : s.actions) order.emplace_back(a.time(), a.line());
    EXPECT_EQ(order, (std::vector<std::pair<double, std::size_t>>{{2, 4}, {2, 6}, {5, 3}, {5, 5}}));
    // Hours need no such tie rule, as two timed hours at one time are refused.
    EXPECT_EQ(s.hour_keys, (std::vector<trailer::HourKey>{{0, 4}, {3, 2}, {9, 1}}));
}

TEST(ShotScript, Readers) {
    // The readers get the words after the keyword, already split.
    const std::vector<std::string_view> none, one_word{"x"}, two{"on", "off"};
    EXPECT_EQ(trailer::one(none).error(), "no value given");
    EXPECT_EQ(trailer::one(two).error(), "one value only, got 2");
    EXPECT_EQ(*trailer::one(one_word), "x");
    // Several keywords share this reader, so the key is passed in and returned in the Problem. The
    // "line N: " seen in full messages is not part of it.
    EXPECT_EQ(trailer::on_off(one_word, "fog").error(),
              (trailer::Problem{"fog", "`x`: on or off"}));
    EXPECT_EQ(trailer::on_off(none, "ui").error(), (trailer::Problem{"ui", "no value given"}));
    EXPECT_EQ(*trailer::parse_hour("0"), 0.0);
    EXPECT_EQ(trailer::parse_hour("inf").error().key, "hour");
    // Both ends of the range are allowed, 0.05 here and 8 below.
    EXPECT_EQ(*trailer::pace("0.05"), 0.05f);
    EXPECT_EQ(*trailer::pace("8"), 8.0f);
    // An infinity is read as a number and then fails the range check, so the message is the one
    // about limits and not "is not a number".
    EXPECT_EQ(trailer::pace("-inf").error(),
              (trailer::Problem{"battle_speed", "-inf: from 0.05 to 8 times the animations"}));
    // Too few words, here and in the next check, must give a Problem and not read past the end of
    // the list.
    EXPECT_EQ(trailer::parse_walk(none, 1).error().key, "walk");
    EXPECT_EQ(trailer::parse_pass(one_word, 1).error().key, "pass");
}

TEST(ShotScript, DebugForms) {
    EXPECT_EQ(trailer::to_string(MapRef{MapRef::Scenario{"name"}}), "Scenario(\"name\")");
    // Quotes and backslashes inside the name are escaped: a "b"\c is printed as a \"b\"\\c between
    // the outer quotes.
    EXPECT_EQ(trailer::to_string(MapRef{MapRef::Save{"a \"b\"\\c"}}), "Save(\"a \\\"b\\\"\\\\c\")");
    // The id prints as a whole number, while offsets keep a decimal part even when it is zero.
    EXPECT_EQ(trailer::to_string(Target{Target::Army{7, 0.0f, -2.5f}}), "Army(7, 0.0, -2.5)");
    EXPECT_EQ(trailer::to_string(Target{Target::Cell{12.5f, 30}}), "Cell(12.5, 30.0)");
    // Floats print in short form, 0.1 and not the longer digits the float really holds, and
    // negative zero keeps its sign.
    EXPECT_EQ(trailer::to_string(Target{Target::Hero{0.1f, -0.0f}}), "Hero(0.1, -0.0)");
}

TEST(ShotScript, SlotsStandInSlotOrder) {
    trailer::CameraValues v;
    // Writes each key's position through the lookup by name; reading the struct's fields
    // afterwards shows which position each field's name has in CAMERA_KEYS.
    for (std::size_t i = 0; i < trailer::CAMERA_KEYS.size(); ++i)
        trailer::slot(v, trailer::CAMERA_KEYS[i]) = static_cast<float>(i);
    // Message order: pitch fov dist fit bend flat radius width ahead behind near yaw eye ...
    EXPECT_EQ(v.fit, 3.0f);
    EXPECT_EQ(v.bend, 4.0f);
    EXPECT_EQ(v.yaw, 11.0f);
    EXPECT_EQ(v.zoom, 15.0f);
    // Slot numbers follow a different order from the messages: fit is at position 3 in CAMERA_KEYS
    // but in slot 11. The two must not be used for one another.
    EXPECT_EQ(trailer::slot_index("fit"), 11u);
    EXPECT_EQ(trailer::slot_index("eye"), 12u);
    // The lookup is case-sensitive and reports no error, so a name has to be checked before it
    // gets here; otherwise a misspelled key would land on yaw.
    EXPECT_EQ(trailer::slot_index("Zoom"), 10u);  // any other name: yaw's
}

}  // namespace
