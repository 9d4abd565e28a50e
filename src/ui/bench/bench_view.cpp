/*
 * Puts the test's window on screen each frame and acts on its buttons. modal picks one page from
 * the shared test state: a run's progress comes first, then a finished report, and otherwise the
 * offer to start. Each page opens its window through frame, lays itself out in units of
 * chrome::k(), draws, and carries out a click after everything is drawn, by changing the bench
 * state that the next frame reads. The scroll offset of the results list is kept between frames in
 * SCROLL.
 */
#include "ui/bench/bench_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "gfx/window.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::bench_view {

namespace {

constexpr gfx::Color TEXT{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color ERROR_RED{0.95f, 0.55f, 0.45f, 1.0f};
constexpr gfx::Color RULE{0.93f, 0.87f, 0.75f, 0.5f};
constexpr gfx::Color GREEN{0.45f, 0.78f, 0.33f, 1.0f};
// Multiplied by chrome::k() where it is used, for the wheel and for the scrollbar alike, so that
// both move by the same distance.
constexpr float WHEEL_STEP = 20.0f;

// A DP above zero selects the touch layout: taller first and progress windows, stacked start
// buttons, and result rows without columns. modal uses the same test to decide on the window
// scale.
bool touch() {
    return display::DP.load() > 0.0f;
}

// The styled window of a page of w by h units.
chrome::Styled frame(float w, float h) {
    const float k = chrome::k();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    // The dimming covers the full screen, insets included, and must come before the window or it
    // would darken that too.
    paint::fill({0, 0, sw, sh}, {0, 0, 0, 0.35f});
    const display::Insets in = display::safe_insets();
    // The lower bound of zero keeps the area from turning negative when the insets are larger than
    // the screen.
    const gfx::Rect area{in.left, in.top, std::max(0.0f, sw - in.left - in.right),
                         std::max(0.0f, sh - in.top)};
    // The wanted size gives way to the space there is, with 8 * k left free on either side. With k
    // = 1 and an area 500 wide, a page of 540 becomes 484 wide and starts 8 from the area's left
    // edge.
    const float ww = std::max(0.0f, std::min(w * k, area.w - 16 * k));
    const float wh = std::max(0.0f, std::min(h * k, area.h - 16 * k));
    const gfx::Rect rect{area.x + (area.w - ww) / 2, area.y + (area.h - wh) / 2, ww, wh};
    return chrome::window_styled(rect, i18n::tr("Performance test"), 0, true, std::nullopt, 1.0f);
}

// Callers pass the top of the line, while shadow_text is given a y one text size lower. Going
// through here lets the layout code count from the top throughout.
void text_at(std::string_view text, float x, float y, float size, gfx::Color colour) {
    chrome::shadow_text(text, x, y + size, size, colour);
}

// A refused start leaves the window on this page: the reason becomes the choosing message, which
// first_page draws in red under the introduction.
void start(bench::Port& app, bool all) {
    if (auto error = bench::start_run(app, all, std::nullopt, false, false))
        bench::put_choosing_message(std::move(*error));
}

void first_page(bench::Port& app) {
    const bool t = touch();
    const chrome::Styled w = frame(540, t ? 430 : 310);
    const gfx::Rect& c = w.content;
    const float k = chrome::k();
    float y = paragraph(i18n::tr("Measures how fast the game runs on this device: a map near and "
                                 "far, with your settings or with each quality preset. Clicks and "
                                 "taps do nothing until it is done. Esc stops it."),
                        c.x + 24 * k, c.y + 24 * k, c.w - 48 * k, 15 * k, TEXT);
    if (auto message = bench::choosing_message())
        y = paragraph(*message, c.x + 24 * k, y + 6 * k, c.w - 48 * k, 15 * k, ERROR_RED);
    // The buttons start at the middle of the content unless the text reaches further down. With
    // c.y = 0, c.h = 300 and k = 1, text ending at 100 puts them at 154, and text ending at 180
    // puts them at 184.
    const float top = std::max(c.y + c.h / 2, y) + 4 * k;
    const float bh = 44 * k;
    gfx::Rect mine;
    gfx::Rect all;
    if (t) {
        mine = {c.x + 24 * k, top, c.w - 48 * k, bh};
        // The gap of 34 * k holds the first button's time estimate, which is drawn from 5 * k to
        // 18 * k below that button.
        all = {mine.x, mine.y + bh + 34 * k, mine.w, bh};
    } else {
        // 64 * k is two margins of 24 * k and the gap of 16 * k. At k = 1 a content width of 540
        // would allow 238 for each button, so the limit of 220 applies and the pair starts at 42.
        const float bw = std::min(220 * k, (c.w - 64 * k) / 2);
        const float x0 = c.x + (c.w - (2 * bw + 16 * k)) / 2;
        mine = {x0, top, bw, bh};
        all = {x0 + bw + 16 * k, top, bw, bh};
    }
    const bool mine_clicked =
        widgets::button(mine.x, mine.y, mine.w, mine.h, i18n::tr("My settings"), true);
    const bool all_clicked =
        widgets::button(all.x, all.y, all.w, all.h, i18n::tr("All presets"), true);
    text_at(i18n::tr("about 30 seconds"), mine.x + 4 * k, mine.y + bh + 18 * k - 13 * k, 13 * k,
            TEXT);
    text_at(i18n::tr("about 3 minutes"), all.x + 4 * k, all.y + bh + 18 * k - 13 * k, 13 * k, TEXT);
    const bool cancel = widgets::button(c.x + c.w - 24 * k - 150 * k, c.y + c.h - 24 * k - 40 * k,
                                        150 * k, 40 * k, i18n::tr("Cancel"), true);
    // One action at most is carried out per frame. The Cancel button goes straight to the idle
    // state, and only while no run is going; closing the window goes through bench::cancel.
    if (mine_clicked) {
        start(app, false);
    } else if (all_clicked) {
        start(app, true);
    } else if (cancel) {
        if (!bench::running()) bench::put_state(bench::State{bench::Idle{}});
    } else if (w.closed) {
        bench::cancel(app);
    }
}

void progress_page(bench::Port& app, const bench::Progress& p) {
    const bool t = touch();
    const chrome::Styled w = frame(540, t ? 330 : 240);
    const gfx::Rect& c = w.content;
    const float k = chrome::k();
    const float s = 15 * k;
    const float x = c.x + 24 * k;
    // p.cell counts from zero, so the first cell reads as 1.
    text_at(i18n::fill(i18n::tr("Cell {n} of {m}"),
                       {{"n", std::int64_t(p.cell + 1)}, {"m", std::int64_t(p.cells)}}),
            x, c.y + 24 * k, s, TEXT);
    float y = paragraph(p.name, x, c.y + 24 * k + 1.6f * s, c.w - 48 * k, s, TEXT);
    text_at(status_text(p), x, y + 0.6f * s, s, TEXT);
    // Skips the 0.6 * s gap above the status line, the line itself and a space of two lines, 3.6 *
    // s in all. The status line is drawn without paragraph, so y has not moved past it yet.
    y += 0.6f * s + s + 2 * s;
    const gfx::Rect bar{x, y, c.w - 48 * k, 12 * k};
    paint::fill(bar, {0, 0, 0, 0.45f});
    paint::fill({bar.x, bar.y, bar.w * bar_fraction(p), bar.h}, GREEN);
    (void)paragraph(i18n::tr("Do not touch the screen. The test stops by itself, then its "
                             "results are shown."),
                    x, bar.y + bar.h + 30 * k, c.w - (48 + 170) * k, 13 * k, TEXT);
    // The paragraph above is 170 * k narrower than the inner width, so its lines end 20 * k short
    // of this button, which is 150 * k wide.
    const bool cancel = widgets::button(c.x + c.w - 24 * k - 150 * k, c.y + c.h - 24 * k - 40 * k,
                                        150 * k, 40 * k, i18n::tr("Cancel"), true);
    if (cancel || w.closed) bench::cancel(app);
}

std::string one(double v) {
    return fmt::format("{:.1f}", v);
}

// One result, measured before anything is drawn: the scroll limit needs the height of all rows
// together.
struct Row {
    std::vector<std::string> name;
    float height = 0;
};

// The page is laid out from both ends: the heading downwards, the buttons and info lines upwards
// from the bottom, and the list gets what is left between them.
void results_page(const bench::Report& report) {
    const bool t = touch();
    const chrome::Styled w = frame(680, 600);
    const gfx::Rect& c = w.content;
    const float k = chrome::k();
    const float x = c.x + 16 * k;
    const float width = c.w - 32 * k;
    float y = paragraph(i18n::fill(i18n::tr("Map: {map}. The frame times are the whole frame, "
                                            "vertical sync included."),
                                   {{"map", report.map_name}}),
                        x, c.y + 16 * k, width, 14 * k, TEXT);
    y += 8 * k;
    // The shares add up to 1, so a change to one must be made up in another. The touch layout uses
    // just the start of the first column.
    const std::array<float, 5> share{0.36f, 0.11f, 0.18f, 0.18f, 0.17f};
    std::array<float, 5> col_x{};
    {
        // A running sum gives each column's left edge. For a width of 600 they lie at 0, 216, 282,
        // 390 and 498 from x.
        float at = x;
        for (std::size_t i = 0; i < 5; ++i) {
            col_x[i] = at;
            at += share[i] * width;
        }
    }
    const float s13 = 13 * k;
    if (!t) {
        const std::array<std::string_view, 5> head{
            i18n::tr("Cell"), i18n::tr("FPS"), i18n::tr("Frame ms, median"),
            i18n::tr("Frame ms, 99%"), i18n::tr("Slow frames")};
        // Headings wrap separately, so the rule and the list are placed under the tallest one.
        float tallest = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            const auto lines = widgets::wrap(head[i], share[i] * width - 6 * k, s13);
            for (std::size_t j = 0; j < lines.size(); ++j)
                text_at(lines[j], col_x[i] + 2 * k, y + float(j) * 15 * k, s13, TEXT);
            tallest = std::max(tallest, float(lines.size()) * 15 * k);
        }
        paint::fill({x, y + tallest + 4 * k, width, 1}, RULE);
        y += tallest + 8 * k;
    }
    // The info lines, measured first: the list ends above them.
    std::vector<std::string> info;
    const bench::Device& d = report.device;
    info.push_back(i18n::fill(i18n::tr("Renderer: {gpu}; Screen: {w}x{h}; Morvek {v}; system: "
                                       "{os}; Vertical sync: {vsync}"),
                              {{"gpu", d.gpu},
                               {"w", std::int64_t(d.screen_w)},
                               {"h", std::int64_t(d.screen_h)},
                               {"v", d.version},
                               {"os", d.os},
                               {"vsync", d.vsync}}));
    // A saved path takes precedence over a save error; a report with neither gets no line about
    // saving.
    if (report.saved_to) {
        std::string line =
            i18n::fill(i18n::tr("Saved: {path}"), {{"path", report.saved_to->string()}});
        if (report.copied) line += ". " + std::string(i18n::tr("The text is on the clipboard."));
        info.push_back(std::move(line));
    } else if (report.save_error) {
        info.push_back(i18n::fill(i18n::tr("Not saved: {e}"), {{"e", *report.save_error}}));
    }
    // Wrapping happens here because the block's height decides where the list ends. The 17 * k a
    // line and 8 * k an entry must match the steps of the drawing loop further down.
    std::vector<std::vector<std::string>> info_lines;
    float info_h = 0;
    for (const std::string& line : info) {
        info_lines.push_back(widgets::wrap(line, width, s13));
        info_h += float(info_lines.back().size()) * 17 * k + 8 * k;
    }
    const float buttons_top = c.y + c.h - 16 * k - 40 * k;
    const float info_top = buttons_top - 8 * k - info_h;
    // The list keeps a height of at least 40 * k even when long info lines leave less than that.
    const gfx::Rect list{x, y, width, std::max(40 * k, info_top - y - 8 * k)};
    // The rows.
    std::vector<Row> rows;
    float total = 0;
    for (const bench::CellResult& r : report.results) {
        Row row;
        if (t) {
            row.name = widgets::wrap(r.name, width, s13);
            row.height = 26 * k + 16 * k * float(row.name.size());
        } else {
            row.name = widgets::wrap(r.name, share[0] * width - 6 * k, s13);
            row.height = 4 * k + std::max(22 * k, 16 * k * float(row.name.size()));
        }
        total += row.height;
        rows.push_back(std::move(row));
    }
    // A reference into the stored slot, so the changes below last until the next frame.
    float& scroll = SCROLL.slot();
    const float excess = std::max(0.0f, total - list.h);
    if (widgets::pointer_in_rect(list))
        scroll = scrolled(scroll, input::mouse_wheel().y, excess, WHEEL_STEP * k);
    // Repeated without any wheel movement too, since the offset may come from a frame in which
    // more rows were out of view.
    scroll = std::clamp(scroll, 0.0f, excess);
    float ry = list.y - scroll;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const bench::CellStats& st = report.results[i].stats;
        // Rows are drawn whole or not at all, so none spills over the heading or the info lines.
        // The half pixel absorbs rounding at the edges. A skipped row still advances ry, which
        // keeps the others in place.
        if (ry >= list.y - 0.5f && ry + row.height <= list.y + list.h + 0.5f) {
            for (std::size_t j = 0; j < row.name.size(); ++j)
                text_at(row.name[j], col_x[0] + 2 * k, ry + 2 * k + float(j) * 16 * k, s13, TEXT);
            if (t) {
                text_at(i18n::fill(i18n::tr("FPS {fps}, frame {med} ms, 99% {p99} ms, slow {slow}"),
                                   {{"fps", one(st.fps)},
                                    {"med", one(st.frame_ms_med)},
                                    {"p99", one(st.frame_ms_p99)},
                                    {"slow", std::int64_t(st.slow)}}),
                        x + 2 * k, ry + 2 * k + 16 * k * float(row.name.size()), s13, TEXT);
            } else {
                const std::array<std::string, 4> cols{one(st.fps), one(st.frame_ms_med),
                                                      one(st.frame_ms_p99),
                                                      std::to_string(st.slow)};
                // Column 0 holds the name, hence j + 1.
                for (std::size_t j = 0; j < 4; ++j)
                    text_at(cols[j], col_x[j + 1] + 2 * k, ry + 2 * k, s13, TEXT);
            }
        }
        ry += row.height;
    }
    // The bar sits in the content's right margin of 16 * k, beside the list and not over it.
    if (excess > 0) {
        widgets::scrollbar_px({c.x + c.w - 16 * k + 4 * k, list.y, 10 * k, list.h}, scroll, total,
                              list.h, WHEEL_STEP * k);
    }
    float iy = info_top;
    for (const auto& lines : info_lines) {
        for (const std::string& line : lines) {
            text_at(line, x, iy, s13, TEXT);
            iy += 17 * k;
        }
        iy += 8 * k;
    }
    const float bw = 160 * k;
    const float bx = c.x + c.w - 16 * k - bw;
    const bool close = widgets::button(bx, buttons_top, bw, 40 * k, i18n::tr("Close"), true);
    const bool save = widgets::button(bx - 12 * k - bw, buttons_top, bw, 40 * k,
                                      i18n::tr_ctx("verb", "Save"), true);
    // The clipboard is filled only once the file is written. note_saved gets exactly one of its
    // two pointers, the path or the error.
    if (save) {
        const std::string text = bench::report_text(report);
        const auto saved = bench::save(report);
        if (saved) {
            gfx::set_clipboard_text(text);
            bench::note_saved(&*saved, nullptr);
        } else {
            bench::note_saved(nullptr, &saved.error());
        }
    } else if (close || w.closed) {
        if (!bench::running()) bench::put_state(bench::State{bench::Idle{}});
    }
}

}  // namespace

// Callers chain on the returned y to place what follows. Three lines at size 15 move it down by
// 58.5.
float paragraph(std::string_view text, float x, float y, float width, float size,
                gfx::Color colour) {
    for (const std::string& line : widgets::wrap(text, width, size)) {
        text_at(line, x, y, size, colour);
        y += 1.3f * size;
    }
    return y;
}

// A cell counts as 15 seconds, the 3 of settling and the 12 of measuring, but adds to the bar only
// while measuring. Six seconds into measuring the third of 8 cells gives (2 + 0.4) / 8 = 0.3. A
// run without cells divides by 1 instead of 0.
float bar_fraction(const bench::Progress& p) {
    const double done = double(p.cell) + (p.measuring ? p.seconds / 15.0 : 0.0);
    const double f = done / double(std::max<std::size_t>(p.cells, 1));
    return static_cast<float>(std::clamp(f, 0.0, 1.0));
}

// The clamp keeps a late frame from showing more seconds than the total. Seconds are rounded, not
// cut: 2.6 reads as 3.
std::string status_text(const bench::Progress& p) {
    const double total = p.measuring ? 12.0 : 3.0;
    const double s = std::clamp(p.seconds, 0.0, total);
    return i18n::fill(
        i18n::tr(p.measuring ? "Measuring: {s} s of {total} s" : "Settling: {s} s of {total} s"),
        {{"s", fmt::format("{:.0f}", s)}, {"total", fmt::format("{:.0f}", total)}});
}

// Positive notches move back towards the top: from 30, one notch of 20 gives 10 and the next stops
// at 0. A negative excess is raised to 0 because std::clamp needs its bounds in order.
float scrolled(float offset, float notches, float excess, float step) {
    return std::clamp(offset - notches * step, 0.0f, std::max(0.0f, excess));
}

void modal(bench::Port& app) {
    if (!bench::window_open()) return;
    widgets::window_drawn();
    // Declared outside the branch so that the scale lasts until the function returns, over the
    // drawing and the click handling of whichever page follows.
    std::optional<display::WindowScale> scale;
    if (touch()) scale.emplace(display::DP.load());
    if (auto p = bench::progress()) {
        progress_page(app, *p);
    } else if (auto report = bench::shown_report()) {
        results_page(*report);
    } else {
        first_page(app);
    }
}

}  // namespace ui::bench_view
