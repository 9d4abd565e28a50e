/*
 * Draws the conditions on who owns what as rows of picks bound directly to the bytes of the
 * event's conditions. Each of the first three groups pairs one check box with three rows, and a
 * row sets a thing beside its holder through byte_row, which writes the picks back. The option
 * lists are locals because the rows point at them while they are drawn. No action is asked for
 * here: properties finds the edits later by comparing the event with the stored one.
 */
#include "ui/editor/event_tabs/heroes.h"

#include <string>

#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"

namespace ui::editor::events::event_tabs {

namespace {

using form::Options;

// Who holds a thing, whatever the map holds.
Options owners() {
    // The position in this table is the byte stored as the owner: "Green" is 2 and "Not the
    // player" is 6. A name added in the middle would shift the meaning of the values after it.
    constexpr std::string_view NAMES[] = {"(any)",  "The player", "Green",         "Blue",
                                          "Yellow", "Red",        "Not the player"};
    Options out;
    for (std::size_t i = 0; i < std::size(NAMES); ++i)
        out.push_back({static_cast<std::int64_t>(i), std::string(i18n::tr(NAMES[i]))});
    return out;
}

}  // namespace

std::optional<EventsAction> heroes(Tab& t) {
    form::Form& f = t.form;
    ka::kam::EventConditions& c = t.event.conditions;
    const Options who = owners();

    props::heading(f, "Buildings");
    props::checkbox(f, "bld_c", "These buildings belong to", c.buildings_check);
    const Options buildings = form::building_options(t.scenario);
    for (std::size_t i = 0; i < 3; ++i) {
        const BytePick row[] = {{&c.buildings[i], &buildings, 2.0f},
                                {&c.buildings_owner[i], &who, 1.0f}};
        byte_row(f, "bld" + std::to_string(i), row);
    }

    props::heading(f, "Artefacts");
    props::checkbox(f, "art_c", "These artefacts are held by", c.artifacts_check);
    const Options artefacts = form::artefact_options(t.names);
    for (std::size_t i = 0; i < 3; ++i) {
        const BytePick row[] = {{&c.artifacts[i], &artefacts, 2.0f},
                                {&c.artifacts_owner[i], &who, 1.0f}};
        byte_row(f, "art" + std::to_string(i), row);
    }

    props::heading(f, "Named squads");
    props::checkbox(f, "unit_c", "Squads of this unit and name are in the army of", c.units_check);
    const Options units = form::unit_options(t.names);
    const Options named = form::named_options(t.scenario);
    for (std::size_t i = 0; i < 3; ++i) {
        // The three arrays run in parallel: index i of units, units_named and units_owner together
        // makes one squad condition.
        const BytePick row[] = {{&c.units[i], &units, 1.4f},
                                {&c.units_named[i], &named, 1.2f},
                                {&c.units_owner[i], &who, 1.0f}};
        byte_row(f, "unit" + std::to_string(i), row);
    }

    props::heading(f, "Armies");
    const Options armies = form::army_options(t.scenario);
    props::checkbox(f, "beaten_c", "Beaten by anyone", c.beaten_check);
    army_pair(f, "beaten", c.beaten_armies, armies);
    f.pick_u8("active", "Army is active", c.army_active, armies);
    f.pick_u8("inactive", "Army is not active", c.army_inactive, armies);
    f.pick_u8("home", "Army is in its home building", c.army_at_home, armies);
    return std::nullopt;
}

}  // namespace ui::editor::events::event_tabs
