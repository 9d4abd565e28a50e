/*
 * Turns the words of an `at` line into a camera keyframe and checks keyframes against the chosen
 * view. at_line reads the time, then each key=value word: `ease` and `target` have their own
 * parsing, and the other keys go through RANGES into an optional float reached by slot. It stops
 * at the first problem, while view_checks runs over a whole list and gathers all it finds. The
 * sixteen number keys stand in RANGES, VIEW_ORDER and the list in slot_index, whose positions are
 * the case numbers of slot_at, so a new key has to be added to each.
 */
#include "trailer/camera.h"

#include <fmt/format.h>

#include <cmath>

#include "base/utf8.h"
#include "trailer/numbers.h"

namespace trailer {

namespace {

// A float of a debug form: shortest, with at least one decimal.
std::string debug_float(float v) {
    std::string s = numbers::shortest(v);
    // A whole number gets its decimal here, "3" becoming "3.0"; infinities and NaN stay bare.
    if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
    return s;
}

// "dx,dy" split at the first comma, both halves trimmed.
std::optional<std::array<float, 2>> pair(std::string_view text) {
    // Further commas stay in the second half, for numbers::f32 to judge.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto a = numbers::f32(base::unicode::trim(text.substr(0, comma)));
    auto b = numbers::f32(base::unicode::trim(text.substr(comma + 1)));
    if (!a || !b) return std::nullopt;
    return std::array<float, 2>{*a, *b};
}

// An offset after "hero" or an army id: an optional "+", then "dx,dy".
std::optional<std::array<float, 2>> offset(std::string_view text) {
    // Since the "+" is optional, "hero-1,2" works as well as "hero+3,-2". Only one "+" is taken
    // off.
    if (text.starts_with('+')) text.remove_prefix(1);
    return pair(text);
}

// Whether a camera value lies in its key's range, and the message when not.
struct Range {
    std::string_view key;
    bool (*fits)(float);
    std::string_view message;  // after "{value}: "
};

// Also serves as the list of number keys that at_line accepts. A NaN fails each of these tests,
// because comparisons with it are false and isfinite refuses it.
const std::array<Range, 16> RANGES = {{
    {"pitch", [](float v) { return v >= 0.0f && v <= 90.0f; },
     "from 0 to 90 (90 is the top-down view, 0 to 5 the eyes view)"},
    {"fov", [](float v) { return v >= 5.0f && v <= 120.0f; }, "from 5 to 120 degrees"},
    {"dist", [](float v) { return v > 0.0f; }, "must be above 0"},
    {"fit", [](float v) { return v > 0.0f; }, "must be above 0"},
    {"bend", [](float v) { return v >= 0.0f && v <= 89.0f; }, "from 0 to 89 degrees"},
    {"flat", [](float v) { return v >= 0.0f; }, "must not be negative"},
    {"radius", [](float v) { return v > 0.0f; }, "must be above 0"},
    {"width", [](float v) { return v > 0.0f; }, "must be above 0"},
    {"ahead", [](float v) { return v >= 0.0f; }, "must not be negative"},
    {"behind", [](float v) { return v >= 0.0f; }, "must not be negative"},
    {"near", [](float v) { return v >= 0.0f; }, "must not be negative"},
    {"yaw", [](float v) { return std::isfinite(v); }, "must not be negative"},
    {"eye", [](float v) { return v >= 0.0f && v <= 1.0f; }, "0 or 1"},
    {"height", [](float v) { return v >= 0.1f && v <= 5.0f; }, "from 0.1 to 5 cells"},
    {"horizon", [](float v) { return v >= 0.0f && v <= 1.0f; }, "0 or 1"},
    {"zoom", [](float v) { return v >= 0.4f && v <= 2.0f; },
     "from 0.4 to 2 (1 is the classic map)"},
}};

// Null means the key is unknown, which at_line reports as "no such key".
const Range* range_of(std::string_view key) {
    for (const Range& r : RANGES)
        if (r.key == key) return &r;
    return nullptr;
}

// The keys in the view checks' visiting order.
constexpr std::array<std::string_view, 16> VIEW_ORDER = {
    "zoom",  "pitch", "fov",    "dist", "fit", "bend", "flat",   "radius",
    "width", "ahead", "behind", "near", "yaw", "eye",  "height", "horizon"};

// For problems with the line as a whole; those with a single value are filed under that value's
// own key.
Problem at_problem(std::string message) {
    return {"at", std::move(message)};
}

}  // namespace

// A cell at 3 and 4.5 reads "Cell(3.0, 4.5)". What is neither cell nor hero is taken for an army,
// and std::get throws if it is not one.
std::string to_string(const Target& target) {
    if (const auto* c = std::get_if<Target::Cell>(&target.value))
        return fmt::format("Cell({}, {})", debug_float(c->x), debug_float(c->y));
    if (const auto* h = std::get_if<Target::Hero>(&target.value))
        return fmt::format("Hero({}, {})", debug_float(h->dx), debug_float(h->dy));
    const auto& a = std::get<Target::Army>(target.value);
    return fmt::format("Army({}, {}, {})", a.id, debug_float(a.dx), debug_float(a.dy));
}

// The position found here is the case number in slot_at, so neither order can change alone: "fit"
// is 11 in both. An unknown key gives 10, the slot of yaw, so callers must pass a known one.
std::size_t slot_index(std::string_view key) {
    constexpr std::array<std::string_view, 16> ORDER = {
        "pitch",  "fov",  "dist", "bend", "flat", "radius", "width",   "ahead",
        "behind", "near", "yaw",  "fit",  "eye",  "height", "horizon", "zoom"};
    for (std::size_t i = 0; i < ORDER.size(); ++i)
        if (ORDER[i] == key) return i;
    return 10;
}

// Returns a reference into `v`, which must outlive it. An empty optional means that the key was
// not given. Index 15 and anything above it land on zoom.
std::optional<float>& slot_at(CameraValues& v, std::size_t index) {
    switch (index) {
        case 0:
            return v.pitch;
        case 1:
            return v.fov;
        case 2:
            return v.dist;
        case 3:
            return v.bend;
        case 4:
            return v.flat;
        case 5:
            return v.radius;
        case 6:
            return v.width;
        case 7:
            return v.ahead;
        case 8:
            return v.behind;
        case 9:
            return v.near;
        case 10:
            return v.yaw;
        case 11:
            return v.fit;
        case 12:
            return v.eye;
        case 13:
            return v.height;
        case 14:
            return v.horizon;
        default:
            return v.zoom;
    }
}

const std::optional<float>& slot_at(const CameraValues& values, std::size_t index) {
    // The cast only lets both forms share one switch: nothing is written, and the reference is
    // const again when returned.
    return slot_at(const_cast<CameraValues&>(values), index);
}

std::optional<float>& slot(CameraValues& values, std::string_view key) {
    return slot_at(values, slot_index(key));
}

const std::optional<float>& slot(const CameraValues& values, std::string_view key) {
    return slot_at(values, slot_index(key));
}

// The forms are tried from the most specific to the plain cell, so a misspelt hero or army offset
// gets a message about its own form and is never read as a cell.
base::Result<Target, std::string> parse_target(std::string_view value) {
    if (value == "hero") return Target{Target::Hero{0, 0}};
    if (value.starts_with("hero")) {
        if (auto d = offset(value.substr(4))) return Target{Target::Hero{(*d)[0], (*d)[1]}};
        return base::err(fmt::format("`{}`: write hero or hero+dx,dy", value));
    }
    if (value.size() >= 5 && value.starts_with("army:")) {
        // For "army:12+1,-2" the rest is "12+1,-2": two digits give the id 12, and "+1,-2" is left
        // as the offset.
        const std::string_view rest = value.substr(5);
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        auto id = numbers::u8(rest.substr(0, digits));
        const std::string_view after = rest.substr(digits);
        std::optional<std::array<float, 2>> d;
        // A bare "+" counts as no offset here, whereas "hero+" is refused because its offset has
        // no comma.
        if (after.empty() || after == "+")
            d = std::array<float, 2>{0, 0};
        else
            d = offset(after);
        // Fails on a missing id, one that numbers::u8 does not take, or a malformed offset, all
        // with the same message.
        if (digits > 0 && id && d) return Target{Target::Army{*id, (*d)[0], (*d)[1]}};
        return base::err(fmt::format(
            "`{}`: write army:<id>, or army:<id>+dx,dy (the id as --plan prints it, without the A)",
            value));
    }
    if (auto c = pair(value)) return Target{Target::Cell{(*c)[0], (*c)[1]}};
    return base::err(fmt::format(
        "`{}`: write a cell as x,y, or hero, or hero+dx,dy, or army:<id>, or army:<id>+dx,dy",
        value));
}

// `before` holds the keyframes already accepted, in time order. It is only read here; adding the
// new one is left to the caller.
base::Result<Keyframe, Problem> at_line(std::span<const std::string_view> values, std::size_t line,
                                        const std::vector<Keyframe>& before) {
    if (values.empty()) return base::err(at_problem("needs a time first, e.g. `at 16s pitch=12`"));
    auto time = numbers::time(values[0]);
    if (!time)
        return base::err(
            at_problem(fmt::format("`{}`: not a time (seconds, e.g. 16 or 16s)", values[0])));
    Keyframe key;
    key.time = *time;
    key.line = line;
    // A key given twice keeps its last value: "pitch=10 pitch=20" leaves 20.
    for (std::string_view word : values.subspan(1)) {
        const std::size_t eq = word.find('=');
        if (eq == std::string_view::npos)
            return base::err(at_problem(fmt::format("`{}`: write key=value", word)));
        const std::string_view name = word.substr(0, eq);
        const std::string_view value = word.substr(eq + 1);
        if (name == "ease") {
            if (value == "linear")
                key.ease = Ease::Linear;
            else if (value == "in")
                key.ease = Ease::In;
            else if (value == "out")
                key.ease = Ease::Out;
            else if (value == "inout")
                key.ease = Ease::InOut;
            else
                return base::err(
                    Problem{"ease", fmt::format("`{}`: linear, in, out or inout", value)});
        } else if (name == "target") {
            auto target = parse_target(value);
            if (!target) return base::err(Problem{"target", target.error()});
            key.target = *target;
        } else if (const Range* range = range_of(name)) {
            auto v = numbers::f32(value);
            if (!v)
                return base::err(
                    Problem{std::string(name), fmt::format("`{}` is not a number", value)});
            // The message opens with the value read: "fov=130" gives "130: from 5 to 120 degrees".
            if (!range->fits(*v))
                return base::err(
                    Problem{std::string(name),
                            fmt::format("{}: {}", numbers::shortest(*v), range->message)});
            // Reached only for a key found in RANGES, which is what slot needs to pick the right
            // field.
            slot(key.values, name) = *v;
        } else {
            return base::err(
                at_problem(fmt::format("`{}`: no such key (pitch, fov, dist, fit, bend, flat, "
                                       "radius, width, ahead, behind, "
                                       "near, yaw, eye, height, horizon, zoom, target, ease)",
                                       name)));
        }
    }
    if (!before.empty()) {
        // Comparing with the last one is enough, as each accepted keyframe was later than those
        // before it. After 16, another 16 is reported as a repeated time and 12 as out of order.
        const double last = before.back().time;
        if (key.time == last)
            return base::err(at_problem(
                fmt::format("{}s: another keyframe has this time", numbers::shortest(key.time))));
        if (key.time < last)
            return base::err(at_problem(
                fmt::format("{}s: keyframes must go in time order", numbers::shortest(key.time))));
    }
    return key;
}

// Adds to `problems` without clearing it, keyframe by keyframe and within one in VIEW_ORDER, zoom
// first. Targets are not looked at, since both views take them.
void view_checks(const std::vector<Keyframe>& keys, bool view_flat,
                 std::vector<std::string>& problems) {
    for (const Keyframe& k : keys) {
        for (std::string_view name : VIEW_ORDER) {
            if (!slot(k.values, name)) continue;
            // With `view flat`, a line that sets pitch and zoom gives one problem, for pitch; in
            // the other view the same line gives one for zoom.
            if (view_flat && name != "zoom")
                problems.push_back(
                    fmt::format("line {}: {}: `view flat` takes target and zoom only (`view 25d` "
                                "for the others)",
                                k.line, name));
            else if (!view_flat && name == "zoom")
                problems.push_back(fmt::format(
                    "line {}: zoom: zoom is the flat view's (`view flat`); the 2.5D view takes fit",
                    k.line));
        }
    }
}

}  // namespace trailer
