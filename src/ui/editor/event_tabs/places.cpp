/*
 * Lists the buildings and points that hold the event, with a Detach button under each entry and an
 * attach pick after each list, then the references to it. Nothing is changed in place: a click or
 * a pick becomes a command wrapped in an Apply action. The function returns as soon as it has one,
 * so a call yields at most one command and the rest of the tab is not drawn in that call.
 * properties passes such an action on ahead of any edit to the event itself.
 */
#include "ui/editor/event_tabs/places.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/command.h"
#include "editor/events.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor::events::event_tabs {

namespace {

namespace command = ::editor::command;
namespace placed = ::editor::doc::placed;
using form::Options;

std::string entry_text(const Options& options, std::int64_t value) {
    // A value with no option still gets a text, so 7 shows as "#7" and its row can still be
    // detached.
    for (const form::Option& o : options)
        if (o.key == value) return o.label;
    return "#" + std::to_string(value);
}

// A "Detach" button at the form's left; true when clicked.
bool detach(form::Form& f) {
    const float k = form::scale();
    const float h = 26.0f * k;
    bool clicked = false;
    // Out of view the button is neither drawn nor tested for a click, but f.y moves on all the
    // same. The content height, from which properties takes the scroll limit, thus does not depend
    // on the scroll position.
    if (f.visible(h)) {
        const std::string_view label = i18n::tr("Detach");
        const float size = ka_font::native_size(ka_font::FACE.slot(), 17.0f);
        const float w = std::min(f.width, (widgets::measure(label, size).width + 24.0f) * k);
        const gfx::Rect box{f.x, f.y, w, h};
        const widgets::ButtonFlags flags = widgets::button_state(box, true);
        paint::fill(box, flags.hovered ? form::BUTTON_HOVER : form::BUTTON);
        paint::outline(box, 1.0f, form::LABEL);
        widgets::compact_label(label, box, 2, form::BRIGHT);
        clicked = flags.clicked;
    }
    f.y += h + 4.0f;
    return clicked;
}

// The pick over the options not yet holding the event; the chosen value, if any.
template <class Held>
std::optional<std::int64_t> attach(form::Form& f, std::string_view key, std::string_view first,
                                   const Options& options, const std::vector<Held>& held) {
    // The prompt takes key 0 and stands in for the list's own first entry, which is why the loop
    // starts at 1.
    Options offered{{0, std::string(i18n::tr(first))}};
    for (std::size_t i = 1; i < options.size(); ++i) {
        const bool holds = std::find(held.begin(), held.end(), options[i].key) != held.end();
        if (!holds) offered.push_back(options[i]);
    }
    // This starts at 0 on each call, so the pick shows its prompt again after a choice, and a
    // value of 1 or more means that something was chosen in this very call.
    std::uint16_t chosen = 0;
    f.pick_u16(key, "", chosen, offered);
    if (chosen >= 1) return chosen;
    return std::nullopt;
}

EventsAction apply(command::Command c) {
    return action::Apply{std::string(), std::move(c)};
}

}  // namespace

std::optional<EventsAction> places(Tab& t) {
    form::Form& f = t.form;
    const ::editor::events::Places held = ::editor::events::places_of(t.scenario, t.id);

    props::heading(f, "Checked in these buildings");
    const Options buildings = form::building_options(t.scenario);
    // The option list is used twice: here to name the buildings already held, and below to offer
    // those that are left.
    for (const std::uint16_t b : held.buildings) {
        f.note(entry_text(buildings, b), VALUE);
        if (detach(f)) return apply(command::DetachEvent{placed::Building{b}, t.id});
    }
    if (const auto b = attach(f, "attach_b", "Attach to a building...", buildings, held.buildings))
        return apply(command::AttachEvent{placed::Building{static_cast<std::uint16_t>(*b)}, t.id});

    props::heading(f, "Checked on these points");
    const Options points = form::point_options(t.scenario);
    for (const std::uint8_t p : held.points) {
        f.note(entry_text(points, p), VALUE);
        if (detach(f)) return apply(command::DetachEvent{placed::Point{p}, t.id});
    }
    if (const auto p = attach(f, "attach_p", "Attach to a point...", points, held.points))
        return apply(command::AttachEvent{placed::Point{static_cast<std::uint8_t>(*p)}, t.id});
    f.note("A point holds at most 5 events. Global events need no place.", EXPLAIN);

    props::heading(f, "Referred to by");
    const std::vector<::editor::events::RefSite> refs =
        ::editor::events::references_to(t.scenario, t.id);
    if (refs.empty()) f.note("Nothing.", EXPLAIN);
    for (const auto& r : refs) f.note(::editor::events::display(r), VALUE);
    return std::nullopt;
}

}  // namespace ui::editor::events::event_tabs
