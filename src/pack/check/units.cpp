// The unit and item checks: ids, bases, cycles of unit bases and the id
// ranges a map can hold.
#include <variant>

#include "pack/aliases/aliases.h"
#include "pack/check/check.h"
#include "pack/load/manifest.h"

namespace pack::check {

namespace {

using diag::Severity;

// Compares plain ASCII ranges, so capitals, hyphens and the bytes of non-ASCII letters are
// refused: `dawn_knight` passes, `Dawn-Knight` does not. An empty id is not valid either.
bool is_content_id(std::string_view id) {
    if (id.empty()) return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Fills `table` with id to position in `list`. An invalid id is reported and never enters the
// table, so check_cycles does not follow it.
template <class Spec>
void ids_of(const std::vector<load::Located<Spec>>& list, std::string_view kind,
            std::map<std::string, std::size_t, std::less<>>& table, diag::Report& report) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& spec = list[i];
        const std::string& id = spec.value.id;
        if (!is_content_id(id)) {
            report.push(Severity::Error, spec.file, spec.line,
                        std::string(kind) + " id \"" + id + "\" is not valid",
                        std::string("use lowercase letters, digits and _, e.g. dawn_knight"));
            continue;
        }
        // emplace leaves an existing entry alone, so the first definition keeps the id. With three
        // equal ids the second and the third are both reported, each pointing to the first.
        const auto [it, fresh] = table.emplace(id, i);
        if (!fresh) {
            const auto& first = list[it->second];
            report.push(Severity::Error, spec.file, spec.line,
                        "duplicate " + std::string(kind) + " id `" + id + "`",
                        "already defined at " + first.file + ":" + std::to_string(first.line));
        }
    }
}

// Any kind but Unit and Item is given the spell section. The result refers into the alias table
// and is not a copy.
const std::map<std::string, std::uint32_t, std::less<>>& section(refs::Alias::Kind kind) {
    const aliases::Table& t = aliases::table();
    return kind == refs::Alias::Kind::Unit   ? t.unit
           : kind == refs::Alias::Kind::Item ? t.item
                                             : t.spell;
}

}  // namespace

// Units and items get separate tables, so a unit and an item may share an id without being
// duplicates.
Ids check_ids(const load::Package& package, diag::Report& report) {
    Ids out;
    ids_of(package.units, "unit", out.units, report);
    ids_of(package.items, "item", out.items, report);
    return out;
}

std::string suggestions_hint(refs::Alias::Kind kind, std::string_view alias) {
    const auto near = aliases::suggest(kind, alias);
    if (near.empty())
        return "no alias is close; the table is data/pack/ka-aliases.toml (Latin names of the "
               "English titles)";
    std::string out = "closest: ";
    // The separator goes before each entry but the first, so two names read `closest: a, b`.
    for (std::size_t i = 0; i < near.size(); ++i) out += (i ? ", " : "") + near[i];
    return out;
}

// Handles the forms of a reference in turn: alias, own id, other package. The context supplies the
// kind, the words and the known ids, so the messages fit whichever kind is being checked. One call
// reports one error at most.
void check_base(const BaseContext& c, std::string_view file, std::uint32_t line,
                const refs::Ref& base, diag::Report& report) {
    const std::string written = refs::to_string(base);
    const std::string word(c.word);
    const auto error = [&](std::string message, std::string hint) {
        report.push(Severity::Error, file, line, std::move(message), std::move(hint));
    };
    if (const auto* a = std::get_if<refs::Alias>(&base)) {
        if (a->kind == c.kind) {
            if (!section(c.kind).contains(a->alias))
                error("unknown base `" + written + "`: no " + word + " has the alias `" + a->alias +
                          "`",
                      suggestions_hint(c.kind, a->alias));
            return;
        }
        std::string hint;
        // The alias exists under the wanted kind, so only the kind was written wrongly and the
        // hint can give the exact reference. Otherwise the hint lists near names.
        if (section(c.kind).contains(a->alias))
            hint =
                "did you mean `" + refs::to_string(refs::Ref(refs::Alias{c.kind, a->alias})) + "`?";
        else
            hint = suggestions_hint(c.kind, a->alias);
        const std::string one = std::string(c.article) + " " + word;
        error(one + " can only be based on " + one + ", not on `" + written + "`", hint);
        return;
    }
    if (const auto* own = std::get_if<refs::Own>(&base)) {
        if (!c.ids.contains(own->id))
            error("base `" + own->id + "`: no " + word + " with this id in the package",
                  "define it in " + word + "s/*.toml, or base on a ka: alias");
        return;
    }
    // The alias and own branches both return, so what is left must be a Foreign; std::get would
    // throw on anything else.
    const auto& foreign = std::get<refs::Foreign>(base);
    // Without a manifest neither this package's id nor its requirements are known, so there is
    // nothing to compare with.
    if (!c.manifest) return;
    if (foreign.package == c.manifest->id) {
        error("base `" + written + "` names this package", "write it as `" + foreign.name + "`");
        return;
    }
    // Only the package id of a requirement is compared here. An entry that does not parse is
    // passed over and cannot satisfy the base.
    for (const std::string& entry : c.manifest->requires_)
        if (auto r = manifest::parse_requirement(entry); r && r->first == foreign.package) return;
    error("base `" + written + "`: package `" + foreign.package + "` is not in requires",
          "add \"" + foreign.package + "@^1.0\" to requires in package.toml");
}

// A unit has one base, so the own-id bases form plain chains and following `next` is enough to
// find a cycle. The views in the maps point into `ids` and `package`.
void check_cycles(const load::Package& package, const Ids& ids, diag::Report& report) {
    std::map<std::string_view, std::string_view> edge;
    for (const auto& [id, index] : ids.units)
        if (const auto* own = std::get_if<refs::Own>(&package.units[index].value.base))
            edge.emplace(id, own->id);
    std::set<std::string_view> finished;
    for (const auto& [start, next] : edge) {
        if (finished.contains(start)) continue;
        std::vector<std::string_view> path;
        std::string_view at = start;
        for (;;) {
            // Reaching a unit that an earlier walk covered ends this one. That keeps a cycle from
            // being reported again from its other members or from units that lead into it.
            if (finished.contains(at)) break;
            const auto again = std::find(path.begin(), path.end(), at);
            // Only the part from the first visit on is the cycle. With a on b, b on c and c on b,
            // the walk from a gives `b -> c -> b` and leaves a out.
            if (again != path.end()) {
                std::string message = "base cycle: ";
                for (auto it = again; it != path.end(); ++it) message += std::string(*it) + " -> ";
                message += std::string(at);
                // A unit reached twice has an edge, and edges are made from ids.units, so this
                // find has a result.
                const auto& unit = package.units[ids.units.find(at)->second];
                report.push(Severity::Error, unit.file, unit.line, std::move(message),
                            std::string("a unit cannot be based on itself, directly or through "
                                        "others"));
                break;
            }
            path.push_back(at);
            const auto e = edge.find(at);
            // No edge means the base is an alias, is in another package or names an id that is not
            // defined; the chain ends with no report from here.
            if (e == edge.end()) break;
            at = e->second;
        }
        finished.insert(path.begin(), path.end());
    }
}

void check_ranges(const load::Package& package, diag::Report& report) {
    // The error is placed at index 55, the first unit over the limit. The 55 units before it fill
    // 200 to 254, as 200 + 54 = 254.
    if (package.units.size() > 55) {
        const auto& u = package.units[55];
        report.push(
            Severity::Error, u.file, u.line,
            "the package has " + std::to_string(package.units.size()) + " units: 55 at most",
            std::string("a troop slot holds a unit id in one byte, so a package's units "
                        "are ids 200 to 254"));
    }
    // Items have one number more than units: 56 of them fill 200 to 255.
    if (package.items.size() > 56) {
        const auto& i = package.items[56];
        report.push(
            Severity::Error, i.file, i.line,
            "the package has " + std::to_string(package.items.size()) + " items: 56 at most",
            std::string("an event and a hero hold an item id in one byte, so a package's "
                        "items are ids 200 to 255"));
    }
}

}  // namespace pack::check
