// The checks of the event records.
#include <algorithm>
#include <limits>

#include "base/utf8.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "editor/validate/checker.h"
#include "editor/validate/event_fields.h"
#include "rules/events/engine.h"
#include "runtime/i18n.h"

namespace editor::validate {

namespace {

using fields::s16;
using i18n::fill;
using i18n::tr;

// Upper bound that Checker::events compares with the list's length; 5000 events pass and 5001 give
// one error on the map.
constexpr std::size_t MAX_EVENTS = 5000;
// The event type that a completed quest must have, third in the order global, local, quest,
// rumour.
constexpr std::uint8_t QUEST = 3;
constexpr std::size_t LARGEST_PICTURE = 65535;

// Joins two bytes with the low one first, so 0x40 0x01 gives 0x0140, or 320. Both at and at + 1
// must lie inside b, because nothing here checks the length.
std::uint16_t u16_le(const ka::kam::Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Whether the event's own id plus an offset names an event of the list.
bool names_event(std::uint16_t id, std::int32_t offset, std::size_t count) {
    // The sum is taken in 64 bits so that it cannot wrap, and a target below 1 is refused before
    // the cast to unsigned. For event 5, an offset of -4 names event 1, -5 gives 0 and fails, and
    // 0 names the event itself.
    const std::int64_t target = std::int64_t{id} + offset;
    return target >= 1 && static_cast<std::uint64_t>(target) <= count;
}

// Runs every test on one event and reports through the shared Checker, which must outlive it.
// Nothing stops at the first failure, so one event can add several issues.
struct EventChecks {
    Checker& c;
    // Initialised from c, so c has to stay declared before it.
    const ka::kam::Scenario& s = c.scenario;

    void check(const ka::kam::Event& e, std::uint16_t id) {
        const Place at = place::Event{id};
        const auto& cond = e.conditions;
        const auto& res = e.results;
        // Decides two later steps: whether the patrol army is checked as a plain army reference,
        // and whether opcode_settings runs.
        const bool opcode = fields::is_opcode_event(e);

        if (e.kind == 0 || e.kind > 4) {
            c.error(at, fill(tr("type {kind} is not one of 1-4 (global, local, quest, rumour)"),
                             {{"kind", e.kind}}));
        }
        if (e.archetype > 3) {
            c.error(at, fill(tr("hero archetype {n} is not one of 0-3"), {{"n", e.archetype}}));
        }
        for (const auto b : cond.buildings) c.building_ref(at, tr("a building condition"), b);

        const std::string_view condition = tr("a condition");
        // fields::army_at takes entry k out of each pair, so both armies are checked on their own
        // and can each add an error.
        for (const auto& pair : {cond.defeated_armies, cond.beaten_armies}) {
            for (std::size_t k = 0; k < 2; ++k) c.army_ref(at, condition, fields::army_at(pair, k));
        }
        for (const auto a :
             {cond.meet_army, cond.army_active, cond.army_inactive, cond.army_at_home}) {
            c.army_ref(at, condition, a);
        }
        const std::string_view result = tr("a result");
        for (std::size_t k = 0; k < 2; ++k) {
            c.army_ref(at, result, fields::army_at(res.activate_armies, k));
        }
        for (const auto a : {res.deactivate_army, res.show_army, res.start_battle_with,
                             res.removed_units_to_army, res.units_from_army}) {
            c.army_ref(at, result, a);
        }
        // An opcode event's patrol army belongs to its opcode.
        if (!opcode) c.army_ref(at, tr("the patrol change"), res.patrol_army);

        const std::string_view linked = tr("a condition or result");
        for (const auto& pair : {cond.happened_yes, cond.happened_no, cond.not_happened}) {
            for (std::size_t k = 0; k < 2; ++k) c.event_ref(at, linked, fields::event_at(pair, k));
        }
        // These hold event numbers counted from 1, unlike the opcode settings below, which hold
        // offsets from the event's own id.
        for (const auto ev : {res.relative_event, res.completes_quest, res.chained_event}) {
            c.event_ref(at, linked, ev);
        }
        // The tests for 0 and for the list's end come before the lookup, which would otherwise
        // read outside the list. With 10 events, a value of 10 reads index 9, while 12 stops here
        // because event_ref has already reported it.
        if (res.completes_quest != 0 && res.completes_quest <= s.events.size() &&
            s.events[res.completes_quest - 1u].kind != QUEST) {
            c.error(at, fill(tr("completes event {id}, which is not a quest"),
                             {{"id", res.completes_quest}}));
        }
        // A lantern entry of 0 is never above the number of points, so unused entries pass.
        for (std::size_t k = 0; k < fields::LANTERNS; ++k) {
            const std::uint16_t l = fields::lantern(res, k);
            if (l > s.points.size()) {
                c.error(at, fill(tr("lights point {l}, which does not exist"), {{"l", l}}));
            }
        }

        // Entries count named characters from 1, and 0 passes as no name. With three characters on
        // the map, 3 passes and 4 adds an error, one for each bad entry.
        const auto named = [&](std::string_view what, std::span<const std::uint8_t> list) {
            for (const auto n : list) {
                if (n > s.named_characters.size()) {
                    c.error(at, fill(tr("{what}: named character {n} does not exist"),
                                     {{"what", what}, {"n", n}}));
                }
            }
        };
        named(tr("named squads"), cond.units_named);
        named(tr("units added"), res.units_add_named);
        named(tr("units removed"), res.units_remove_named);

        for (const auto& owners : {cond.buildings_owner, cond.units_owner, cond.artifacts_owner}) {
            for (const auto o : owners) {
                if (o >= 7) c.error(at, fill(tr("owner code {o} is not one of 0-6"), {{"o", o}}));
            }
        }

        const std::string_view event = tr("the event");
        for (const auto u : cond.units) c.unit(at, event, u);
        for (const auto u : res.units_add) c.unit(at, event, u);
        for (const auto u : res.units_remove) {
            // 254 and 255 remove every unit of a kind rather than one unit.
            if (u != 254 && u != 255) c.unit(at, event, u);
        }
        c.unit(at, event, res.new_hero_class);
        // The values 0, 200 and 201 are not looked up; any other picture number must be in the
        // list of units.
        if (res.picture != 0 && res.picture != 200 && res.picture != 201) {
            c.unit(at, tr("the picture"), res.picture);
        }
        for (const auto a : cond.artifacts) c.artefact(at, event, a);
        for (const auto a : res.artifacts_add) c.artefact(at, event, a);
        for (const auto a : res.artifacts_remove) c.artefact(at, event, a);
        for (const auto sp : res.spells_learned) c.spell(at, event, sp);
        c.spell(at, event, res.cast_spell);

        for (const std::string& m : events::flag_problems(e.title)) {
            c.error(at, fill(tr("flag script: {m}"), {{"m", m}}));
        }
        // Texts are trimmed first, so a question made of spaces counts as missing. A message text
        // alone is enough to avoid the warning.
        if (cond.confirm_question != 0 && base::unicode::trim(e.question).empty() &&
            base::unicode::trim(e.message).empty()) {
            c.warning(at, std::string(
                              tr("asks a question but has neither a question nor a message text")));
        }
        if (opcode) opcode_settings(e, id, at);

        // An oversized picture gets the error alone. Otherwise the length must be the product of
        // the two leading 16-bit numbers, times 2 bytes, plus the 4 bytes they take: 100 by 50
        // needs 10004. The length test comes first so that u16_le finds its four bytes, and the
        // size_t operand keeps the product out of int, which large sides would overflow.
        if (e.picture) {
            const std::size_t len = e.picture->size();
            if (len > LARGEST_PICTURE) {
                c.error(at, std::string(tr("the event picture is larger than 65535 bytes")));
            } else if (len <= 3 ||
                       len != std::size_t{u16_le(*e.picture, 0)} * u16_le(*e.picture, 2) * 2 + 4) {
                c.warning(at, std::string(tr("the event picture's size does not match its data")));
            }
        }
        c.string(at, tr("title"), e.title);
        c.string(at, tr("question"), e.question);
        c.string(at, tr("message"), e.message);
    }

    // Tells whether a setting's value refers to something that exists, by the kind its opcode
    // gives it. The id is the event's own number, needed for settings that are offsets.
    bool setting_names_something(events::ParamKind kind, std::int32_t v, std::uint16_t id) const {
        using events::ParamKind;
        switch (kind) {
            case ParamKind::ArmyOrBuilding:
                // The sign chooses the list: 3 needs at least three armies, -3 at least three
                // buildings, and 0 passes.
                return v == 0 || (v > 0 && static_cast<std::size_t>(v) <= s.armies.size()) ||
                       (v < 0 && static_cast<std::size_t>(-v) <= s.buildings.size());
            case ParamKind::Army:
                return v >= 0 && static_cast<std::size_t>(v) <= s.armies.size();
            case ParamKind::EventOffset:
                return names_event(id, v, s.events.size());
            case ParamKind::Field:
                return is_event_field(v);
            case ParamKind::NamedCharacter:
                return v >= 1 && static_cast<std::size_t>(v) <= s.named_characters.size();
            case ParamKind::Unit: {
                // Zero and negative values fail even when no names are given; a positive one then
                // passes unchecked.
                if (v <= 0) return false;
                if (!c.names) return true;
                const auto& units = c.names->units;
                return std::any_of(units.begin(), units.end(), [&](const palette::Choice& u) {
                    return u.id == static_cast<std::uint32_t>(v);
                });
            }
            case ParamKind::Number:
            case ParamKind::Empty:
                return true;
        }
        return true;
    }

    // Checks what an opcode's settings refer to, adding warnings and no errors. The opcode is read
    // from the patrol change of the results.
    void opcode_settings(const ka::kam::Event& e, std::uint16_t id, const Place& at) {
        const auto code = fields::patrol_delta(e.results);
        const auto info = events::opcode_info(code);
        // A code without a description has no parameter kinds to test against, so its second edit
        // is not checked either.
        if (!info) return;
        // The order must match info->params: experience is setting 0, gold 1 and mana 2. The
        // braces do not allow a field wider than 16 bits to be narrowed silently.
        const std::array<std::int16_t, 3> values = {e.results.experience, e.results.gold,
                                                    e.results.mana};
        for (std::size_t k = 0; k < values.size(); ++k) {
            const events::OpcodeParam& p = info->params[k];
            if (p.kind == events::ParamKind::Empty) continue;
            if (setting_names_something(p.kind, values[k], id)) continue;
            c.warning(at,
                      fill(tr("opcode {code} ({name}): {label} = {v} names nothing on this map"),
                           {{"code", code},
                            {"name", tr(info->name)},
                            {"label", tr(p.label)},
                            {"v", values[k]}}));
        }
        const auto edits = rules::events::event_edits(e);
        // The second edit is optional, and index 1 exists only past this test.
        if (edits.size() < 2) return;
        const rules::events::EditRecord& second = edits[1];
        if (!names_event(id, second.target, s.events.size())) {
            // std::to_string writes a minus but no plus, so the sign is added to show an offset:
            // +3, -2, +0.
            const std::string shift =
                (second.target >= 0 ? "+" : "") + std::to_string(second.target);
            c.warning(at, fill(tr("opcode {code}: the second setting's target event ({shift}) "
                                  "does not exist"),
                               {{"code", code}, {"shift", shift}}));
        }
        // Tested apart from the target, so one edit can add two warnings.
        if (!is_event_field(second.field)) {
            c.warning(at,
                      fill(tr("opcode {code}: the second setting's field {field} is not a field"),
                           {{"code", code}, {"field", second.field}}));
        }
    }
};

}  // namespace

// Too many events add one error on the map, and every event is still checked.
void Checker::events() {
    const std::size_t n = scenario.events.size();
    if (n > MAX_EVENTS) {
        error(place::Map{}, fill(tr("{n} events; the original editor holds at most {max}"),
                                 {{"n", n}, {"max", MAX_EVENTS}}));
    }
    EventChecks checks{*this};
    for (std::size_t i = 0; i < n; ++i) {
        // Ids count from 1 and stop at 65535. Without the cap, the cast would turn 65536 into 0.
        const auto id = static_cast<std::uint16_t>(
            std::min<std::size_t>(i + 1, std::numeric_limits<std::uint16_t>::max()));
        checks.check(scenario.events[i], id);
    }
}

}  // namespace editor::validate
