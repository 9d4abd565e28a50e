/*
 * Parses a shot script into a Shot. The main loop cuts the text into lines, drops comments, splits
 * each line into words and hands them to one reader, which picks a branch by the first word and
 * fills the shared shot. A bad line adds a message and reading goes on, so one run reports
 * problems from many lines. Checks that need the whole script, such as the duration, repeated
 * hours and the view's rules, wait until the loop has ended. The shot is returned only if no
 * message was collected.
 */
#include "trailer/shot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/num.h"
#include "base/utf8.h"
#include "trailer/numbers.h"

namespace trailer {

namespace {

using numbers::shortest;

// Text in double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            out += fmt::format("\\u{{{:x}}}", u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The words of a line, split at runs of white space.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    // A start of npos means the scan is between words. The words are views into the line, so they
    // live only as long as the script text does.
    std::size_t pos = 0, start = std::string_view::npos;
    while (pos < line.size()) {
        std::size_t after = pos;
        const bool blank = base::unicode::is_white_space(base::unicode::next_lossy(line, after));
        if (blank && start != std::string_view::npos) {
            words.push_back(line.substr(start, pos - start));
            start = std::string_view::npos;
        } else if (!blank && start == std::string_view::npos) {
            start = pos;
        }
        // The position moves by whole decoded characters, so a white space character of several
        // bytes is skipped as one and never cut.
        pos = after;
    }
    if (start != std::string_view::npos) words.push_back(line.substr(start));
    return words;
}

std::string joined(Words words, std::string_view with) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += with;
        out += words[i];
    }
    return out;
}

// A cell "x,y" cut toward zero to whole cells.
std::optional<Cell> whole_cell(std::string_view word) {
    // Splits at the first comma. In "1,2,3" the second part is "2,3", which is not a float, so the
    // word is refused; "12.9,30" gives the cell 12,30.
    const std::size_t comma = word.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto x = numbers::f32(base::unicode::trim(word.substr(0, comma)));
    auto y = numbers::f32(base::unicode::trim(word.substr(comma + 1)));
    if (!x || !y) return std::nullopt;
    return Cell{base::sat_cast<std::int32_t>(*x), base::sat_cast<std::int32_t>(*y)};
}

Problem problem(std::string_view key, std::string message) {
    return {std::string(key), std::move(message)};
}

// One value word that must be one of `choices`; the message lists them.
base::Result<std::string_view, Problem> choice(Words words, std::string_view key,
                                               std::initializer_list<std::string_view> choices,
                                               std::string_view listed) {
    auto v = one(words);
    if (!v) return base::err(problem(key, v.error()));
    // The match is exact, including case. The result is a view of the script's own word, so a
    // caller that keeps it must copy it, as the hero and lang branches do.
    for (std::string_view c : choices)
        if (*v == c) return *v;
    return base::err(problem(key, fmt::format("`{}`: {}", *v, listed)));
}

// The line handlers' common state: the shot being filled.
struct Reader {
    Shot shot;
    bool map_given = false;

    base::Result<void, Problem> line(std::string_view keyword, Words v, std::size_t n);
};

// Each branch stores into the shot only after its line has passed its checks, so a refused line
// leaves the shot as it was. For keys with a single value the last good line wins, while timed
// lines and look pairs add up.
base::Result<void, Problem> Reader::line(std::string_view key, Words v, std::size_t n) {
    auto fail = [&](std::string message) { return base::err(problem(key, std::move(message))); };
    if (key == "map" || key == "save") {
        if (v.empty()) return fail("no name given");
        // The words are joined with single spaces, so a name may contain spaces but a run of them
        // shrinks to one.
        std::string name = joined(v, " ");
        if (key == "save") {
            shot.map = MapRef{MapRef::Save{std::move(name)}};
        } else {
            while (name.ends_with(".KAm")) name.resize(name.size() - 4);
            // Every trailing ".KAm" is gone by now, so "Isle" and "Isle.KAm" name the same map.
            // Map and save lines share this field, and the later one replaces the earlier.
            shot.map = MapRef{MapRef::Scenario{std::move(name)}};
        }
        return {};
    }
    if (key == "hero") {
        auto c = choice(v, key, {"knight", "archmage", "ranger"}, "knight, archmage or ranger");
        if (!c) return base::err(c.error());
        shot.hero = std::string(*c);
        return {};
    }
    if (key == "seed") {
        auto w = one(v);
        if (!w) return fail(w.error());
        // The range in the message is that of the 32-bit type, so the reader's own overflow check
        // is enough.
        auto seed = numbers::u32(*w);
        if (!seed) return fail(fmt::format("`{}`: not a whole number from 0 to 4294967295", *w));
        shot.seed = *seed;
        return {};
    }
    if (key == "size") {
        auto w = one(v);
        if (!w) return fail(w.error());
        // A word without an x leaves both numbers empty and gets the same message as a bad number.
        // "1920x1080x2" fails too, because its second part is "1080x2".
        const std::size_t x = w->find('x');
        std::optional<std::uint32_t> width, height;
        if (x != std::string_view::npos) {
            width = numbers::u32(w->substr(0, x));
            height = numbers::u32(w->substr(x + 1));
        }
        if (!width || !height)
            return fail(fmt::format("`{}`: write WIDTHxHEIGHT, e.g. 1920x1080", *w));
        // The bounds are inclusive: 16x16 and 5120x2160 pass, 1280x721 fails for its odd height.
        if (*width < 16 || *width > 5120 || *height < 16 || *height > 2160 || *width % 2 != 0 ||
            *height % 2 != 0)
            return fail(fmt::format("{}x{}: width 16 to 5120 and height 16 to 2160, both even",
                                    *width, *height));
        shot.width = *width;
        shot.height = *height;
        return {};
    }
    if (key == "fps") {
        auto w = one(v);
        if (!w) return fail(w.error());
        auto fps = numbers::u32(*w);
        if (!fps) return fail(fmt::format("`{}`: not a whole number", *w));
        if (*fps < 1 || *fps > 120) return fail(fmt::format("{}: from 1 to 120", *fps));
        shot.fps = *fps;
        return {};
    }
    if (key == "music" || key == "ui" || key == "fog" || key == "fps_counter") {
        auto on = on_off(v, key);
        if (!on) return base::err(on.error());
        // The four switches share one reader, and exactly one of these tests matches the key.
        if (key == "music") shot.music = *on;
        if (key == "ui") shot.ui = *on;
        if (key == "fog") shot.fog = *on;
        if (key == "fps_counter") shot.fps_counter = *on;
        return {};
    }
    if (key == "battles") {
        auto c = choice(v, key, {"map", "show"}, "map or show");
        if (!c) return base::err(c.error());
        shot.battles_shown = *c == "show";
        return {};
    }
    if (key == "hour") {
        if (v.empty()) return fail("no value given");
        // The number of words decides the meaning: one word sets the starting hour, two add a
        // timed key.
        if (v.size() == 1) {
            auto hour = parse_hour(v[0]);
            if (!hour) return base::err(hour.error());
            shot.start_hour = *hour;
            return {};
        }
        if (v.size() == 2) {
            auto time = numbers::time(v[0]);
            if (!time) return fail(fmt::format("`{}`: not a time (seconds, e.g. 2 or 2s)", v[0]));
            auto hour = parse_hour(v[1]);
            if (!hour) return base::err(hour.error());
            // Kept in script order for now; parse() sorts these keys and looks for equal times
            // once all lines are read.
            shot.hour_keys.push_back({*time, *hour});
            return {};
        }
        return fail(fmt::format(
            "{} values: write `hour <h>` (the start) or `hour <t> <h>` (a timed hour), e.g. "
            "`hour 6s 23`",
            v.size()));
    }
    if (key == "clock") {
        auto c = choice(v, key, {"run", "hold"}, "run or hold");
        if (!c) return base::err(c.error());
        shot.clock_hold = *c == "hold";
        return {};
    }
    if (key == "look") {
        if (v.empty())
            return fail("needs at least one key=value, e.g. `look lighting=on shadows=sun`");
        // Pairs are collected here first, so in `look lighting=on foo=1` the bad second word also
        // keeps the first pair out of the shot.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (std::string_view word : v) {
            const std::size_t eq = word.find('=');
            if (eq == std::string_view::npos)
                return fail(fmt::format("`{}`: write key=value", word));
            const std::string_view name = word.substr(0, eq), value = word.substr(eq + 1);
            const LookKey* look = nullptr;
            for (const LookKey& k : LOOK_KEYS)
                if (k.key == name) look = &k;
            if (!look)
                return fail(
                    fmt::format("`{}`: no such key (preset, lighting, shadows, water, water_rate, "
                                "water_quality, weather, living, mist, anim)",
                                name));
            // A value counts only if it equals one of the key's listed values, and the message
            // prints that same list.
            if (std::find(look->values.begin(), look->values.end(), value) == look->values.end())
                return fail(fmt::format("`{}={}`: {}", name, value, joined(look->values, ", ")));
            pairs.emplace_back(name, value);
        }
        // Script order is kept and a repeated key is not merged, so the list may hold several
        // pairs with the same name.
        shot.look_pairs.insert(shot.look_pairs.end(), pairs.begin(), pairs.end());
        return {};
    }
    if (key == "view") {
        auto c = choice(v, key, {"flat", "25d"}, "flat or 25d");
        if (!c) return base::err(c.error());
        // Read by view_checks only after the last line, so a view line may stand before or after
        // the camera lines it affects.
        shot.view_flat = *c == "flat";
        return {};
    }
    if (key == "edge") {
        auto c = choice(v, key, {"clamp", "free"}, "clamp or free");
        if (!c) return base::err(c.error());
        shot.edge_free = *c == "free";
        return {};
    }
    if (key == "layout") {
        auto c = choice(v, key, {"phone", "desktop"}, "phone or desktop");
        if (!c) return base::err(c.error());
        shot.layout_phone = *c == "phone";
        return {};
    }
    if (key == "lang") {
        auto c = choice(v, key, {"ru", "en"}, "ru or en");
        if (!c) return base::err(c.error());
        shot.lang = std::string(*c);
        return {};
    }
    if (key == "duration") {
        auto w = one(v);
        if (!w) return fail(w.error());
        auto time = numbers::time(*w);
        if (!time) return fail(fmt::format("`{}`: not a time (seconds, e.g. 16 or 16s)", *w));
        // The time reader accepts 0, so zero has to be refused here.
        if (!(*time > 0)) return fail(fmt::format("{}: must be above 0", shortest(*time)));
        shot.duration = *time;
        // Tells parse() to check this length against the timed lines; while it is unset, parse()
        // derives the length from them.
        shot.duration_given = true;
        return {};
    }
    if (key == "event") {
        if (v.size() != 2)
            return fail("needs two words: the event number and the choice (0 is the first button)");
        auto number = numbers::u32(v[0]);
        auto pick = numbers::u64(v[1]);
        if (!number || !pick)
            return fail(fmt::format("`event {} {}`: needs an event number and a choice number",
                                    v[0], v[1]));
        // Indexed by event number, so a second line for the same event replaces its choice.
        shot.events[*number] = *pick;
        return {};
    }
    if (key == "at") {
        // The new keyframe is built on the good ones so far. A refused line is not stored, so the
        // next one follows the last good keyframe.
        auto keyframe = at_line(v, n, shot.camera_keys);
        if (!keyframe) return base::err(keyframe.error());
        shot.camera_keys.push_back(std::move(*keyframe));
        return {};
    }
    if (key == "walk" || key == "pass") {
        auto action = key == "walk" ? parse_walk(v, n) : parse_pass(v, n);
        if (!action) return base::err(action.error());
        shot.actions.push_back(std::move(*action));
        return {};
    }
    if (key == "reveal") {
        if (v.size() != 3)
            return fail("needs a time, a cell and a radius, e.g. `reveal 2s 12,30 3`");
        auto time = numbers::time(v[0]);
        if (!time) return fail(fmt::format("`{}`: not a time", v[0]));
        auto cell = whole_cell(v[1]);
        if (!cell) return fail(fmt::format("`{}`: a cell is x,y", v[1]));
        // Read as a signed number so that -1 gets the message about the range and not the one
        // about whole numbers.
        auto radius = numbers::i32(v[2]);
        if (!radius) return fail(fmt::format("`{}`: a radius is a whole number of cells", v[2]));
        if (*radius < 0 || *radius > 40)
            return fail(fmt::format("{}: a radius from 0 to 40 cells", *radius));
        shot.actions.push_back(Action{Action::Reveal{*time, n, *cell, *radius}});
        return {};
    }
    if (key == "battle") {
        auto w = one(v);
        if (!w) return fail(w.error());
        std::string_view id = *w;
        while (id.starts_with('A')) id.remove_prefix(1);
        // Leading A letters are stripped by now, so an id can be given as the plan prints it: A17
        // and 17 both give 17.
        auto army = numbers::u32(id);
        if (!army)
            return fail(fmt::format("`{}`: an army's id (the number --plan prints as A<id>)", *w));
        shot.battle_army = *army;
        return {};
    }
    if (key == "battle_speed") {
        if (v.size() == 1) {
            auto p = pace(v[0]);
            if (!p) return base::err(p.error());
            // The header is stored as a key at time 0 with its line number, which a later check
            // prints. battle_pace() drops it when a timed line also stands at 0.
            shot.speed_header = PaceKey{0, n, *p};
            return {};
        }
        if (v.size() == 2) {
            auto time = numbers::time(v[0]);
            if (!time) return fail(fmt::format("`{}`: not a time (seconds, e.g. 2 or 2s)", v[0]));
            auto p = pace(v[1]);
            if (!p) return base::err(p.error());
            // Unlike hour lines, these must come in strictly rising time. The comparison is with
            // the last stored key, so a refused line does not affect the next one. "2" and "2.0s"
            // are the same time.
            if (!shot.speed_keys.empty()) {
                const double last = shot.speed_keys.back().time;
                if (*time == last)
                    return fail(fmt::format("{}s: another battle_speed line has this time",
                                            shortest(*time)));
                if (*time < last)
                    return fail(fmt::format("{}s: battle_speed lines must go in time order",
                                            shortest(*time)));
            }
            shot.speed_keys.push_back({*time, n, *p});
            return {};
        }
        return fail(
            "write `battle_speed <x>` (the header) or `battle_speed <t> <x>` (a timed pace), e.g. "
            "`battle_speed 2s 0.25`");
    }
    return base::err(problem(
        "line", fmt::format("`{}`: no such line (map, save, hero, seed, size, fps, music, battles, "
                            "hour, clock, look, ui, fog, view, edge, duration, event, at, walk, "
                            "pass, reveal, battle, battle_speed, lang, layout, fps_counter)",
                            key)));
}

}  // namespace

std::string to_string(const MapRef& map) {
    if (const auto* s = std::get_if<MapRef::Scenario>(&map.value))
        return "Scenario(" + quoted(s->name) + ")";
    // Whatever is not a Scenario is taken for a Save; std::get would throw on any further kind, so
    // a new one needs its own branch.
    return "Save(" + quoted(std::get<MapRef::Save>(map.value).path) + ")";
}

double Action::time() const {
    // The generic lambda compiles only if each kind of action has a time member of the same type;
    // line() below asks the same of its line member.
    return std::visit([](const auto& a) { return a.time; }, value);
}

std::size_t Action::line() const {
    return std::visit([](const auto& a) { return a.line; }, value);
}

base::Result<std::string_view, std::string> one(Words words) {
    if (words.empty()) return base::err(std::string("no value given"));
    if (words.size() > 1) return base::err(fmt::format("one value only, got {}", words.size()));
    // The view points into the script text and owns nothing.
    return words[0];
}

base::Result<bool, Problem> on_off(Words words, std::string_view key) {
    auto v = one(words);
    // The keyword is passed in because several switches share this function, and the message has
    // to name the right one.
    if (!v) return base::err(problem(key, v.error()));
    if (*v == "on") return true;
    if (*v == "off") return false;
    return base::err(problem(key, fmt::format("`{}`: on or off", *v)));
}

base::Result<double, Problem> parse_hour(std::string_view word) {
    auto h = numbers::f64(word);
    // The upper bound is exclusive: 23.99 passes and 24 does not. The finite check also refuses
    // "nan" and "inf", which the float reader accepts as numbers.
    if (h && std::isfinite(*h) && *h >= 0 && *h < 24) return *h;
    return base::err(problem(
        "hour", fmt::format("`{}`: an hour from 0 to 23 (fractions allowed, e.g. 6.5)", word)));
}

base::Result<Action, Problem> parse_walk(Words words, std::size_t line) {
    if (words.empty()) return base::err(problem("walk", "needs a time and a route of cells"));
    auto time = numbers::time(words[0]);
    if (!time) return base::err(problem("walk", fmt::format("`{}`: not a time", words[0])));
    if (words.size() == 1)
        return base::err(problem("walk", "the route has no cell (write x,y x,y ...)"));
    Action::Walk walk{*time, line, {}};
    // The route has at least one word here, because the size was checked above. One bad cell
    // refuses the whole walk, so a stored route is never partial.
    for (std::string_view word : words.subspan(1)) {
        auto cell = whole_cell(word);
        if (!cell) return base::err(problem("walk", fmt::format("`{}`: a cell is x,y", word)));
        walk.route.push_back(*cell);
    }
    return Action{std::move(walk)};
}

base::Result<Action, Problem> parse_pass(Words words, std::size_t line) {
    if (words.size() != 2)
        return base::err(
            problem("pass", "needs a time and a span, e.g. `pass 4s 3d` or `pass 4s 12h`"));
    auto time = numbers::time(words[0]);
    if (!time) return base::err(problem("pass", fmt::format("`{}`: not a time", words[0])));
    const std::string_view span = words[1];
    std::optional<std::uint32_t> count;
    const bool days = span.ends_with('d');
    // The count stays empty for a span without a unit, such as "3", and for a bare "d", whose
    // number part is empty. Both then get the message below.
    if (!span.empty() && (days || span.ends_with('h')))
        count = numbers::u32(span.substr(0, span.size() - 1));
    if (!count)
        return base::err(problem(
            "pass",
            fmt::format("`{}`: a span is a number of hours (h) or days (d), e.g. 3d", span)));
    // Widened to 64 bits before the multiplication. In 32 bits 178956971d would wrap round to 8
    // hours and pass the range check. "3d" gives 72.
    std::uint64_t hours = days ? std::uint64_t{*count} * 24 : *count;
    if (hours < 1 || hours > 8760)
        return base::err(problem("pass", fmt::format("`{}`: from 1 hour to 365 days", span)));
    // At most 8760 by now, which is 365 times 24, so the narrowing loses nothing.
    return Action{Action::Pass{*time, line, static_cast<std::uint32_t>(hours)}};
}

base::Result<float, Problem> pace(std::string_view word) {
    auto p = numbers::f32(word);
    if (!p) return base::err(problem("battle_speed", fmt::format("`{}` is not a number", word)));
    // The finite check comes first because a NaN would pass both comparisons. The bounds are
    // floats like the value, so the word 0.05 equals the lower bound and is accepted.
    if (!std::isfinite(*p) || *p < 0.05f || *p > 8.0f)
        return base::err(problem(
            "battle_speed", fmt::format("{}: from 0.05 to 8 times the animations", shortest(*p))));
    return *p;
}

base::Result<Shot, std::vector<std::string>> parse(std::string_view text) {
    Reader reader;
    Shot& shot = reader.shot;
    std::vector<std::string> problems;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On the last line end is npos, and npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines are skipped, so the messages carry the line numbers an editor
        // shows.
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A # starts a comment anywhere in the line, even inside a name: `map Isle#2` asks for
        // "Isle".
        line = line.substr(0, line.find('#'));
        line = base::unicode::trim(line);
        if (line.empty()) continue;
        const std::vector<std::string_view> words = split_words(line);
        // The line is trimmed and not empty, so there is a first word. The span refers to the
        // local vector, so a handler must copy whatever it keeps.
        auto done = reader.line(words[0], Words(words).subspan(1), number);
        if (!done)
            problems.push_back(
                fmt::format("line {}: {}: {}", number, done.error().key, done.error().message));
    }

    if (!shot.map) problems.push_back("map: the shot names no map (`map <name>` or `save <file>`)");
    // The latest time among stored camera, action and hour lines. Refused lines do not count, and
    // neither do battle_speed lines.
    double last = 0;
    for (const Keyframe& k : shot.camera_keys) last = std::max(last, k.time);
    for (const Action& a : shot.actions) last = std::max(last, a.time());
    for (const HourKey& h : shot.hour_keys) last = std::max(last, h.time);
    if (shot.duration_given) {
        if (shot.duration < last)
            problems.push_back(fmt::format("duration: {}s ends before a line at {}s",
                                           shortest(shot.duration), shortest(last)));
    } else {
        // With a camera line at 3s and a walk at 5s, the shot lasts 5 seconds.
        shot.duration = last;
    }
    // A given duration is already above 0, so this concerns a derived one: a script whose timed
    // lines all stand at 0s, or that has none.
    if (!(shot.duration > 0))
        problems.push_back(
            "duration: the shot has no time to play (give `duration <seconds>` or a timed line)");
    // The sort is stable, so actions at the same time keep their script order.
    std::stable_sort(shot.actions.begin(), shot.actions.end(),
                     [](const Action& a, const Action& b) { return a.time() < b.time(); });
    std::stable_sort(shot.hour_keys.begin(), shot.hour_keys.end(),
                     [](const HourKey& a, const HourKey& b) { return a.time < b.time; });
    // Sorting has put equal times side by side, so comparing neighbours finds them all; three
    // lines at one time give two messages.
    for (std::size_t i = 1; i < shot.hour_keys.size(); ++i)
        if (shot.hour_keys[i - 1].time == shot.hour_keys[i].time)
            problems.push_back(
                fmt::format("hour: two timed hour lines at {}s", shortest(shot.hour_keys[i].time)));
    // Checked after the loop because `battles show` may come below the speed lines. One message
    // covers them all, at the header's line if there is one, else at the first timed line.
    if ((shot.speed_header || !shot.speed_keys.empty()) && !shot.battles_shown) {
        const std::size_t line =
            shot.speed_header ? shot.speed_header->line : shot.speed_keys.front().line;
        problems.push_back(fmt::format(
            "line {}: battle_speed: the pace is for a battle on its screen (`battles show`)",
            line));
    }
    view_checks(shot.camera_keys, shot.view_flat, problems);
    if (!problems.empty()) return base::err(std::move(problems));
    return shot;
}

}  // namespace trailer
