/*
 * Edits the first half of an event's results, mostly by binding form fields directly to the event
 * copy that properties compares with the stored event. The flag is the exception: it is part of
 * the title, so it is split out, edited as text and joined in again. The tab returns no action of
 * its own.
 */
#include "ui/editor/event_tabs/result_1.h"

#include <string>

#include "editor/events.h"
#include "editor/fields.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"

namespace ui::editor::events::event_tabs {

namespace {

namespace fields = ::editor::fields;
using form::Options;

// A signed 16-bit change stored unsigned.
void change(form::Form& f, std::string_view key, std::string_view label, std::int16_t& field) {
    // The limits stay a little inside the 16-bit range of -32768 to 32767.
    f.num_i16(key, label, field, -32000, 32000);
}

}  // namespace

std::optional<EventsAction> result_1(Tab& t) {
    form::Form& f = t.form;
    ka::kam::Event& e = t.event;
    ka::kam::EventResults& r = e.results;
    f.memo("message", "Message (empty: the event happens silently)", e.message, 5);
    const Options events = form::event_options_none(t.scenario);
    f.pick_u16("chained", "Chained event (runs at once)", r.chained_event, events);
    // Quests, and the event the field names whatever its kind.
    Options quests;
    for (const form::Option& o : events) {
        // Event ids count from 1, so key 5 looks at events[4]. Both bounds are tested before the
        // subtraction, which keeps key 0 and an id past the end from indexing the list.
        const bool quest = o.key >= 1 &&
                           static_cast<std::size_t>(o.key) <= t.scenario.events.size() &&
                           t.scenario.events[static_cast<std::size_t>(o.key) - 1].kind == 3;
        // The current value stays on offer even when it names no quest, so the pick has an entry
        // for what is stored.
        if (o.key == 0 || quest || o.key == r.completes_quest) quests.push_back(o);
    }
    f.pick_u16("quest", "Quest completed", r.completes_quest, quests);

    props::heading(f, "Resources");
    if (fields::is_opcode_event(e)) {
        f.note(
            "This event runs a Hearth opcode: these three fields are its arguments (see Hearth).",
            HEARTH);
    }
    change(f, "xp", "Experience", r.experience);
    change(f, "gold", "Gold", r.gold);
    change(f, "mana", "Mana", r.mana);

    props::heading(f, "Time");
    f.pick_u16("rel_event", "Relative event", r.relative_event, events);
    f.num_u16("relative_h", "... starts in (hours)", r.relative_delay_hours, 5000);
    f.num_u16("delay", "The hero waits (hours)", r.delay_hours, 65535);
    const ::editor::events::TitleParts parts = ::editor::events::split_title(e.title);
    std::string set = parts.action;
    f.text("set_flag", "Flag (+X sets, -X clears)", set);
    // The title is rebuilt just when the text differs, so showing the tab leaves it as it was. The
    // test part, edited on the first tab, is handed back unchanged.
    if (set != parts.action) e.title = ::editor::events::with_flags(e.title, set, parts.test);
    // The title is split again so that the note below follows what it holds after the edit, not
    // the text read before it.
    const std::string shown = ::editor::events::split_title(e.title).action;
    if (!shown.empty() && shown.front() != '+' && shown.front() != '-')
        f.note("Start the flag with + or -, or it is not saved (as in the original).", WARNING);

    props::heading(f, "Units joining the army");
    const Options units = form::unit_options(t.names);
    const Options named = form::named_options(t.scenario);
    for (std::size_t i = 0; i < 4; ++i) {
        // Index i of units_add and units_add_named describes one joining unit.
        const BytePick row[] = {{&r.units_add[i], &units, 1.0f},
                                {&r.units_add_named[i], &named, 1.0f}};
        byte_row(f, "add" + std::to_string(i), row);
    }
    f.pick_u8("from_army", "Taken from army", r.units_from_army, form::army_options(t.scenario));
    props::heading(f, "Spells learned");
    four_picks(f, "spells", r.spells_learned, form::spell_options(t.names));
    props::heading(f, "Artefacts gained");
    four_picks(f, "arts_add", r.artifacts_add, form::artefact_options(t.names));
    return std::nullopt;
}

}  // namespace ui::editor::events::event_tabs
