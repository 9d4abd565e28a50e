/*
 * Turns a run's mark into hint text and a coloured tick, and lays out a campaign's chapter lines.
 * For each chapter, chapter_lines finds whether it is completed and whether a run record exists,
 * fits the caption size, lets the caller's callback handle the caption, then draws the tick and
 * offers the hint under the pointer. The callback comes first, for chapters without a tick too.
 * Nothing is kept between frames here; the layout comes from the passed ChapterLines plus the
 * display's touch scale and the pointer.
 */
#include "ui/games/new_game/run_marks.h"

#include <algorithm>

#include "base/overload.h"
#include "base/utf8.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/games/new_game/model.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::new_game {

namespace {

using rules::marks::Level;

std::string tr_s(std::string_view english) {
    return std::string(i18n::tr(english));
}

std::string pair_text(const std::pair<std::string, std::string>& p) {
    return tr_s(p.first) + " — " + tr_s(p.second);
}

// A title of white space alone counts as missing and gives way to the entry's name. chapter_lines
// uses this text to measure the caption's fit.
std::string caption_text(const ScenarioEntry& e) {
    if (e.scenario && !base::unicode::trim(e.scenario->title).empty()) return e.scenario->title;
    return e.name;
}

}  // namespace

// Dispatches on the mark's reason; the level only changes the wording for rules and settings. The
// result has at least one line. A cheat's name is shown as stored, while rule and setting names go
// through translation.
std::vector<std::string> mark_lines(const rules::marks::RunMark& mark) {
    const bool fixes = mark.level == Level::Fixes;
    return std::visit(
        base::Overload{
            [](const rules::marks::Honest&) -> std::vector<std::string> {
                return {tr_s("Completed honestly")};
            },
            [](const rules::marks::Cheat& c) -> std::vector<std::string> {
                if (c.name.empty()) return {tr_s("Completed with cheats")};
                return {tr_s("Completed with cheats") + " (" + c.name + ")"};
            },
            [&](const rules::marks::Rule& r) -> std::vector<std::string> {
                return {tr_s(fixes ? "Completed with Morvek's rules"
                                   : "Completed with experimental rules") +
                        ": " + tr_s(r.name)};
            },
            [&](const rules::marks::Setting& s) -> std::vector<std::string> {
                if (fixes) {
                    std::string kept;
                    for (const auto& p : mark.settings) {
                        // Compares the stored English values, before translation, so these strings
                        // must match what the marks hold. Of the pairs ("A", "Kept (Morvek)") and
                        // ("B", "Off") only the first is listed.
                        if (p.second != "Maximum (Morvek)" && p.second != "Kept (Morvek)") continue;
                        if (!kept.empty()) kept += ", ";
                        kept += pair_text(p);
                    }
                    // With no matching pair the line falls back to the name in the reason, so it
                    // never ends in a bare colon for lack of pairs.
                    if (kept.empty()) kept = tr_s(s.name);
                    return {tr_s("Completed with Morvek's rules") + ": " + kept};
                }
                if (mark.settings.empty())
                    return {tr_s("Completed with settings not as in the original") + ": " +
                            tr_s(s.name)};
                std::vector<std::string> out{
                    tr_s("Completed with settings not as in the original") + ":"};
                for (const auto& p : mark.settings) out.push_back(pair_text(p));
                return out;
            },
            [](const rules::marks::Unknown&) -> std::vector<std::string> {
                return {tr_s("Completed; the game's history is unknown (an old save)")};
            },
        },
        mark.reason);
}

// Levels 0 and 1 share the green, so the letter that mark_tick adds is what tells them apart. A
// level above 3 gets the red.
gfx::Color tick_colour(std::uint8_t level) {
    switch (level) {
        case 0:
        case 1:
            return {0.45f, 0.95f, 0.35f, 1.0f};
        case 2:
            return {0.72f, 0.72f, 0.74f, 1.0f};
        case 3:
            return {1.0f, 0.93f, 0.28f, 1.0f};
        default:
            return {1.0f, 0.38f, 0.34f, 1.0f};
    }
}

// Draws two strokes scaled to a box of side a. With a = 20 they run from (2, 11) through (8, 17)
// to (19, 3), 3.6 wide; the floor of 1.5 keeps a small tick visible. The letter of level 1 lies
// outside the box, 2 pixels to its right.
void mark_tick(std::uint8_t level, float x, float y, float a, float height, float text_size) {
    const gfx::Color c = tick_colour(level);
    const float w = std::max(0.18f * a, 1.5f);
    paint::line(x + 0.10f * a, y + 0.55f * a, x + 0.40f * a, y + 0.85f * a, w, c);
    paint::line(x + 0.40f * a, y + 0.85f * a, x + 0.95f * a, y + 0.15f * a, w, c);
    if (level == 1) chrome::shadow_text(FIXES_LETTER, x + a + 2.0f, y + height, text_size, c);
}

void chapter_lines(const ChapterLines& in, const Caption& caption) {
    ka_font::with_face(ka_font::Face::Sans, [&] {
        const float s = in.s;
        const float L = in.caption_size;
        const float c = in.line_h;
        const float dp = display::DP.load();
        // A shared empty list, so that done always points at something when there is no completion
        // data for the current mod.
        static const std::vector<std::string> none;
        const std::vector<std::string>* done = &none;
        if (in.completed) {
            const auto found = in.completed->find(in.mod.value_or("none"));
            if (found != in.completed->end()) done = &found->second;
        }

        for (std::size_t n = 0; n < in.chapters.size(); ++n) {
            // e indexes entries and is what the callback receives; n is only the line's place in
            // the row. The index is not checked, so chapters must hold valid ones.
            const std::size_t e = in.chapters[n];
            const ScenarioEntry& entry = in.entries[e];
            const bool completed = listed(*done, entry.name);
            const rules::marks::Record* run = in.records ? in.records->get(entry.name) : nullptr;

            // Lines with a tick give up 24 more scaled units, so a long caption ends before the
            // mark.
            const float width = in.row.w - (completed || run ? 84.0f : 60.0f) * s;
            float h = L;
            if (!in.portrait && in.text_scale > 1.0f) {
                const std::string text = caption_text(entry);
                // Tries the enlarged size and steps down by 1 until the caption fits; if none
                // does, h stays at L. With L = 14 and a text scale of 1.5 it tries 21, 20 and so
                // on to 15. Measuring uses the legacy metrics because a caption larger than L is
                // drawn with them.
                for (float t = L * in.text_scale; t > L; t -= 1.0f) {
                    const float tw = ka_font::legacy_metrics_if(
                        true, [&] { return widgets::measure(text, t).width; });
                    if (tw <= width) {
                        h = t;
                        break;
                    }
                }
            }
            // Puts the text around the middle of its line. With h = 14 and c = 20, the second
            // line's y is 5.04 + 10 + 20 = 35.04 below the row's shifted top. The tick takes the
            // 0.36 * h off again, so its centre falls at 30, the line's middle.
            const float y = 0.36f * h + 0.5f * c + static_cast<float>(n) * c + in.row.y + in.offset;
            ka_font::legacy_metrics_if(h > L, [&] { caption(e, y, h, width, in.picked); });
            if (!completed && !run) continue;

            // A chapter listed as completed without a record gets the plain green tick of level 0
            // and, further down, no hint. A record alone is enough for a tick.
            const std::uint8_t level = run ? static_cast<std::uint8_t>(run->mark.level) : 0;
            const float a = std::max(0.7f * h, 10.0f * s);
            const float T = std::max(h, 14.0f * s);
            float reserved = a;
            if (level == 1)
                reserved += 2.0f + widgets::measure(FIXES_LETTER,
                                                    ka_font::native_size(ka_font::FACE.slot(), T))
                                       .width;
            float x = in.list_x + in.list_w - 40.0f * s;
            // On touch screens the tick moves left if needed, so that it and its letter, counted
            // in reserved, end within the row.
            if (dp > 0.0f) x = std::min(x, in.row.x + in.row.w - reserved);
            const float ty = y - 0.36f * h - 0.5f * a;
            mark_tick(level, x, ty, a, a, T);

            if (!run || !in.hints) continue;
            gfx::Rect area{x - 4.0f * s, ty - 4.0f * s, a + 8.0f * s, a + 8.0f * s};
            if (dp > 0.0f) {
                const float side = 40.0f * dp;
                const float cx = x + a / 2.0f;
                const float cy = ty + a / 2.0f;
                // The inner max keeps the upper bound from falling below the lower one when the
                // row is narrower than the touch square, which std::clamp requires.
                const float left = std::clamp(cx - side / 2.0f, in.row.x,
                                              std::max(in.row.x, in.row.x + in.row.w - side));
                const float top = std::clamp(cy - side / 2.0f, in.row.y,
                                             std::max(in.row.y, in.row.y + in.row.h - side));
                const float w = std::min(side, in.row.w);
                const float hh = std::min(side, in.row.h);
                // Joins the touch square with the tick's own area, since holding the square inside
                // the row can shift it off the tick.
                const float x0 = std::min(area.x, left);
                const float y0 = std::min(area.y, top);
                const float x1 = std::max(area.x + area.w, left + w);
                const float y1 = std::max(area.y + area.h, top + hh);
                area = {x0, y0, x1 - x0, y1 - y0};
            }
            const gfx::Vec2 p = widgets::POINTER.slot().value_or(input::mouse_position());
            if (p.x >= area.x && p.x <= area.x + area.w && p.y >= area.y &&
                p.y <= area.y + area.h) {
                widgets::TipLines lines;
                for (std::string& t : mark_lines(run->mark))
                    lines.push_back({std::move(t), HINT_COLOUR});
                widgets::info_later(lines);
            }
        }
    });
}

}  // namespace ui::new_game
