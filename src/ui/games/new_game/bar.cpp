/*
 * Draws the controls of the scenario list and turns each change into state for other code to pick
 * up. `choice_bar` builds the labels, measures them, gets the rectangles from `bar_places`, then
 * draws each drop-down and reads its answer in the same call. It carries out no mod switch or
 * import itself but leaves a request in a slot. A changed choice also sends the pick and scroll
 * back to the top, since the old positions belong to a different list.
 */
#include "ui/games/new_game/bar.h"

#include <algorithm>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/snapshot.h"
#include "ui/games/new_game/state.h"
#include "ui/games/new_game/window.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/install/map_import.h"
#include "ui/kit/choices.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/menu/options/options_apply.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::new_game {

namespace {

std::vector<std::string> translated(std::span<const std::string_view> english) {
    std::vector<std::string> out;
    for (const std::string_view e : english) out.emplace_back(i18n::tr(e));
    return out;
}

// Each item's id is its index, which is why a list can be opened with the plain choice value as
// its current item.
std::vector<widgets::PopupItem> items_of(const std::vector<std::string>& labels) {
    std::vector<widgets::PopupItem> items;
    for (std::size_t i = 0; i < labels.size(); ++i)
        items.push_back({static_cast<std::int64_t>(i), labels[i]});
    return items;
}

void picks_to_top() {
    PICKED.slot() = 0;
    PICKED_MAP.slot().reset();
    SCROLL.slot() = 0.0f;
}

// Anything out of range becomes `count`, one past the last label: of 3 labels, 2 stays 2 while -1
// and 5 both give 3.
std::size_t index_of(std::int64_t v, std::size_t count) {
    return v >= 0 && static_cast<std::size_t>(v) < count ? static_cast<std::size_t>(v) : count;
}

}  // namespace

std::vector<std::string> lang_labels() {
    std::vector<std::string> out;
    for (auto& c : choices::language_filter()) out.push_back(std::move(c.label));
    return out;
}

std::vector<std::string> show_labels() {
    return translated(SHOW_LABELS);
}

std::vector<std::string> order_labels() {
    return translated(ORDER_LABELS);
}

// Traced in units at scale 1 with `buttons_y` 443: show spans 12 to 152 and order 158 to 298, on a
// row at 442. The second row is at 443 + 28 + 12 = 483.
BarPlaces bar_places(const BarIn& in, float lang_width, bool with_mod) {
    const float u = in.u;
    const float s = in.s;
    const float x0 = in.window.x;
    const float y0 = in.window.y;
    const float b = in.buttons_y;
    BarPlaces p;
    const float row_y = y0 + (b - 1.0f) * u;
    p.show = {x0 + 12.0f * u, row_y, 140.0f * u * s, 28.0f * u * s};
    p.order = {x0 + (12.0f + 146.0f * s) * u, row_y, 140.0f * u * s, 28.0f * u * s};
    float choice_y = b + 28.0f * s + 12.0f;
    // Short labels still get 140 units; a label 180 wide gives 194.
    const float lw = std::max(140.0f, lang_width + 14.0f);
    p.lang = {x0 + 12.0f * u, y0 + choice_y * u, lw * u, 26.0f * u * s};
    const float add_x = 12.0f + lw + 8.0f;
    // The add and mod controls share what is left up to 582. With a 140 wide language box, `add_x`
    // is 160 and `room` 422, so each half is 208: 160 to 368 and 374 to 582.
    const float room = 582.0f - add_x;
    if (with_mod) {
        const float half = (room - 6.0f) / 2.0f;
        p.add = {x0 + add_x * u, p.lang.y, half * u, p.lang.h};
        p.mod = {x0 + (add_x + half + 6.0f) * u, p.lang.y, half * u, p.lang.h};
    } else {
        p.add = {x0 + add_x * u, p.lang.y, room * u, p.lang.h};
    }
    return p;
}

void choice_bar(const BarIn& in, BarPort& port) {
    const float u = in.u;
    const float s = in.s;
    const Marks empty;
    const Marks& marks = in.marks ? *in.marks : empty;

    const auto langs = lang_labels();
    const auto shows = show_labels();
    const auto orders = order_labels();
    // Label sizes are computed for a 1000 unit wide box because the real width is not known yet:
    // it follows from this measurement. Dividing by `u` turns pixels back into units.
    float widest = 0.0f;
    ka_font::with_face(ka_font::Face::Body, [&] {
        for (const auto& l : langs)
            widest = std::max(widest, widgets::measure(l, chrome::button_label_size(
                                                              {0, 0, 1000.0f * u, 26.0f * u}, l))
                                              .width /
                                          u);
    });
    const BarPlaces at = bar_places(in, widest, !in.mods.empty());

    const ViewChoice show =
        view_choice_at(s, at.show, SHOW_ID, index_of(in.show, shows.size()), shows);
    const ViewChoice order =
        view_choice_at(s, at.order, ORDER_ID, index_of(in.order, orders.size()), orders);
    const ViewChoice lang =
        view_choice_at(s, at.lang, LANG_ID, index_of(in.lang, langs.size()), langs);

    // The flag lets the staged list open on one frame only; without it the list would be opened
    // again on every frame.
    if (!snapshot::LANG_LIST_OPENED.load()) {
        const auto staged = snapshot::env_text("MORVEK_SCENE_LANG_LIST");
        if (staged && *staged == "1") {
            snapshot::LANG_LIST_OPENED.store(true);
            const auto items = items_of(langs);
            widgets::open_list(LANG_ID, at.lang, in.lang, items, s);
        }
    }

    if (show.changed || order.changed || lang.changed) {
        Marks copy = marks;
        // Show and order are written back even when unchanged, as the values the bar was given,
        // while the language keeps what the marks hold unless it changed.
        copy.show = show.changed ? static_cast<std::int64_t>(show.index) : in.show;
        copy.order = order.changed ? static_cast<std::int64_t>(order.index) : in.order;
        if (lang.changed) copy.lang = static_cast<std::int64_t>(lang.index);
        keep_marks(std::move(copy));
        picks_to_top();
    }

    if (!in.mods.empty()) {
        const ModChoice choice = mod_choice(in.mods, in.current_mod, in.busy);
        if (choice.switching) {
            chrome::marble_frame(at.mod, false, false, false);
            ka_font::with_face(ka_font::Face::Body, [&] {
                chrome::button_label(at.mod, i18n::tr("Preparing the mod…"),
                                     chrome::LABEL_DISABLED);
            });
        } else {
            if (port.open_mod_list()) {
                const auto items = items_of(choice.labels);
                widgets::open_list(MOD_ID, at.mod, static_cast<std::int64_t>(choice.selected),
                                   items, s);
            }
            const ViewChoice mod =
                view_choice_at(s, at.mod, MOD_ID, choice.selected, choice.labels);
            if (mod.changed) {
                std::optional<std::string> request;
                // Label 0 is not one of `in.mods`, so it leaves the request empty; label 1 asks
                // for `in.mods[0]`.
                if (mod.index > 0 && mod.index - 1 < in.mods.size())
                    request = in.mods[mod.index - 1].first;
                MOD_REQUEST.slot() = std::move(request);
                picks_to_top();
            }
        }
    }

    const bool add_enabled = !in.busy && !map_import::MODAL.slot() && !map_import::PICKER.slot();
    // `button_state` gives only flags, so the frame, label and click sound are produced here.
    const widgets::ButtonFlags add = widgets::button_state(at.add, add_enabled);
    chrome::marble_frame(at.add, add_enabled, add.down, add.hovered);
    const std::string_view add_label = i18n::tr("Add a map…");
    ka_font::with_face(ka_font::Face::Body, [&] {
        chrome::button_label(at.add, add_label,
                             add_enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED);
    });
    if (add.clicked && add_enabled) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        map_import::REQUESTED.slot() = true;
    }
    // Tests the pointer and not the button's state, so the hint also shows while the button is
    // disabled.
    if (widgets::pointer_in_rect(at.add) && widgets::HINTS.slot())
        widgets::info_later({{std::string(i18n::tr("A .KAm file or a .zip archive: an archive "
                                                   "may hold a campaign or several maps.")),
                              {0.93f, 0.9f, 0.82f, 1.0f}}});

    // Compared with default rules, so a change to one rule is enough to show the note.
    if (!in.portrait && EXPERIMENTAL.slot() != rules::content::ExperimentalRules{}) {
        const float size = 9.0f * u;
        chrome::shadow_text(i18n::tr("Experimental rules enabled"), in.window.x + 12.0f * u,
                            in.window.y + in.window.h - 5.0f * u, size, {1.0f, 0.7f, 0.25f, 1.0f});
    }
}

}  // namespace ui::new_game
