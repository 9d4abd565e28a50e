// The checks of one name, one condition and one action.
#include <algorithm>

#include "pack/aliases/aliases.h"
#include "pack/story_check/check.h"

namespace pack::triggers {

namespace {

// Checks the references and values inside one trigger condition or action against a loaded
// package, and adds an error to the caller's report for each fault. Constructing a Ctx indexes the
// package's variables and dialogs by name. `cond` and `action` then pick the variant's active form
// and pass its names on to `var`, `unit`, `item` or `spell`. These look in the alias table, the
// package's own lists or the manifest's requirements. Faults are reported, not thrown, so one
// action can yield several. `action` also fills the caller's set with the ids of the dialogs it
// finds.
constexpr std::string_view NOT_YET =
    " is not supported yet in Morvek packages (Studio round 2026-12-01)";
constexpr std::string_view NOT_YET_HINT =
    "remove it, or use one that is supported (see `morvek-pack schema`)";

std::string did_you_mean(std::string_view name) {
    return "did you mean `" + std::string(name) + "`?";
}

std::string_view kind_words(VarKind kind) {
    return kind == VarKind::Int ? "a whole number" : "true or false";
}

// Faults about a variable are filed under this key and not under the condition's or action's own
// key: `dread` gives `vars.dread`.
std::string vars_key(std::string_view name) {
    return "vars." + std::string(name);
}

void not_yet(diag::Report& report, std::string_view file, std::uint32_t line, std::string_view key,
             std::string_view what) {
    // NOT_YET begins with a space, so `what` is passed without a trailing one.
    coded_at(report, "T005", file, line, key, std::string(what) + std::string(NOT_YET),
             std::string(NOT_YET_HINT));
}

// The maps compare with std::less<>, so a name can be looked up without first building a
// std::string.
const std::map<std::string, std::uint32_t, std::less<>>& section(refs::Alias::Kind kind) {
    const auto& table = aliases::table();
    switch (kind) {
        case refs::Alias::Kind::Item:
            return table.item;
        case refs::Alias::Kind::Spell:
            return table.spell;
        case refs::Alias::Kind::Unit:
            // Units leave the switch for the final return, which gives the function a result on
            // every path. A new kind without a case of its own would be looked up among the units.
            break;
    }
    return table.unit;
}

// Names the kind in messages. It must agree with `section`, or an error would name one kind after
// searching another's table.
std::string_view kind_name(refs::Alias::Kind kind) {
    switch (kind) {
        case refs::Alias::Kind::Item:
            return "item";
        case refs::Alias::Kind::Spell:
            return "spell";
        case refs::Alias::Kind::Unit:
            break;
    }
    return "unit";
}

// A base-game alias that the table lacks.
void alias(diag::Report& report, std::string_view file, std::uint32_t line, std::string_view key,
           const refs::Alias& a) {
    if (section(a.kind).contains(a.alias)) return;
    coded_at(report, "T004", file, line, key,
             "unknown " + std::string(kind_name(a.kind)) + " `" + refs::to_string(a) + "`",
             suggest_alias(a.kind, a.alias));
}

// Scans the list in order for an exact id. One template serves units and items, as both specs have
// an `id`.
template <class Spec>
bool has_id(const std::vector<load::Located<Spec>>& list, std::string_view id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const load::Located<Spec>& s) { return s.value.id == id; });
}

std::string comma_list(std::span<const std::string_view> words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ", ";
        out += words[i];
    }
    return out;
}

}  // namespace

VarKind kind_of(const VarValue& value) {
    // Whatever is not a bool counts as a whole number, so a third type of value would need a case
    // here.
    return std::holds_alternative<bool>(value.value) ? VarKind::Bool : VarKind::Int;
}

// Tries the hints from the most to the least specific and returns the first that fits.
std::string dialog_hint(std::string_view id, std::span<const std::string_view> ids,
                        const load::Package& package) {
    // An exact match among the refused dialogs goes before a similar name: the reference is
    // spelled right, and the fault to mend lies in the dialog's own file.
    for (const auto& refused : package.refused_dialogs)
        if (refused.value == id)
            return refused.file + ":" + std::to_string(refused.line) + " defines it, but it does " +
                   "not load: mend the error reported there";
    if (const auto found = closest(id, ids)) return did_you_mean(*found);
    if (!ids.empty()) return "the dialogs are: " + comma_list(ids);
    return "the package has no dialogs: write them in dialogs/*.toml";
}

std::string suggest_alias(refs::Alias::Kind kind, std::string_view alias) {
    const auto near = aliases::suggest(kind, alias);
    if (near.empty()) return "no alias is close; the table is data/pack/ka-aliases.toml";
    std::string out = "closest: ";
    // The separator goes before every alias but the first: `a` and `b` give "closest: a, b".
    for (std::size_t i = 0; i < near.size(); ++i) out += (i ? ", " : "") + near[i];
    return out;
}

void coded_at(diag::Report& report, std::string_view code, std::string_view file,
              std::uint32_t line, std::string_view key, std::string message, std::string hint) {
    report.push_at(diag::Severity::Error, code, file, line, key, std::move(message),
                   std::move(hint));
}

// Later entries replace earlier ones of the same name. The dialog index keeps addresses inside the
// caller's package, so that package must outlive this object and its dialogs must not be moved.
Ctx::Ctx(const load::Package& package) : package(package) {
    for (const auto& v : package.vars)
        variables.insert_or_assign(v.value.name, kind_of(v.value.initial));
    for (const auto& d : package.dialogs) dialogs.insert_or_assign(d.value.id, &d.value);
}

// Gives the declared kind. An empty result means V001 has already been reported, so callers add
// nothing more.
std::optional<VarKind> Ctx::var(diag::Report& report, std::string_view file, std::uint32_t line,
                                std::string_view name) const {
    if (const auto it = variables.find(std::string(name)); it != variables.end()) return it->second;
    const auto near = closest_key(name, variables);
    coded_at(report, "V001", file, line, vars_key(name),
             "variable `" + std::string(name) + "` is not declared",
             near ? did_you_mean(*near)
                  : "declare it under [vars] in a triggers/*.toml file, e.g. `dread = 0`");
    return std::nullopt;
}

void Ctx::unit(diag::Report& report, std::string_view file, std::uint32_t line,
               std::string_view key, const refs::Ref& ref) const {
    if (const auto* a = std::get_if<refs::Alias>(&ref)) {
        alias(report, file, line, key, *a);
    } else if (const auto* own = std::get_if<refs::Own>(&ref)) {
        if (!has_id(package.units, own->id))
            coded_at(report, "T004", file, line, key, "no unit `" + own->id + "` in the package",
                     "define it in units/*.toml, or use a ka: unit");
    } else {
        // The last form is taken by std::get, which would throw if Ref gained a fourth. For
        // another package's unit, only the package id is checked, not the unit.
        foreign(report, file, line, std::get<refs::Foreign>(ref).package);
    }
}

void Ctx::item(diag::Report& report, std::string_view file, std::uint32_t line,
               std::string_view key, const refs::Ref& ref) const {
    if (const auto* a = std::get_if<refs::Alias>(&ref)) {
        alias(report, file, line, key, *a);
    } else if (const auto* own = std::get_if<refs::Own>(&ref)) {
        if (!has_id(package.items, own->id))
            coded_at(report, "T004", file, line, key, "no item `" + own->id + "` in the package",
                     "define it in items/*.toml, or use a ka: item");
    } else {
        foreign(report, file, line, std::get<refs::Foreign>(ref).package);
    }
}

void Ctx::spell(diag::Report& report, std::string_view file, std::uint32_t line,
                std::string_view key, const refs::Ref& ref) const {
    if (const auto* a = std::get_if<refs::Alias>(&ref)) alias(report, file, line, key, *a);
}

// Passes if the manifest requires the package. With no manifest there is nothing to match, so the
// reference is reported.
void Ctx::foreign(diag::Report& report, std::string_view file, std::uint32_t line,
                  std::string_view package_id) const {
    if (package.manifest) {
        for (const std::string& entry : package.manifest->requires_) {
            // Cuts the version off: `isles@^1.2` gives `isles`. Without an `@`, find returns npos
            // and substr keeps the whole entry.
            const std::string_view id = std::string_view(entry).substr(0, entry.find('@'));
            if (id == package_id) return;
        }
    }
    report.push(diag::Severity::Error, file, line,
                "package `" + std::string(package_id) + "` is not in requires",
                "add \"" + std::string(package_id) + "@^1.0\" to requires in package.toml");
}

void Ctx::cond(diag::Report& report, std::string_view file, std::uint32_t line,
               std::string_view key, const Cond& c) const {
    if (const auto* v = std::get_if<cond::Var>(&c)) {
        const auto kind = var(report, file, line, v->name);
        // An undeclared variable has no kind to compare with, and a second error would only repeat
        // the first.
        if (!kind) return;
        const VarKind value = kind_of(v->value);
        const std::string name = "`" + v->name + "` is ";
        // Two whole numbers match neither branch, so every comparison between them passes.
        if (*kind == VarKind::Bool && value == VarKind::Bool) {
            if (v->compare != Compare::Eq && v->compare != Compare::Ne)
                coded_at(report, "V002", file, line, vars_key(v->name),
                         name + "true or false: only == and != compare it", "use == or !=");
        } else if (*kind != value) {
            // Reached only when the kinds differ. With `dread` declared as 0 and compared with
            // true, the text is "`dread` is a whole number, not true or false".
            coded_at(
                report, "V002", file, line, vars_key(v->name),
                name + std::string(kind_words(*kind)) + ", not " + std::string(kind_words(value)),
                "compare with a value of the variable's type");
        }
    } else if (const auto* named = std::get_if<cond::HasNamedUnit>(&c)) {
        unit(report, file, line, key, named->unit);
    } else if (const auto* has = std::get_if<cond::HasItem>(&c)) {
        item(report, file, line, key, has->item);
    } else if (const auto* spell_cond = std::get_if<cond::HasSpell>(&c)) {
        spell(report, file, line, key, spell_cond->spell);
    }
}

// `opened` is added to, not cleared, so one set can gather the dialogs of many actions.
void Ctx::action(diag::Report& report, std::string_view file, std::uint32_t line,
                 std::string_view key, const Action& a, std::set<std::string>& opened) const {
    const auto not_added = [&](const std::string& name) {
        coded_at(report, "V002", file, line, vars_key(name),
                 "`" + name + "` is true or false: it cannot be added to or randomised",
                 "use set = … with true or false");
    };
    const auto open = [&](const std::string& id) {
        if (dialogs.contains(id)) {
            // Only ids that exist are recorded; a missing dialog is reported below instead.
            opened.insert(id);
            return;
        }
        std::vector<std::string_view> ids;
        // The views point at the index's own keys, so they stay valid while the hint is built.
        for (const auto& [name, d] : dialogs) ids.push_back(name);
        coded_at(report, "T004", file, line, key, "no dialog `" + id + "`",
                 dialog_hint(id, ids, package));
    };
    if (const auto* set = std::get_if<action::Set>(&a)) {
        const auto kind = var(report, file, line, set->var);
        if (kind && *kind != kind_of(set->value))
            coded_at(report, "V002", file, line, vars_key(set->var),
                     "`" + set->var + "` is " + std::string(kind_words(*kind)) + ", not " +
                         std::string(kind_words(kind_of(set->value))),
                     "set it to a value of its type");
    } else if (const auto* add = std::get_if<action::Add>(&a)) {
        // An empty optional never equals Bool, so an undeclared variable gets V001 alone and not
        // this error too.
        if (var(report, file, line, add->var) == VarKind::Bool) not_added(add->var);
    } else if (const auto* rnd = std::get_if<action::RandomVar>(&a)) {
        if (var(report, file, line, rnd->var) == VarKind::Bool) not_added(rnd->var);
    } else if (const auto* dialog = std::get_if<action::OpenDialog>(&a)) {
        open(dialog->id);
    } else if (const auto* ending = std::get_if<action::Ending>(&a)) {
        open(ending->dialog);
    } else if (const auto* give = std::get_if<action::GiveItem>(&a)) {
        item(report, file, line, key, give->item);
    } else if (const auto* give_unit = std::get_if<action::GiveUnit>(&a)) {
        unit(report, file, line, key, give_unit->unit);
    } else if (const auto* spawn = std::get_if<action::SpawnArmy>(&a)) {
        // Each troop is checked by itself, so several bad ones give several errors at the same
        // line and key.
        for (const auto& troop : spawn->troops) unit(report, file, line, key, troop);
    } else if (const auto* add_units = std::get_if<action::AddUnits>(&a)) {
        for (const auto& troop : add_units->troops) unit(report, file, line, key, troop);
    } else if (const auto* cast = std::get_if<action::CastOnArmy>(&a)) {
        spell(report, file, line, key, cast->spell);
    } else if (const auto* forget = std::get_if<action::RemoveSpellFromBook>(&a)) {
        spell(report, file, line, key, forget->spell);
    } else if (const auto* battle = std::get_if<action::StartBattle>(&a)) {
        if (battle->rules != "ka")
            not_yet(report, file, line, key, "start_battle with rules = \"" + battle->rules + "\"");
    } else if (const auto* hero = std::get_if<action::HeroFigure>(&a)) {
        // A figure given as a unit reference is checked like any unit; any other form is reported
        // as T005.
        if (const auto* ref = std::get_if<refs::Ref>(&hero->figure))
            unit(report, file, line, key, *ref);
        else
            not_yet(report, file, line, key, "hero_figure");
    } else if (const auto* army = std::get_if<action::ArmyFigure>(&a)) {
        if (const auto* ref = std::get_if<refs::Ref>(&army->figure))
            unit(report, file, line, key, *ref);
        else
            not_yet(report, file, line, key, "army_figure");
    } else if (std::holds_alternative<action::VictoryTo>(a)) {
        // The presence of this action is enough for the error; its fields are not read.
        not_yet(report, file, line, key, "victory_to");
    } else if (std::holds_alternative<action::Travel>(a)) {
        not_yet(report, file, line, key, "travel");
    }
}

}  // namespace pack::triggers
