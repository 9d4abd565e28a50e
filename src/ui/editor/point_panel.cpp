/*
 * Draws the side panel of one map point and turns the frame's input into at most one command. The
 * widgets work on a copy of the stored point; at the end the copy is compared with the original,
 * and a difference becomes an edit that carries the whole record. The scenario itself is only read
 * here, so the caller has to apply the result. The scroll position lives in the shared PanelState;
 * it is read before the rows are drawn and updated after them.
 */
#include "ui/editor/point_panel.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "editor/command.h"
#include "runtime/i18n.h"
#include "ui/editor/form.h"
#include "ui/editor/screen.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::editor::point_panel {

namespace {

namespace command = ::editor::command;
namespace records = ::editor::records;

constexpr gfx::Color PANEL{0.10f, 0.095f, 0.09f, 0.96f};
constexpr std::uint8_t LANTERN = 8;
constexpr std::uint8_t EVENT_POINT = 9;

// A side of 0 counts as 1, so the subtraction cannot wrap: 50 gives 49, 0 gives 0, and a side
// above 65536 gives 65535.
std::uint16_t last_cell(std::uint32_t side) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::max(side, 1u) - 1u, 65535u));
}

}  // namespace

std::optional<props::PanelEdit> panel(props::PanelState& state, const ka::kam::Scenario& scenario,
                                      std::uint8_t point, gfx::Rect rect) {
    if (point == 0 || point > scenario.points.size()) return std::nullopt;
    const std::string prefix = "p" + std::to_string(point);
    // Comes before Form::over, since a change of record resets the scroll that the form starts
    // from.
    state.show(prefix);
    const ka::kam::Point& stored = scenario.points[point - 1u];
    ka::kam::Point p = stored;
    const float k = form::scale();

    paint::fill(rect, PANEL);
    paint::outline(rect, 1.0f, form::LABEL);
    const std::string title = std::string(i18n::tr(p.kind == LANTERN ? "Lantern" : "Event point")) +
                              " #" + std::to_string(point);
    widgets::text_fit(title, 18.0f, rect.y + 24.0f, 370.0f, 20.0f, form::GOLD);

    const float band_top = rect.y + 10.0f + 24.0f * k + 4.0f;
    // Leaves 6 pixels between the rows and the delete button at any text scale: 16 here against
    // the button's 10.
    const float band_bottom = rect.y + rect.h - 16.0f - 30.0f * k;
    const gfx::Rect band{18.0f, band_top, 370.0f, band_bottom - band_top};
    form::Form f = form::Form::over(prefix, band, state.scroll);

    if (f.visible(form::ROW)) {
        if (const std::optional<bool> v = widgets::checkbox(
                f.x, f.y + 2.0f, f.width, i18n::tr("Lantern (reveals the area around it)"),
                p.kind == LANTERN)) {
            p.kind = *v ? LANTERN : EVENT_POINT;
            f.mark("lantern");
        }
    }
    f.y += form::ROW;
    // Any other model is an event point.
    if (p.kind != LANTERN) p.kind = EVENT_POINT;
    props::checkbox(f, "active", "Active at the start", p.active);
    f.num_u8("radius", "Radius at the start", p.radius, 0, 24);
    f.num_u16("x", "X", p.x, last_cell(scenario.header.width));
    f.num_u16("y", "Y", p.y, last_cell(scenario.header.height));
    props::heading(f, "Attached events");
    f.note("Up to 5, as in the original editor.", form::LABEL);
    const std::span<const std::uint16_t> used = records::used_events(p.events, p.event_count);
    const form::ListEdit edit = f.event_list(used, form::event_options_none(scenario));
    if (const auto* add = std::get_if<form::list_edit::Add>(&edit)) {
        // New entries go only into the first five slots.
        std::array<std::uint16_t, 5> first{};
        std::copy_n(p.events.begin(), first.size(), first.begin());
        // The cap keeps the count within the five-slot array; the copy takes the result only when
        // add_event accepts.
        std::uint8_t count = std::min<std::uint8_t>(p.event_count, 5);
        if (records::add_event(first, count, add->id)) {
            std::copy(first.begin(), first.end(), p.events.begin());
            p.event_count = count;
        }
        f.changed = "events";
    } else if (const auto* remove = std::get_if<form::list_edit::Remove>(&edit)) {
        // Works on the full array and count, so an entry past the fifth can still be taken out.
        records::remove_event(p.events, p.event_count, remove->index);
        f.changed = "events";
    }

    props::scroll_form(state, band, f);

    const gfx::Rect del{18.0f, rect.y + rect.h - 10.0f - 30.0f * k, 170.0f * k, 30.0f * k};
    if (hand_button(del, i18n::tr_ctx("button", "Delete point"))) {
        return props::PanelEdit{command::DeletePoint{point}, std::string()};
    }
    // A kind normalised above also counts as a difference and, with no control marked, goes out
    // under the key "edit".
    if (p == stored) return std::nullopt;
    return props::PanelEdit{command::EditPoint{std::make_unique<ka::kam::Point>(p), point},
                            f.changed.value_or("edit")};
}

}  // namespace ui::editor::point_panel
