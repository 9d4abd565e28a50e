// The watch bar and its day track, the battle bar, the battle offer, the
// drift box and the notices.
#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "gfx/draw.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/games/watch/watch.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/options/options_apply.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::watch {

namespace {

constexpr gfx::Color LABEL{1.0f, 0.98f, 0.94f, 1.0f};
constexpr gfx::Color PALE{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color GOLD{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color TRACK{18 / 255.0f, 14 / 255.0f, 10 / 255.0f, 1.0f};
constexpr gfx::Color PROGRESS{120 / 255.0f, 92 / 255.0f, 40 / 255.0f, 1.0f};
constexpr gfx::Color TICK{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color FELL{40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1.0f};
constexpr gfx::Color WON{120 / 255.0f, 240 / 255.0f, 130 / 255.0f, 1.0f};
constexpr gfx::Color TOAST_FILL{20 / 255.0f, 16 / 255.0f, 10 / 255.0f, 225 / 255.0f};
// Pixels from a mark or cluster within which the pointer points at it.
constexpr float NEAR = 9.0f;

// The right and bottom edges below are what the layout chains on: the next box starts a gap after
// the previous one's edge.
float right(const gfx::Rect& r) {
    return r.x + r.w;
}
float bottom(const gfx::Rect& r) {
    return r.y + r.h;
}

void click_cue() {
    audio::cue(audio::Cue::Kind::ButtonDown, 0);
}

// A marble button of the bar; true when clicked (with the click cue).
bool marble(const gfx::Rect& r, std::string_view label, bool lit, bool touch,
            widgets::Here where = widgets::Here::current()) {
    const auto flags = widgets::button_state(r, true, where);
    // `lit` borrows the hovered look, so a switched-on toggle such as "Follow the hero" stays
    // bright with the pointer elsewhere.
    chrome::marble_frame(r, true, flags.down, flags.hovered || lit);
    if (touch) {
        // Touch labels are sized from DP, and the text is placed 0.35 of its size below the middle
        // so that the letters look centred: 4.9 pixels for a 14-pixel label.
        const float size = 14.0f * display::DP.load();
        widgets::text_centered(label, r.x + r.w / 2, r.y + r.h / 2 + 0.35f * size, size, LABEL);
    } else {
        chrome::button_label(r, label, LABEL);
    }
    if (flags.clicked) click_cue();
    return flags.clicked;
}

// Space counts as a click on the play button, but not while input is blocked or already swallowed
// in this frame.
bool space_pressed() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot() && input::is_key_pressed(32);
}

// Events are drawn and pointed at one by one; battle marks are left out because clusters() gathers
// them into groups.
bool is_event(const rw::Mark& m) {
    return std::holds_alternative<rw::Taken>(m.kind) ||
           std::holds_alternative<rw::HeroFell>(m.kind) ||
           std::holds_alternative<rw::Victory>(m.kind);
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

void ground(const BarLayout& l) {
    chrome::surface_alpha(l.bar, chrome::SurfaceKind::Marble, 1.0f);
    chrome::silver_frame(l.bar, std::max(1.0f, l.u));
}

// Draws nothing unless hints are switched on and the pointer is hovering, so callers may pass
// their lines in any frame.
void tooltip(const widgets::TipLines& lines) {
    if (!widgets::HINTS.slot() || !input::hint_hover()) return;
    const float opacity = widgets::hint_fade(lines, 160.0f / 255.0f);
    ka_font::with_face(ka_font::Face::Sans, [&] { widgets::tooltip_content(lines, opacity); });
}

}  // namespace

// Lays out the boxes in units of `u` pixels: the touch density when `dp` is above 0, else the
// interface scale `k`, and never under 0.1. Wide screens get one row 56 units high. Upright touch
// screens, and those narrower than 1000 units, get three rows in 156 units: track, then play and
// speeds, then day, follow and exit.
BarLayout bar_layout(float w, float h, float dp, float k) {
    BarLayout l;
    l.touch = dp > 0.0f;
    const float u = std::max(l.touch ? dp : k, 0.1f);
    l.u = u;
    l.w = w;
    l.h = h;
    l.narrow = (l.touch && h > w) || w < 1000.0f * u;
    if (!l.narrow) {
        l.bar = {0, h - 56 * u, w, 56 * u};
        const float y0 = l.bar.y + 6 * u;
        // The 808 units are what the other boxes take: 454 to the left, then 4 + 210 for follow, 4
        // + 130 for exit and a margin of 6. With w = 1280 and u = 1 the track runs from 454 to
        // 926, follow from 930 to 1140 and exit from 1144 to 1274.
        l.track = {454 * u, y0 + 2 * u, std::max(40 * u, w - 808 * u), 40 * u};
        l.play = {6 * u, y0, 84 * u, 44 * u};
        for (std::size_t i = 0; i < 5; ++i)
            l.tabs[i] = {94 * u + 52 * u * float(i), y0, 48 * u, 44 * u};
        l.day = {354 * u, y0, 96 * u, 44 * u};
        l.follow = {right(l.track) + 4 * u, y0, 210 * u, 44 * u};
        l.exit = {right(l.follow) + 4 * u, y0, 130 * u, 44 * u};
    } else {
        l.bar = {0, h - 156 * u, w, 156 * u};
        const float top = l.bar.y;
        l.track = {6 * u, top + 6 * u, w - 12 * u, 40 * u};
        l.play = {6 * u, top + 54 * u, 84 * u, 44 * u};
        // The five tabs share what the play button, the gaps and the margins leave. With w = 400
        // and u = 1 each is 56.8 wide, and the last ends at 394, 6 short of the edge.
        const float t = (w - 116 * u) / 5;
        for (std::size_t i = 0; i < 5; ++i)
            l.tabs[i] = {94 * u + (t + 4 * u) * float(i), top + 54 * u, t, 44 * u};
        l.day = {6 * u, top + 106 * u, w - 300 * u, 44 * u};
        l.follow = {w - 290 * u, top + 106 * u, 180 * u, 44 * u};
        l.exit = {w - 106 * u, top + 106 * u, 100 * u, 44 * u};
    }
    return l;
}

// Gives one x per mark, in the order of `marks`, so that both lists can be read with the same
// index. On a track from 100 to 300 and 40 high, with days 1 to 11, day 6 lands at 200; day 1
// would land at 100 but is held at 114 by the inset of 14.
std::vector<float> mark_xs(const std::vector<rw::Mark>& marks, std::uint64_t first,
                           std::uint64_t last, gfx::Rect track) {
    std::vector<float> out;
    out.reserve(marks.size());
    const float inset = 0.35f * track.h;
    const float lo = track.x + inset;
    const float hi = right(track) - inset;
    for (const auto& m : marks) {
        float f = 0.0f;
        // The days are unsigned, so a mark before `first` must not reach the subtraction; it stays
        // at the left end, as every mark does when the record spans a single day. Marks after
        // `last` stop at the right end.
        if (first < last && m.day >= first)
            f = std::min(float(double(m.day - first) / double(last - first)), 1.0f);
        const float x = track.x + f * track.w;
        // A track too short for its insets keeps every mark in its middle.
        out.push_back(lo <= hi ? std::clamp(x, lo, hi) : track.x + track.w / 2);
    }
    return out;
}

// Groups battle marks that would be drawn over each other. Each cluster holds indices into
// `marks`, ordered from left to right.
std::vector<Cluster> clusters(const std::vector<rw::Mark>& marks, const std::vector<float>& xs,
                              float u) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (std::holds_alternative<rw::BattleMark>(marks[i].kind)) order.push_back(i);
    // The stable sort leaves battles at the same x in record order, so the front of a cluster,
    // where a click seeks to, is the first of them.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    std::vector<Cluster> out;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const std::size_t i = order[n];
        // The distance is taken to the previous mark, not to the start of the cluster, so a chain
        // can grow wider than 6 units. With u = 1, marks at 10, 15, 20 and 30 give one cluster of
        // three and one of one; marks exactly 6 apart stay separate.
        if (n > 0 && xs[i] < xs[order[n - 1]] + 6 * u) {
            out.back().marks.push_back(i);
        } else {
            out.push_back(Cluster{0.0f, {i}});
        }
    }
    // The cluster is drawn and pointed at in the mean of its marks, 15 for marks at 10, 15 and 20.
    // No cluster is empty, so the division is sound.
    for (auto& c : out) {
        double sum = 0;
        for (const auto i : c.marks) sum += xs[i];
        c.x = float(sum / double(c.marks.size()));
    }
    return out;
}

// Finds what lies under x: at most one of `mark` and `cluster` is set, and neither when nothing is
// near enough. Events go first, so an event 8 pixels away wins over a cluster 1 pixel away.
Pointed pointed(const std::vector<rw::Mark>& marks, const std::vector<float>& xs,
                const std::vector<Cluster>& groups, float x) {
    Pointed out;
    float best = NEAR;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (!is_event(marks[i])) continue;
        const float d = std::abs(xs[i] - x);
        // A first hit may lie exactly NEAR away; a later one must be strictly closer, so on a tie
        // the earlier mark stays.
        if (d <= best && (!out.mark || d < best)) {
            out.mark = i;
            best = d;
        }
    }
    if (out.mark) return out;
    // The clusters start again from the full reach.
    best = NEAR;
    for (std::size_t c = 0; c < groups.size(); ++c) {
        const float d = std::abs(groups[c].x - x);
        if (d <= best && (!out.cluster || d < best)) {
            out.cluster = c;
            best = d;
        }
    }
    return out;
}

// Turns a point of the track into the nearest day, and points outside it into the end days. For
// days 3 to 13 on a track 200 wide, x = 50 from its left gives 2.5 days, rounded to 3, so day 6. A
// track without width, or a span without length, gives `first`.
std::uint64_t day_at(float x, gfx::Rect track, std::uint64_t first, std::uint64_t last) {
    const float f = track.w > 0 ? std::clamp((x - track.x) / track.w, 0.0f, 1.0f) : 0.0f;
    const std::uint64_t span = last > first ? last - first : 0;
    return first + std::uint64_t(base::round_half_away(double(f) * double(span)));
}

// Days are shown counted from 1 at the start of the record: with `first` 5, day 7 reads as "Day
// 3". A day before `first` reads as "Day 1" instead of wrapping around.
std::string day_label(std::uint64_t day, std::uint64_t first) {
    const std::uint64_t n = (day > first ? day - first : 0) + 1;
    return i18n::fill(i18n::tr("Day {n}"), {{"n", std::to_string(n)}});
}

// Takes event marks only, as pointed() returns them; the last branch would call a battle mark a
// victory.
widgets::TipLines mark_lines(const rw::Mark& m, std::uint64_t first) {
    widgets::TipLines lines;
    if (const auto* taken = std::get_if<rw::Taken>(&m.kind)) {
        lines.push_back({i18n::fill(i18n::tr("Taken: {name}"), {{"name", taken->name}}), GOLD});
    } else if (std::holds_alternative<rw::HeroFell>(m.kind)) {
        lines.push_back({std::string(i18n::tr("The hero fell")), GOLD});
    } else {
        lines.push_back({std::string(i18n::tr("Victory")), GOLD});
    }
    lines.push_back({day_label(m.day, first), PALE});
    return lines;
}

widgets::TipLines cluster_lines(const std::vector<rw::Mark>& marks, const Cluster& g,
                                std::uint64_t first) {
    widgets::TipLines lines;
    lines.push_back(
        {i18n::fill(i18n::tr("Battles: {n}"), {{"n", std::to_string(g.marks.size())}}), GOLD});
    // The heading counts all battles, but at most ten are listed: ten marks give ten rows, eleven
    // give ten rows and the dots.
    for (std::size_t n = 0; n < g.marks.size() && n < 10; ++n) {
        const auto& m = marks[g.marks[n]];
        const auto* b = std::get_if<rw::BattleMark>(&m.kind);
        if (!b) continue;
        lines.push_back(
            {day_label(m.day, first) + ": " + joined(b->player) + " - " + joined(b->enemy), PALE});
    }
    if (g.marks.size() > 10) lines.push_back({"…", PALE});
    return lines;
}

// Shared by the watch bar and the battle bar, so one speed holds for both. The tabs are spaced
// evenly from the left edge of the first box to the right edge of the last, each 2 pixels short of
// its cell.
void WatchView::speed_tabs(const BarLayout& l) {
    const gfx::Rect& t0 = l.tabs[0];
    const float area = right(l.tabs[4]) - t0.x;
    const float cell = area / 5;
    std::optional<std::size_t> chosen;
    for (std::size_t k = 0; k < SPEEDS.size(); ++k) {
        const std::string label = std::to_string(SPEEDS[k]) + "×";
        const float x = t0.x + float(k) * cell;
        if (l.touch) {
            const float dp = display::DP.load();
            // The touch height is fixed at 44 dp and centred on the tab row, whatever height the
            // layout gave it.
            const float th = 44 * dp;
            const gfx::Rect r{x, t0.y + (t0.h - th) / 2, cell - 2, th};
            const auto flags = widgets::button_state(r, true);
            const gfx::Color fill = k == speed      ? gfx::Color{0.55f, 0.42f, 0.18f, 1.0f}
                                    : flags.hovered ? gfx::Color{0.36f, 0.28f, 0.18f, 1.0f}
                                                    : gfx::Color{0.22f, 0.18f, 0.12f, 1.0f};
            gfx::draw_rectangle(r.x, r.y, r.w, r.h, fill);
            gfx::draw_rectangle_lines(r.x, r.y, r.w, r.h, 1, {0.45f, 0.40f, 0.30f, 1.0f});
            const float size = 20 * dp;
            ka_font::legacy_metrics_if(true, [&] {
                widgets::text_centered(label, r.x + r.w / 2, r.y + r.h / 2 + 0.35f * size, size,
                                       PALE);
            });
            if (flags.clicked) {
                click_cue();
                chosen = k;
            }
        } else {
            const float th = 26 * std::max(display::TEXT_SIZE.load(), 1.0f);
            if (widgets::toggle_button(x, t0.y + (t0.h - th) / 2, cell - 2, th, label, k == speed))
                chosen = k;
        }
    }
    // Applied after the loop, so all tabs of a frame are drawn against the same old speed. The
    // limit of 4 keeps the index on one of five speeds.
    if (chosen) speed = std::uint8_t(std::min<std::size_t>(*chosen, 4));
}

// Draws progress and marks, then answers the pointer. A click on an event or a cluster seeks to
// its exact place in the record; a click elsewhere on the track seeks to the day under the
// pointer.
void WatchView::track(const BarLayout& l) {
    const auto [first, last] = days();
    // Without a running game the current day is the first one, which leaves the progress empty.
    const std::uint64_t now = player.player ? rw::day_of(player.player->game) : first;
    const gfx::Rect& t = l.track;
    gfx::draw_rectangle(t.x, t.y, t.w, t.h, TRACK);
    float p = 0.0f;
    if (first < last && now >= first)
        p = std::min(float(double(now - first) / double(last - first)), 1.0f);
    gfx::draw_rectangle(t.x, t.y, t.w * p, t.h, PROGRESS);
    gfx::draw_rectangle_lines(t.x, t.y, t.w, t.h, 1, GOLD);

    const auto& marks = player.marks;
    const auto xs = mark_xs(marks, first, last, t);
    const auto groups = clusters(marks, xs, l.u);
    const float count_size = (l.touch ? 15 : 13) * l.u;
    for (const auto& c : groups) {
        gfx::draw_rectangle(c.x - 1.5f * l.u, t.y + 2 * l.u, 3 * l.u, t.h - 4 * l.u, TICK);
        // A lone battle is just a tick; from two on the count is written beside it.
        if (c.marks.size() >= 2) {
            widgets::text_centered("×" + std::to_string(c.marks.size()), c.x + 3 * l.u + 0.0f,
                                   t.y + 0.7f * t.h, count_size, TICK);
        }
    }
    // The same 0.35 of the height as the inset in mark_xs(). Signs reach at most `s` to either
    // side, so they stay inside the track; change the two together.
    const float s = 0.35f * t.h;
    const float c = t.y + t.h / 2;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const float x = xs[i];
        if (std::holds_alternative<rw::Taken>(marks[i].kind)) {
            gfx::draw_line(x, c - s, x, c + s, 2, PALE);
            gfx::draw_rectangle(x, c - s, s, 0.8f * s, GOLD);
        } else if (std::holds_alternative<rw::HeroFell>(marks[i].kind)) {
            gfx::draw_rectangle(x - 0.4f * s, c - s, 0.8f * s, 2 * s, FELL);
        } else if (std::holds_alternative<rw::Victory>(marks[i].kind)) {
            // Two triangles back to back make the victory diamond.
            gfx::draw_triangle({x, c - s}, {x + s, c}, {x, c + s}, WON);
            gfx::draw_triangle({x, c - s}, {x - s, c}, {x, c + s}, WON);
        }
    }

    const gfx::Vec2 at = widgets::POINTER.slot().value_or(widgets::pointer());
    // Outside the track there is neither a hint nor a seek, so clicks on the other buttons never
    // move the replay from here.
    if (at.x < t.x || at.x > right(t) || at.y < t.y || at.y > bottom(t)) return;
    const Pointed hit = pointed(marks, xs, groups, at.x);
    const bool click = widgets::clicked();
    widgets::TipLines lines;
    std::optional<rw::Place> seek_to;
    if (hit.mark) {
        lines = mark_lines(marks[*hit.mark], first);
        seek_to = marks[*hit.mark].at;
    } else if (hit.cluster) {
        lines = cluster_lines(marks, groups[*hit.cluster], first);
        // A cluster leads to its leftmost battle, which is also the first one its hint lists.
        seek_to = marks[groups[*hit.cluster].marks.front()].at;
    }
    if (!lines.empty()) tooltip(lines);
    if (!click) return;
    if (seek_to) {
        begin_seek_or_stay(player.begin_seek_place(seek_to->seg, seek_to->index));
    } else {
        begin_seek_or_stay(player.begin_seek_day(day_at(at.x, t, first, last)));
    }
}

// Draws the whole watch bar and acts on its buttons; true when "Exit" was clicked.
bool WatchView::strip(const BarLayout& l) {
    ground(l);
    // The button comes first in the condition so that it is drawn in every frame. A click and
    // Space in the same frame toggle once, not twice.
    if (marble(l.play, playing ? i18n::tr("Pause") : i18n::tr("Play"), false, l.touch) ||
        space_pressed())
        playing = !playing;
    speed_tabs(l);
    const auto [first, last] = days();
    (void)last;
    const std::uint64_t now = player.player ? rw::day_of(player.player->game) : first;
    chrome::shadow_centered(day_label(now, first), l.day.x + l.day.w / 2, l.day.y + 0.65f * l.day.h,
                            (l.touch ? 15 : 20) * l.u, PALE);
    if (marble(l.follow, i18n::tr("Follow the hero"), follow, l.touch)) follow = !follow;
    // While a seek runs, its text takes the place of the track, so no second seek can be started
    // there.
    if (mode == WatchMode::Seeking) {
        widgets::text_centered(i18n::tr("Seeking..."), l.track.x + l.track.w / 2,
                               l.track.y + 0.7f * l.track.h, 16 * l.u, GOLD);
    } else {
        track(l);
    }
    // The mode is read again after track(), because a click there may have begun a seek and ended
    // the offer.
    if (mode == WatchMode::Offer) offer(l);
    return marble(l.exit, i18n::tr("Exit"), false, l.touch);
}

// The box stands 8 units above the bar. If neither button is used, the countdown in tick() makes
// the choice.
void WatchView::offer(const BarLayout& l) {
    widgets::window_drawn();
    const float u = l.u;
    const float w = std::min(460 * u, l.bar.w - 16 * u);
    const float h = 100 * u;
    const gfx::Rect rect{l.bar.x + (l.bar.w - w) / 2, l.bar.y - 8 * u - h, w, h};
    const auto win = chrome::window_styled(rect, l.touch ? std::string_view{} : i18n::tr("Battle"),
                                           0, false, std::nullopt, 0.0f);
    const gfx::Rect& c = win.content;
    // Two equal buttons with 12 units at each side and between them: a content width of 436 units
    // gives 200 each.
    const float bw = (c.w - 36 * u) / 2;
    const float y = bottom(c) - 52 * u;
    const gfx::Rect watch{c.x + 12 * u, y, bw, 40 * u};
    const gfx::Rect skip{right(watch) + 12 * u, y, bw, 40 * u};
    if (marble(watch, i18n::tr("Watch the battle"), false, l.touch)) {
        choose(false);
    } else if (marble(skip, i18n::tr("Skip the battle"), false, l.touch)) {
        choose(true);
    }
}

// The bar during a watched battle. It pauses the battle through its own flag, leaving `playing` as
// it was, and the exit box reads "Skip": it ends the battle, not the view.
void WatchView::battle_bar(const BarLayout& l) {
    ground(l);
    if (marble(l.play, battle_paused ? i18n::tr("Play") : i18n::tr("Pause"), false, l.touch) ||
        space_pressed())
        battle_paused = !battle_paused;
    speed_tabs(l);
    if (marble(l.exit, i18n::tr("Skip"), false, l.touch)) skip_battle();
}

// True when the watcher leaves. "Watch up to here" returns false, as the view stays open and
// replays the part before the drift.
bool WatchView::drift_box(const BarLayout& l) {
    widgets::window_drawn();
    const float u = l.u;
    const float w = std::min(520 * u, l.w - 16 * u);
    const float h = 200 * u;
    const gfx::Rect rect{(l.w - w) / 2, (l.h - h) / 2, w, h};
    const auto win = chrome::window_styled(rect, i18n::tr("Record"), 0, false, std::nullopt, 0.0f);
    const gfx::Rect& c = win.content;
    const std::string text =
        i18n::fill(i18n::tr("The record was made in version {v} and diverges from here on"),
                   {{"v", drift ? drift->version : std::string()}});
    const auto lines = widgets::wrap(text, c.w - 24 * u, 16 * u);
    // The lines are 24 units apart, the first 34 units below the top of the content.
    for (std::size_t i = 0; i < lines.size(); ++i)
        chrome::shadow_text(lines[i], c.x + 12 * u, c.y + (34 + 24 * float(i)) * u, 16 * u, PALE);
    const float bw = (c.w - 36 * u) / 2;
    const float y = bottom(c) - 52 * u;
    if (widgets::button(c.x + 12 * u, y, bw, 40 * u, i18n::tr("Watch up to here"), true)) {
        watch_up_to_here();
        return false;
    }
    return widgets::button(c.x + 24 * u + bw, y, bw, 40 * u, i18n::tr("Exit"), true);
}

// Stacks the boxes downwards from 8 units below the top, 4 units apart. A single line gets a box
// fitted to its text; wrapped text takes the full width less the margins. With u = 1 and text size
// 16, a two-line box is 28.8 + 20.8 = 49.6 high, so the next one starts at 61.6.
std::vector<gfx::Rect> toast_boxes(const std::vector<float>& text_widths, const BarLayout& l,
                                   const std::vector<std::size_t>& line_counts) {
    const float u = l.u;
    const float h = 1.8f * toast_size(l);
    std::vector<gfx::Rect> out;
    float top = 8 * u;
    for (std::size_t i = 0; i < text_widths.size(); ++i) {
        // A missing or zero line count is taken as one line.
        const std::size_t n = i < line_counts.size() ? std::max<std::size_t>(line_counts[i], 1) : 1;
        const float w = n > 1 ? l.w - 16 * u : std::min(text_widths[i] + 24 * u, l.w - 16 * u);
        const float bh = h + float(n - 1) * toast_step(l);
        out.push_back({(l.w - w) / 2, top, w, bh});
        top += bh + 4 * u;
    }
    return out;
}

float toast_size(const BarLayout& l) {
    return (l.touch ? 15 : 16) * l.u;
}

float toast_step(const BarLayout& l) {
    return 1.3f * toast_size(l);
}

// Seeks to the last entry that was applied. Seeking runs even when paused, so clearing `playing`
// does not hold it up; it makes the replay wait on arrival instead of running on into the same
// drift.
void WatchView::watch_up_to_here() {
    const rw::Place at = player.last_applied;
    begin_seek_or_stay(player.begin_seek_place(at.seg, at.index));
    playing = false;
}

void WatchView::draw_toasts(const BarLayout& l) const {
    const float s = toast_size(l);
    // The widest box is the screen less 16 units and its padding takes 24, so text wrapped to the
    // screen less 40 fits inside. The floor of 1 keeps the width positive on a tiny screen.
    const float room = std::max(l.w - 40 * l.u, 1.0f);
    std::vector<std::vector<std::string>> lines;
    std::vector<float> widths;
    std::vector<std::size_t> counts;
    for (const auto& t : toasts) {
        lines.push_back(widgets::wrap_within(t.text, room, s));
        float w = 0.0f;
        for (const auto& line : lines.back()) w = std::max(w, widgets::measure(line, s).width);
        widths.push_back(w);
        counts.push_back(lines.back().size());
    }
    // `lines`, `widths`, `counts` and `boxes` all follow the order of `toasts` and share its
    // index.
    const auto boxes = toast_boxes(widths, l, counts);
    const float h = 1.8f * s;
    for (std::size_t i = 0; i < toasts.size(); ++i) {
        const gfx::Rect& b = boxes[i];
        gfx::draw_rectangle(b.x, b.y, b.w, b.h, TOAST_FILL);
        gfx::draw_rectangle_lines(b.x, b.y, b.w, b.h, 1, GOLD);
        for (std::size_t j = 0; j < lines[i].size(); ++j)
            chrome::shadow_centered(lines[i][j], l.w / 2, b.y + 0.7f * h + float(j) * toast_step(l),
                                    s, PALE);
    }
}

}  // namespace ui::watch
