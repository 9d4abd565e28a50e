/*
 * Draws the event editor's opcode tab and writes the edits straight into the event the tab holds.
 * Each call reads the current values into locals, lets the form's widgets change them and stores
 * them back, so the event is the only state. The opcode is picked first, and its description then
 * decides which argument rows, notes and extra settings follow. An opcode's arguments share
 * storage with the event's ordinary result and condition fields, so editing one here changes the
 * other.
 */
#include "ui/editor/event_tabs/hearth.h"

#include <algorithm>
#include <string>

#include "editor/events.h"
#include "editor/fields.h"
#include "editor/validate/event_fields.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"
#include "ui/kit/widgets/button.h"

namespace ui::editor::events::event_tabs {

namespace {

namespace ev = ::editor::events;
namespace fields = ::editor::fields;
using ev::ParamKind;
using form::Options;

// "⟨n⟩ ⟨name⟩" of the opcodes 1 to `last`, after "(none)" when asked.
Options opcode_options(std::int32_t last, bool none) {
    Options out;
    if (none) out.push_back({0, std::string(i18n::tr("(none)"))});
    for (std::int32_t op = 1; op <= last; ++op) {
        // Numbers without a description are left out, so the list can have gaps; each option
        // carries the opcode itself, not its position.
        if (const auto info = ev::opcode_info(op))
            out.push_back({op, std::to_string(op) + " " + std::string(i18n::tr(info->name))});
    }
    return out;
}

// The event fields as "⟨label⟩ (⟨offset⟩)".
Options field_options() {
    Options out;
    out.reserve(::editor::validate::EVENT_FIELDS.size());
    for (const auto& field : ::editor::validate::EVENT_FIELDS) {
        std::string text(i18n::tr(field.label));
        text += " (";
        text += std::to_string(field.offset);
        text += ')';
        // The option's value is the field's offset, so the event stores that and not an index into
        // the table.
        out.push_back({field.offset, std::move(text)});
    }
    return out;
}

// The event `shift` after this one: 0 below 1, at most 65535.
std::uint16_t shifted(std::uint16_t id, std::int32_t shift) {
    // The sum is taken in 32 bits and clamped before narrowing, so it can't wrap: event 3 shifted
    // by -10 gives 0, and 65530 shifted by 100 gives 65535.
    return static_cast<std::uint16_t>(std::clamp(std::int32_t{id} + shift, 0, 65535));
}

void value_note(form::Form& f, const std::string& label) {
    f.note("= " + label, VALUE);
}

// Edits one opcode argument in place with the widget its kind calls for. An Empty parameter
// returns before anything is drawn or written, so its field keeps its value.
void argument(Tab& t, std::size_t i, const ev::OpcodeParam& param, std::int16_t& field) {
    form::Form& f = t.form;
    const std::string key = "arg" + std::to_string(i);
    std::int16_t v = field;
    switch (param.kind) {
        case ParamKind::Empty:
            return;
        case ParamKind::Field:
            f.pick_i16(key, param.label, v, field_options());
            break;
        case ParamKind::NamedCharacter:
            f.pick_i16(key, param.label, v, form::named_options(t.scenario));
            break;
        case ParamKind::Unit:
            f.pick_i16(key, param.label, v, form::unit_options(t.names));
            break;
        default:
            f.num_i16(key, param.label, v, -32000, 32000);
            break;
    }
    // Stored before the notes, which describe the value just edited. An Army value below 1 gets no
    // holder note, while ArmyOrBuilding shows one for every value.
    field = v;
    if (param.kind == ParamKind::ArmyOrBuilding || (param.kind == ParamKind::Army && v >= 1)) {
        value_note(f, holder_label(t.scenario, v));
    } else if (param.kind == ParamKind::EventOffset) {
        value_note(f, ev::event_label(t.scenario, shifted(t.id, v)));
    }
}

void second_setting(Tab& t) {
    form::Form& f = t.form;
    ka::kam::Event& e = t.event;
    props::heading(f, "Second setting");
    const std::optional<ev::EditRecord> stored = ev::second_edit(e);
    bool on = stored.has_value();
    // Only the drawing depends on visibility; the row's height is added either way, so the rows
    // below keep their places while this one is scrolled out.
    if (f.visible(form::ROW)) {
        if (const std::optional<bool> v = widgets::checkbox(
                f.x, f.y + 2.0f, f.width, i18n::tr("Also a second edit (in the conditions)"), on)) {
            on = *v;
            f.mark("second");
        }
    }
    f.y += form::ROW;
    // Starting values for a box ticked in this very call, when the event holds no record yet.
    ev::EditRecord r = stored.value_or(ev::EditRecord{1, 0, 85, 0});
    if (on) {
        f.pick_i16("second_action", "Action (squad count)", r.operation, opcode_options(5, false));
        f.num_i16("second_shift", "Target event (gold)", r.target, -32000, 32000);
        value_note(f, ev::event_label(t.scenario, shifted(t.id, r.target)));
        f.pick_i16("second_field", "Field (level)", r.field, field_options());
        f.num_i16("second_value", "Value (holiness and mana)", r.value, -32000, 32000);
    }
    // Runs on every call, with or without a change; an unticked box passes none, and the record's
    // values are not kept here for a later tick.
    ev::set_second_edit(e, on ? std::optional<ev::EditRecord>(r) : std::nullopt);
}

}  // namespace

std::optional<EventsAction> hearth(Tab& t) {
    form::Form& f = t.form;
    ka::kam::Event& e = t.event;
    ka::kam::EventResults& r = e.results;
    f.note(
        "The Hearth Update reads \"no meeting\" with a patrol change of 1-20 as an opcode; its "
        "arguments are the experience, gold and mana changes of Result 1, which are then not "
        "given.",
        EXPLAIN);
    // An event that is no opcode event shows "(none)" even with a patrol change: a plain change of
    // 7 appears as 0 here.
    const bool active = fields::is_opcode_event(e);
    const std::uint8_t shown = active ? r.patrol_delta : 0;
    std::uint8_t chosen = shown;
    f.pick_u8("opcode", "Opcode", chosen, opcode_options(20, true));
    // Called only on a real change, so merely showing the tab leaves an ordinary patrol change
    // alone.
    if (chosen != shown) ev::set_opcode(e, chosen != 0, chosen);

    // Tested again after the pick, so a newly chosen opcode shows its arguments in the same call.
    const std::optional<ev::OpcodeInfo> info =
        fields::is_opcode_event(e) ? ev::opcode_info(fields::patrol_delta(r)) : std::nullopt;
    if (info) {
        props::heading(f, info->name);
        if (info->is_check)
            f.note("A condition: the event fires only when the check holds.", EXPLAIN);
        // The order matters: parameter 0 edits experience, 1 gold and 2 mana.
        std::int16_t* const args[] = {&r.experience, &r.gold, &r.mana};
        for (std::size_t i = 0; i < 3; ++i) argument(t, i, info->params[i], *args[i]);
        if (info->uses) {
            f.note(i18n::fill(i18n::tr("Also uses {uses}."), {{"uses", i18n::tr(*info->uses)}}),
                   VALUE);
        }
        if (info->opcode >= 1 && info->opcode <= 5) {
            second_setting(t);
        } else if (info->opcode == 19) {
            ka::kam::EventConditions& c = e.conditions;
            props::heading(f, "Position check");
            // Edited as unsigned values of the same bits.
            std::uint16_t army = fields::u16(c.army_strength);
            std::uint16_t x = fields::u16(c.gold);
            std::uint16_t y = fields::u16(c.holiness_mana);
            f.num_u16("pos_army", "Army (strength field)", army, 255);
            f.num_u16("pos_x", "X (gold field)", x, 32000);
            f.num_u16("pos_y", "Y (holiness field)", y, 32000);
            c.army_strength = fields::s16(army);
            c.gold = fields::s16(x);
            c.holiness_mana = fields::s16(y);
            f.note("0 = no check.", EXPLAIN);
        }
        return std::nullopt;
    }
    // Reached only when no opcode description was found; these notes explain combinations of the
    // ordinary fields.
    if (r.no_meeting != 0 && r.cast_spell != 0) {
        f.note("\"No meeting\" + a spell: the spell is lifted from the player instead of cast.",
               VALUE);
    }
    if (r.no_meeting != 0 && e.conditions.units_check != 0) {
        f.note("\"No meeting\" + named squads: the named unit's class is checked too.", VALUE);
    }
    return std::nullopt;
}

}  // namespace ui::editor::events::event_tabs
