// The two army panels and the strip of the selected unit's worn items.
#include <algorithm>
#include <optional>
#include <string>

#include "rules/battle/custom.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/games/custom_battle/list.h"
#include "ui/games/custom_battle/parts.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"

namespace ui::custom_battle::parts {

namespace {

constexpr gfx::Color FILL_UP{0.26f, 0.21f, 0.14f, 1.0f};
constexpr gfx::Color FILL_DOWN{0.45f, 0.35f, 0.2f, 1.0f};
constexpr gfx::Color FILL_OFF{0.16f, 0.16f, 0.16f, 1.0f};
constexpr gfx::Color OUTLINE_OFF{0.3f, 0.3f, 0.3f, 1.0f};

// A fitted text: reduced from `size` down to its floor to fit, then cut.
void fitted_exact(std::string_view text, float x, float y, float width, float size,
                  gfx::Color colour) {
    float drawn = widgets::fit_size(text, width, size);
    // With native metrics on, the size comes from the face's native size for the requested `size`,
    // not from the fit, so the ellipsis below is then what keeps the text within `width`.
    if (ka_font::NATIVE_METRICS.slot()) drawn = ka_font::native_size(ka_font::FACE.slot(), size);
    widgets::kit::text_exact(widgets::ellipsize(text, width, drawn), x, y, drawn, colour);
}

// Draws one army's panel and applies its clicks in the same pass. Side and level changes go
// straight into the view and the set-up; a removal waits until the rows are done. Panel 0 starts
// 292 units from the window's inner left edge, panel 1 at 292 + 302 = 594.
void panel(Ctx& c, std::uint8_t i) {
    const Place& p = c.p;
    SetupView& v = c.view;
    const float px = p.X + p.u(292.0f + 302.0f * i);
    const auto& army = c.setup.army(i);

    const std::string title =
        std::string(i18n::tr(i == 0 ? "Your army (below)" : "Enemy army (above)")) + ": " +
        std::to_string(army.size()) + "/" + std::to_string(rules::custom::Setup::capacity());
    // The left 55% of the header picks this army for editing. `selected` is an index into the
    // edited army, so it is dropped here; kept, it would name whichever unit of the other army has
    // the same position.
    if (widgets::mouse_in(p.rect(px, p.Y + p.u(8), 0.55f * 290.0f, 24)) && widgets::clicked()) {
        v.side = i;
        v.selected.reset();
    }
    widgets::text_fit(title, px, p.Y + p.u(26), p.u(0.55f * 290.0f), p.size(14),
                      v.side == i ? GOLD : TEXT);
    if (widgets::button(
            px + p.u(0.57f * 290.0f), p.Y + p.u(6), p.u(0.43f * 290.0f), p.u(26.0f * p.s),
            c.setup.by_ai[i] ? i18n::tr("Played by: the AI") : i18n::tr("Played by: you"), true))
        c.setup.by_ai[i] = !c.setup.by_ai[i];

    const gfx::Rect box = p.rect(px, p.T, 290, 12 * 26);
    chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(box);
    chrome::text_box_frame(box);
    if (v.side == i) chrome::glow_frame(box, GOLD, false);

    // The loop indexes the live army, so a click on a cross is only noted; removing at once would
    // shift the rows still to be drawn.
    std::optional<std::size_t> removed;
    for (std::size_t j = 0; j < army.size(); ++j) {
        // A copy, so the level buttons below compare and step from the level the row was drawn
        // with. The new level shows on the next frame.
        const rules::custom::Pick pick = army[j];
        // Rows are 24 units high on a 26-unit pitch: row 2 starts 1 + 52 = 53 units below the
        // box's top.
        const gfx::Rect row = p.rect(px + p.u(2), p.T + p.u(1.0f + 26.0f * float(j)), 286, 24);
        const bool selected = v.side == i && v.selected == j;
        const gfx::Rect minus = p.rect(row.x + p.u(176), row.y + p.u(2), 20, 20);
        const gfx::Rect plus = p.rect(row.x + p.u(238), row.y + p.u(2), 20, 20);
        const gfx::Rect cross = p.rect(row.x + p.u(262), row.y + p.u(2), 20, 20);
        // The three buttons lie inside the row, so over them the row must not react to the click
        // itself; otherwise the cross would also select the unit it removes.
        const bool on_small = widgets::pointer_in_rect(minus) || widgets::pointer_in_rect(plus) ||
                              widgets::pointer_in_rect(cross);
        if (on_small) {
            if (selected) {
                widgets::kit::fill(row, SELECTED);
            } else {
                // Over a small button the row is only coloured, by hand, in the same precedence as
                // `row_lit`: selected, pressed, then hovered.
                const widgets::ButtonFlags f = widgets::button_state_in(row, row, false);
                if (f.down || input::is_mouse_button_down(input::Button::Left))
                    widgets::kit::fill(row, PRESSED);
                else if (f.hovered || widgets::pointer_in_rect(row))
                    widgets::kit::fill(row, HOVERED);
            }
        } else if (row_lit(row, selected, false)) {
            // Selecting a unit also opens the items tab. The lit item row is put out because the
            // item list is built for the selected unit, so the old row number may now mean another
            // item.
            v.side = i;
            v.selected = j;
            v.items_tab = true;
            v.items.lit = false;
        }
        c.assets.draw_portrait(static_cast<std::uint32_t>(pick.unit), i == 1,
                               {row.x + p.u(2), row.y + p.u(1), p.u(22), p.u(22)});
        std::string label = unit_name(c.content, pick.unit);
        // A unit wearing three items reads as its name followed by " +3".
        if (!pick.items.empty()) label += " +" + std::to_string(pick.items.size());
        const float baseline = row.y + p.u(0.7f * 24.0f);
        fitted_exact(label, row.x + p.u(30), baseline, p.u(142), p.size(14), TEXT);
        fitted_exact(i18n::fill(i18n::tr("Lv {level}"), {{"level", pick.level}}), row.x + p.u(199),
                     baseline, p.u(40), p.size(12), GOLD);
        // The buttons are disabled at the level limits, and a disabled `small_button` never
        // reports a click, so the steps stay within MIN_LEVEL and MAX_LEVEL.
        if (small_button(minus, "-", pick.level > rules::custom::MIN_LEVEL))
            c.setup.set_level(i, j, pick.level - 1);
        if (small_button(plus, "+", pick.level < rules::custom::MAX_LEVEL))
            c.setup.set_level(i, j, pick.level + 1);
        if (small_button(cross, "×", true)) removed = j;
    }
    if (removed) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        c.setup.remove(i, *removed);
        // Keeps the selection on the same unit, since rows after the removed one move up. With row
        // 4 selected, removing row 1 makes it 3, removing row 4 clears it, and removing row 5
        // leaves it alone. The other army's removals don't touch it.
        if (v.side == i && v.selected) {
            if (*v.selected == *removed)
                v.selected.reset();
            else if (*removed < *v.selected)
                *v.selected -= 1;
        }
    }
}

}  // namespace

// Pressing changes the fill, hovering alone does not. The click is masked by `enabled`, so callers
// need no check of their own.
bool small_button(gfx::Rect rect, std::string_view label, bool enabled) {
    const widgets::ButtonFlags f = widgets::button_state(rect, enabled);
    widgets::kit::fill(rect, !enabled ? FILL_OFF : f.down ? FILL_DOWN : FILL_UP);
    widgets::kit::outline(rect, 1.0f, enabled ? DIM : OUTLINE_OFF);
    ka_font::with_face(ka_font::Face::Body,
                       [&] { widgets::compact_label(label, rect, 2, enabled ? LABEL : DIM); });
    return enabled && f.clicked;
}

// Panel 0 goes first, so a unit or title clicked there already shows in panel 1's highlight this
// frame; a click in panel 1 reaches panel 0's on the next.
void armies(Ctx& c) {
    panel(c, 0);
    panel(c, 1);
}

void worn_strip(Ctx& c) {
    const Place& p = c.p;
    // The strip starts 28 units below the army boxes, which are 12 * 26 units high, and its 592
    // units span both panels (302 + 290).
    const float S = p.T + p.u(12 * 26 + 28);
    const float left = p.X + p.u(292);
    const float right = left + p.u(592);
    const rules::custom::Pick* pick = wearer(c);
    if (!pick) {
        chrome::shadow_text(i18n::tr("Pick a unit of an army to give it items."), left, S + p.u(16),
                            p.size(14), TEXT);
        return;
    }
    // A non-null `wearer` means `selected` holds an index within the army, so it can be
    // dereferenced.
    const std::size_t side = c.view.side;
    const std::size_t unit = *c.view.selected;
    widgets::text_fit(i18n::fill(i18n::tr("Items of «{name}» (a click takes one off):"),
                                 {{"name", unit_name(c.content, pick->unit)}}),
                      left, S + p.u(14), p.u(592), p.size(14), GOLD);
    float x = left;
    std::optional<std::size_t> taken;
    const std::vector<std::int32_t> items = pick->items;
    for (std::size_t n = 0; n < items.size(); ++n) {
        // A negative id would turn into a huge unsigned one, so it skips the lookup. An unknown
        // item shows as "?" and can still be clicked off.
        const auto* def =
            items[n] < 0
                ? nullptr
                : c.content.try_item(rules::content::ItemId(static_cast<std::uint32_t>(items[n])));
        const std::string label = def ? def->name : std::string("?");
        const gfx::Rect probe{x, S + p.u(20), p.u(160), p.u(22)};
        // A button is its label plus 14 units, at most 160: a label 50 units wide gives 64, one of
        // 150 gives 160. The label is measured in the Body face because `small_button` draws it in
        // that face.
        const float w =
            std::min(ka_font::with_face(ka_font::Face::Body,
                                        [&] {
                                            return widgets::kit::measure(
                                                label, widgets::compact_label_size(label, probe));
                                        }) +
                         p.u(14),
                     p.u(160));
        if (small_button({x, S + p.u(20), w, p.u(22)}, label, true)) taken = n;
        x += w + p.u(4);
    }
    if (items.empty()) {
        chrome::shadow_text(i18n::tr("none"), left, S + p.u(36), p.size(12), TEXT);
        x = left + p.u(50);
    }
    // The hint needs more than 200 units left, so it goes once the buttons pass 392 of the 592
    // units.
    if (!c.view.items_tab && x < right - p.u(200))
        widgets::text_fit(i18n::tr("More in the «Items» tab on the left."), x + p.u(8), S + p.u(36),
                          right - x - p.u(8), p.size(12), TEXT);
    // Done after the loop and by position, not by item id, so of two equal items the clicked one
    // is named.
    if (taken) c.setup.take_off(side, unit, *taken);
}

}  // namespace ui::custom_battle::parts
