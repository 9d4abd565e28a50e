/*
 * Draws a plain panel: a square portrait on the left, the name beside it and short lines of
 * numbers below, as many as the height holds.
 */
#include "ui/battle/sheet/band_standin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "i18n.h"
#include "ui/art/assets.h"
#include "ui/display/scale.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"

namespace ui::standin::unit_sheet {

namespace {

using ui::unit_sheet::Sheet;

constexpr gfx::Color PAPER{0.16f, 0.13f, 0.09f, 0.92f};
constexpr gfx::Color EDGE{0.55f, 0.45f, 0.28f, 1.0f};
constexpr gfx::Color INK{0.95f, 0.92f, 0.8f, 1.0f};
constexpr gfx::Color TITLE{1.0f, 0.86f, 0.35f, 1.0f};

// Experience and wages are listed for any sheet, the fighting numbers only when it has shown
// stats. Wages come last, so they are the first line lost in a low area.
std::vector<std::string> numbers(const Sheet& s) {
    using ka::data::Stat;
    std::vector<std::string> out;
    const auto num = [](std::int64_t v) { return std::to_string(v); };
    out.push_back(i18n::fill(i18n::tr("Experience {n}"), {{"n", num(s.xp)}}) + " / " +
                  num(s.xp_next));
    if (s.shown) {
        const rules::units::Stats& st = *s.shown;
        out.push_back(std::string(i18n::tr("Attack")) + " " + num(st[Stat::AttackBlow]) + " / " +
                      num(st[Stat::AttackShot]));
        out.push_back(std::string(i18n::tr("Defence")) + " " + num(st[Stat::DefenceBlow]) + " / " +
                      num(st[Stat::DefenceShot]));
        out.push_back(std::string(i18n::tr("Initiative")) + " " + num(st[Stat::Initiative]));
        out.push_back(num(s.hp) + " / " + num(st.max_hp()));
    }
    out.push_back(std::string(i18n::tr("Wages")) + " " + num(s.wage));
    return out;
}

}  // namespace

void draw_band(const assets::Assets& assets, const rules::content::Content&, gfx::Rect area,
               const Sheet& sheet) {
    paint::fill(area, PAPER);
    paint::outline(area, std::max(1.0f, chrome::k()), EDGE);
    const float k = chrome::k();
    // The portrait is as wide as the panel is high, less 4 k above and below; the floor of 1 keeps
    // the size positive in a very low area.
    const float side = std::max(1.0f, area.h - 8 * k);
    assets.draw_portrait(sheet.unit, false, {area.x + 4 * k, area.y + 4 * k, side, side});
    const float x = area.x + side + 14 * k;
    float y = area.y + 22 * k;
    chrome::shadow_text(sheet.name, x, y, 16 * k, sheet.named ? TITLE : INK);
    for (const auto& line : numbers(sheet)) {
        y += 16 * k;
        // y is a baseline, and the first one past the bottom edge ends the list. With k = 1 and a
        // height of 100 the lines sit at 38, 54, 70 and 86; the next, at 102, is not drawn.
        if (y > area.y + area.h) break;
        chrome::shadow_text(line, x, y, 12 * k, INK);
    }
}

}  // namespace ui::standin::unit_sheet
