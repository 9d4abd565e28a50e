/*
 * Turns a loaded package and one of its maps into unit and item rows, a scenario and the name
 * tables that go with it. Units and items are numbered by position first, since the rows, the
 * scenario and the names all use those numbers. A row is built by following its bases down to a
 * row of the install and laying the package's fields over it on the way back. compile_drawn tests
 * the building footprints and then hands over to compile_map, which gathers all row errors before
 * it looks at the map. The functions at the end put map objects in order, keep the map's source
 * text and read objects from a fragment.
 */
#include "pack/compile/compile.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "base/utf8.h"
#include "ka/install.h"
#include "pack/aliases/aliases.h"
#include "pack/aliases/refs.h"
#include "pack/map/kinds.h"

namespace pack::compile {

namespace {

template <class T>
Failing<T> failure(std::string text) {
    return base::err(std::move(text));
}

std::string ticked(std::string_view s) {
    return "`" + std::string(s) + "`";
}

// The number is 200 plus the position in the list. try_emplace keeps the first of two equal ids,
// and the second still uses up its position: a, a, b gives a 200 and b 202.
template <class Spec>
Numbers numbers_of(const std::vector<load::Located<Spec>>& list) {
    Numbers out;
    for (std::size_t p = 0; p < list.size(); ++p)
        out.try_emplace(list[p].value.id, static_cast<std::uint32_t>(200 + p));
    return out;
}

// Returns the first match, the same one numbers_of gives the number to, or null. The pointer is
// into the package's list.
template <class Spec>
const Spec* find_spec(const std::vector<load::Located<Spec>>& list, std::string_view id) {
    for (const auto& e : list)
        if (e.value.id == id) return &e.value;
    return nullptr;
}

// An absent value leaves the inherited one; a written 0 is a value and replaces it.
void replace(std::int32_t& field, const std::optional<std::int32_t>& value) {
    if (value) field = *value;
}

// The footprint test of the studio's compile: a building's size, or its
// type's default, within 1..9 on both sides.
Outcome<void> footprints_fit(const map::MapFile& map) {
    for (const auto& entry : map.building) {
        const map::BuildingSpec& b = entry.value;
        std::pair<std::uint32_t, std::uint32_t> size;
        if (b.size)
            size = {b.size->x, b.size->y};
        else if (auto d = default_footprint(b.type))
            size = *d;
        else
            continue;
        // Both ends count: 9×9 fits, while 0×3 and 10×2 are refused.
        const auto fits = [](std::uint32_t side) { return side >= 1 && side <= 9; };
        if (!fits(size.first) || !fits(size.second))
            return base::err(one_error("building " + ticked(b.id) + ": its footprint " +
                                       std::to_string(size.first) + "\u00d7" +
                                       std::to_string(size.second) + " cannot be laid out"));
    }
    return {};
}

}  // namespace

// Tries the wanted language first, then takes the text from the first table that has the key. A
// missing translation therefore shows in another language, and the call fails only when no table
// has the key.
Failing<std::string> Texts::get(std::string_view key) const {
    const auto& texts = package_->texts;
    if (auto lang = texts.find(lang_); lang != texts.end())
        if (auto t = lang->second.find(std::string(key)); t != lang->second.end()) return t->second;
    for (const auto& [code, table] : texts)
        if (auto t = table.find(std::string(key)); t != table.end()) return t->second;
    return failure<std::string>("text key " + ticked(key) + " has no text");
}

Numbers unit_ids(const load::Package& package) {
    return numbers_of(package.units);
}

Numbers item_ids(const load::Package& package) {
    return numbers_of(package.items);
}

// Gives the number a troop reference stands for: an alias takes it from the alias table, an own id
// from `units`, which must come from unit_ids of the same package. An alias of an item or a spell
// and a unit of another package are errors.
Failing<std::uint32_t> unit_of(std::string_view reference, const Numbers& units) {
    auto ref = refs::parse(reference);
    if (!ref) return failure<std::uint32_t>(std::move(ref.error()));
    if (const auto* a = std::get_if<refs::Alias>(&*ref)) {
        if (a->kind != refs::Alias::Kind::Unit)
            return failure<std::uint32_t>(ticked(reference) + " is not a unit: a " +
                                          (a->kind == refs::Alias::Kind::Item ? "item" : "spell") +
                                          " cannot be a troop");
        const auto& table = aliases::table().unit;
        if (auto it = table.find(a->alias); it != table.end()) return it->second;
        return failure<std::uint32_t>("unknown unit `ka:" + a->alias + "`");
    }
    if (const auto* own = std::get_if<refs::Own>(&*ref)) {
        if (auto it = units.find(own->id); it != units.end()) return it->second;
        return failure<std::uint32_t>("no unit " + ticked(own->id) + " in the package");
    }
    return failure<std::uint32_t>(
        "units of other packages are not loaded yet (slice 1): use a ka: unit or a unit of this "
        "package");
}

// Builds the row of one unit by recursion over its base. If a is based on b and b on a `ka:` unit,
// the call for a calls b, which copies the install's row and sets its own fields; a then sets its
// fields on that result. What a leaves out thus comes from b, and what both leave out from the
// install.
Failing<UnitRow> unit_def(const load::Package& package, const Numbers& units,
                          const KaTables& tables, const Texts& texts, std::string_view id,
                          std::uint32_t depth) {
    // A chain through 55 different units has depths 0 to 54, so within that limit depth 56 is
    // reached only when a unit comes round again. This ends the recursion even if check_cycles was
    // not run.
    if (depth >= 56) return failure<UnitRow>("base cycle through " + ticked(id));
    const content::UnitSpec* spec = find_spec(package.units, id);
    if (!spec) return failure<UnitRow>("no unit " + ticked(id));
    UnitRow out;
    if (const auto* a = std::get_if<refs::Alias>(&spec->base);
        a && a->kind == refs::Alias::Kind::Unit) {
        const auto& table = aliases::table().unit;
        const auto alias = table.find(a->alias);
        if (alias == table.end()) return failure<UnitRow>("unknown base `ka:" + a->alias + "`");
        // The alias gives a number, not a position, so the row is sought by global_index. An alias
        // can be known while the install's table has no such row, which is why that has its own
        // message.
        const auto row = std::find_if(tables.units.begin(), tables.units.end(), [&](const auto& u) {
            return u.global_index == alias->second;
        });
        if (row == tables.units.end())
            return failure<UnitRow>("the install has no unit " + std::to_string(alias->second) +
                                    " (`ka:" + a->alias + "`)");
        out.row = *row;
        // Kept apart because global_index is overwritten below. Units based on this one inherit
        // it, and compile_map uses it to ask for the picture frame.
        out.root = alias->second;
    } else if (const auto* own = std::get_if<refs::Own>(&spec->base)) {
        auto base = unit_def(package, units, tables, texts, own->id, depth + 1);
        if (!base) return base;
        // Takes over the base's finished row together with its root.
        out = std::move(*base);
    } else {
        return failure<UnitRow>("base " + ticked(refs::to_string(spec->base)) + " is not a unit");
    }
    const auto number = units.find(id);
    if (number == units.end()) return failure<UnitRow>("no id for " + ticked(id));
    // Has to follow the copying of the base, which brought the base's number with it.
    out.row.global_index = number->second;
    // The name is always the unit's own, while a description left out stays that of the base.
    auto name = texts.get(spec->name);
    if (!name) return failure<UnitRow>(std::move(name.error()));
    out.row.name = std::move(*name);
    if (spec->description) {
        auto d = texts.get(*spec->description);
        if (!d) return failure<UnitRow>(std::move(d.error()));
        out.row.descript = std::move(*d);
    }
    ka::data::UnitDef& r = out.row;
    // The written values replace the inherited ones and are not added: a cost of 50 on a base that
    // costs 40 gives 50.
    replace(r.cost, spec->cost);
    replace(r.hits, spec->hits);
    replace(r.attack_blow, spec->attack_blow);
    replace(r.attack_shot, spec->attack_shot);
    replace(r.magic_power, spec->magic_power);
    replace(r.defence_blow, spec->defence_blow);
    replace(r.defence_shot, spec->defence_shot);
    replace(r.protect_life, spec->protect_life);
    replace(r.protect_death, spec->protect_death);
    replace(r.protect_elemental, spec->protect_elemental);
    replace(r.initiative, spec->initiative);
    replace(r.manevres, spec->manevres);
    replace(r.regen, spec->regen);
    replace(r.vampirizm, spec->vampirism);
    if (spec->evasion) r.evasion = *spec->evasion;
    return out;
}

// Follows the same path as unit_def for items. Apart from its number and texts, an item can change
// only the cost here; all else comes from the base.
Failing<ka::data::ArtefactDef> item_def(const load::Package& package, const Numbers& items,
                                        const KaTables& tables, const Texts& texts,
                                        std::string_view id, std::uint32_t depth) {
    using Row = ka::data::ArtefactDef;
    // One more than for units, as the package may hold 56 items: a chain of them has depths 0 to
    // 55.
    if (depth >= 57) return failure<Row>("base cycle through " + ticked(id));
    const content::ItemSpec* spec = find_spec(package.items, id);
    if (!spec) return failure<Row>("no item " + ticked(id));
    Row out;
    if (const auto* a = std::get_if<refs::Alias>(&spec->base);
        a && a->kind == refs::Alias::Kind::Item) {
        const auto& table = aliases::table().item;
        const auto alias = table.find(a->alias);
        if (alias == table.end()) return failure<Row>("unknown base `ka:item/" + a->alias + "`");
        const auto row = std::find_if(tables.items.begin(), tables.items.end(), [&](const auto& i) {
            return i.global_index == alias->second;
        });
        if (row == tables.items.end())
            return failure<Row>("the install has no item " + std::to_string(alias->second) +
                                " (`ka:item/" + a->alias + "`)");
        out = *row;
    } else if (const auto* own = std::get_if<refs::Own>(&spec->base)) {
        auto base = item_def(package, items, tables, texts, own->id, depth + 1);
        if (!base) return base;
        out = std::move(*base);
    } else {
        return failure<Row>("base " + ticked(refs::to_string(spec->base)) + " is not an item");
    }
    const auto number = items.find(id);
    if (number == items.end()) return failure<Row>("no id for " + ticked(id));
    out.global_index = number->second;
    auto name = texts.get(spec->name);
    if (!name) return failure<Row>(std::move(name.error()));
    out.name = std::move(*name);
    if (spec->description) {
        auto d = texts.get(*spec->description);
        if (!d) return failure<Row>(std::move(d.error()));
        out.descript = std::move(*d);
    }
    if (spec->cost) out.cost = *spec->cost;
    return out;
}

namespace {
// T is named by the caller because the empty result has to be of the same type. An unknown name is
// no error here, just an empty optional.
template <class T, class Map>
std::optional<T> lookup(const Map& map, std::string_view name) {
    if (auto it = map.find(name); it != map.end()) return it->second;
    return std::nullopt;
}
}  // namespace

std::optional<std::uint32_t> MapNames::unit(std::string_view name) const {
    return lookup<std::uint32_t>(units, name);
}
std::optional<std::uint32_t> MapNames::item(std::string_view name) const {
    return lookup<std::uint32_t>(items, name);
}
std::optional<std::uint8_t> MapNames::army(std::string_view name) const {
    return lookup<std::uint8_t>(armies, name);
}
std::optional<std::uint16_t> MapNames::building(std::string_view name) const {
    return lookup<std::uint16_t>(buildings, name);
}

namespace {

// The first eight bytes of a key, big-endian and zero-padded: ordered as
// the keys are, but for keys that agree in them.
std::uint64_t head_of(std::string_view key) {
    std::uint64_t head = 0;
    const std::size_t n = std::min<std::size_t>(key.size(), 8);
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended, which would
    // overwrite the bytes already in the head and break the order.
    for (std::size_t i = 0; i < n; ++i) head = head << 8 | static_cast<unsigned char>(key[i]);
    // Moves a short key to the top of the word: "ab" becomes 0x6162000000000000. The empty key is
    // taken out first, because it would need a shift by 64, which is undefined.
    return n == 0 ? 0 : head << (8 * (8 - n));
}

// A name table from (key, value) entries in file order, the later of two
// equal keys winning. The entries are sorted on their heads first, so the
// tree is built in key order, one comparison per insert.
template <class T>
std::map<std::string, T, std::less<>> later_wins(
    const std::vector<std::pair<std::string_view, T>>& entries) {
    struct Entry {
        std::uint64_t head;
        // The position in `entries`, so the sort moves small records and not the pairs themselves.
        std::uint32_t at;
    };
    std::vector<Entry> sorted(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        sorted[i] = {head_of(entries[i].first), static_cast<std::uint32_t>(i)};
    std::sort(sorted.begin(), sorted.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        // Equal heads do not mean equal keys: `dawn_knight` and `dawn_knave` share their first
        // eight bytes, so here the whole keys decide.
        if (const int c = entries[a.at].first.compare(entries[b.at].first); c != 0) return c < 0;
        // Puts equal keys in file order, which the loop below needs to find the latest one.
        return a.at < b.at;
    });
    std::map<std::string, T, std::less<>> out;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        const auto& [key, value] = entries[sorted[k].at];
        // An entry followed by an equal key is dropped, so the last of each run remains: a=1, b=2,
        // a=3 sorts to a=1, a=3, b=2 and yields a=3, b=2. The heads are compared first to save
        // most of the string comparisons.
        if (k + 1 < sorted.size() && sorted[k + 1].head == sorted[k].head &&
            entries[sorted[k + 1].at].first == key)
            continue;
        // The keys arrive in rising order, so the end is the right hint each time.
        out.emplace_hint(out.end(), key, value);
    }
    return out;
}

// The numbers' table as owned keys; `numbers` is in key order already.
std::map<std::string, std::uint32_t, std::less<>> owned(const Numbers& numbers) {
    std::map<std::string, std::uint32_t, std::less<>> out;
    for (const auto& [id, n] : numbers) out.emplace_hint(out.end(), id, n);
    return out;
}

}  // namespace

// Compiles in two stages. All units and items are built first and their errors returned together;
// after that the map is sought and converted, and the first failure ends the call.
Outcome<Compiled> compile_map(const load::Package& package, const KaTables& tables,
                              std::string_view lang, std::string_view map_id) {
    Compiled out;
    const Numbers units = unit_ids(package);
    const Numbers items = item_ids(package);
    const Texts texts(package, std::string(lang));
    diag::Report errors;
    for (const auto& entry : package.units) {
        auto row = unit_def(package, units, tables, texts, entry.value.id, 0);
        if (!row) {
            errors.push(diag::Severity::Error, entry.file, entry.line, std::move(row.error()));
            continue;
        }
        // Both the function and the frame may be absent, and the unit then has no picture entry.
        // This must stay above the push_back, which moves the row away.
        if (tables.picture_frame)
            if (auto frame = tables.picture_frame(row->root))
                out.unit_pictures.emplace_back(row->row.global_index, *frame);
        out.units.push_back(std::move(row->row));
    }
    for (const auto& entry : package.items) {
        auto row = item_def(package, items, tables, texts, entry.value.id, 0);
        if (!row) {
            errors.push(diag::Severity::Error, entry.file, entry.line, std::move(row.error()));
            continue;
        }
        out.items.push_back(std::move(*row));
    }
    // Past this point there is one row for each unit and item of the package, in list order.
    if (!errors.items.empty()) return base::err(std::move(errors));

    const auto found = package.maps.find(std::string(map_id));
    if (found == package.maps.end()) {
        std::string list;
        for (const auto& [id, entry] : package.maps) list += (list.empty() ? "" : ", ") + id;
        return base::err(one_error("no map " + ticked(map_id) + " in the package: its maps are " +
                                   (list.empty() ? std::string("none") : list)));
    }
    const map::MapEntry& entry = found->second;
    // The map is listed but has no parsed content, which is told apart from a map that is not
    // there.
    if (!entry.file)
        return base::err(one_error("maps/" + std::string(map_id) + "/map.toml does not parse"));
    const map::MapFile& map = *entry.file;

    auto converted = scenario_of(package, units, texts, entry.path, map_id, map);
    if (!converted) return base::err(std::move(converted.error()));
    out.scenario = std::move(converted->scenario);
    out.object_order.order = std::move(converted->positions);
    // An imported package keeps its objects in file order; any other, also one without a manifest,
    // is marked as sorted.
    out.object_order.sorted = !(package.manifest && package.manifest->imported_from);

    out.names.units = owned(units);
    out.names.items = owned(items);
    // The keys are views into the map's specs; later_wins copies them into strings, so the result
    // does not depend on the package.
    std::vector<std::pair<std::string_view, std::uint8_t>> armies, battles;
    armies.reserve(map.army.size());
    for (std::size_t i = 0; i < map.army.size(); ++i) {
        const map::ArmySpec& a = map.army[i].value;
        // Armies, and buildings below, are numbered from 1 in file order: the first is 1, not 0.
        const auto number = static_cast<std::uint8_t>(i + 1);
        armies.emplace_back(a.id, number);
        // A battle name leads to the number of the army that carries it.
        if (a.battle) battles.emplace_back(*a.battle, number);
    }
    std::vector<std::pair<std::string_view, std::uint16_t>> buildings;
    buildings.reserve(map.building.size());
    for (std::size_t i = 0; i < map.building.size(); ++i)
        buildings.emplace_back(map.building[i].value.id, static_cast<std::uint16_t>(i + 1));
    out.names.armies = later_wins(armies);
    out.names.battles = later_wins(battles);
    out.names.buildings = later_wins(buildings);
    return out;
}

// Compiles against the tables of an install, after a test that every building can be laid out. A
// map that is missing or did not parse skips that test, and compile_map then reports it.
Outcome<Compiled> compile_drawn(const load::Package& package, const ka::install::KaInstall& install,
                                std::string_view lang, std::string_view map_id) {
    // The lambda holds the install by reference, so the tables must not be used after it is gone;
    // here they serve this one call.
    const KaTables tables{install.units, install.artefacts,
                          [&install](std::uint32_t id) { return install.unit_picture_frame(id); }};
    if (auto found = package.maps.find(std::string(map_id));
        found != package.maps.end() && found->second.file)
        if (auto fit = footprints_fit(*found->second.file); !fit)
            return base::err(std::move(fit.error()));
    return compile_map(package, tables, lang, map_id);
}

std::optional<std::uint8_t> building_code(std::string_view type) {
    if (const map::BuildingKind* kind = map::building_kind(type)) return kind->code;
    return std::nullopt;
}

// The pair is width, then height, matching the x and y of a written size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> default_footprint(std::string_view type) {
    if (const map::BuildingKind* kind = map::building_kind(type))
        return std::pair{kind->width, kind->height};
    return std::nullopt;
}

// Returns the objects in their new order and, in `positions`, the new place of each old index.
// Objects at (x, y) = (5, 2) and (1, 1) change places, so positions is 1, 0. Objects on the same
// square keep their order.
OrderedObjects order_objects(std::vector<ka::kam::Object> objects, bool sort) {
    const std::size_t n = objects.size();
    OrderedObjects out;
    out.positions.resize(n);
    // Without sorting, or with fewer than two objects, each object keeps its index; positions is
    // still filled so that callers can use it either way.
    if (!sort || n < 2) {
        for (std::size_t i = 0; i < n; ++i) out.positions[i] = static_cast<std::uint32_t>(i);
        out.objects = std::move(objects);
        return out;
    }
    // A stable radix sort on the key (y, x) a byte at a time, x low first,
    // over entries key << 32 | index. The low bytes of x and y are counted
    // on the way in; a byte that is the same in every key is passed over.
    std::vector<std::uint64_t> entries(n), spare(n);
    std::array<std::array<std::uint32_t, 256>, 4> count{};
    std::uint32_t all = ~0u, any = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // y takes the high 16 bits, so rows are compared before columns: x 5, y 2 gives
        // 0x00020005.
        const std::uint32_t key = std::uint32_t{objects[i].y} << 16 | objects[i].x;
        entries[i] = std::uint64_t{key} << 32 | i;
        ++count[0][key & 0xff];
        ++count[2][key >> 16 & 0xff];
        // `all` keeps the bits set in every key and `any` those set in at least one, so their xor
        // shows the bits that differ.
        all &= key;
        any |= key;
    }
    for (unsigned d = 0; d < 4; ++d) {
        const unsigned shift = 32 + 8 * d;
        // If a byte is the same in all keys, its pass would leave the order as it is. With all y
        // below 256, for example, the pass for the high byte of y is saved.
        if (((all ^ any) >> (8 * d) & 0xff) == 0) continue;
        std::array<std::uint32_t, 256>& start = count[d];
        // The counts do not depend on the order of the entries, so they can still be taken here,
        // after earlier passes have moved them.
        if (d % 2 == 1)  // a high byte: counted only when it varies
            for (const std::uint64_t e : entries) ++start[e >> shift & 0xff];
        std::uint32_t sum = 0;
        // Turns the counts into the first slot for each byte value: counts 2, 0, 3 become 0, 2, 2.
        for (std::uint32_t& b : start) sum += std::exchange(b, sum);
        // Entries are placed in their present order, so those with equal bytes keep the order of
        // the lower bytes. The whole sort rests on this.
        for (const std::uint64_t e : entries) spare[start[e >> shift & 0xff]++] = e;
        // After the swap `entries` holds the newest order, so the result is read from it however
        // many passes were made.
        entries.swap(spare);
    }
    out.objects.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        // The cast drops the key in the upper half and leaves the index the object came with.
        const auto i = static_cast<std::uint32_t>(entries[k]);
        // The two results are indexed in opposite ways: positions by the old index, objects by the
        // new one.
        out.positions[i] = static_cast<std::uint32_t>(k);
        out.objects[k] = objects[i];
    }
    return out;
}

// Stores the source text of the map's file beside its object order. An unknown map leaves the
// stored text untouched, while a known map whose file is not among the package's files clears it.
void keep_object_text(const load::Package& package, Compiled& compiled, std::string_view map_id) {
    const auto found = package.maps.find(std::string(map_id));
    if (found == package.maps.end()) return;
    const auto file = package.files.entries.find(found->second.path);
    if (file == package.files.entries.end()) {
        compiled.object_order.text.clear();
        return;
    }
    const auto& bytes = file->second;
    // Invalid UTF-8 is replaced, not refused, so the text can be kept for any file content.
    compiled.object_order.text = base::unicode::replace_invalid(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// All or nothing: a fragment that does not parse, or one object that object_of refuses, gives an
// error and no objects. The objects stay in the order of the fragment, as nothing is sorted here.
Failing<std::vector<ka::kam::Object>> objects_of_fragment(std::string_view file,
                                                          std::string_view text) {
    auto specs = map::read_objects(text);
    if (!specs) return base::err(std::move(specs.error().message));
    std::vector<ka::kam::Object> out;
    out.reserve(specs->size());
    for (const auto& spec : *specs) {
        auto object = object_of(file, spec);
        if (!object) return base::err(std::string("an object the compile refuses"));
        out.push_back(*object);
    }
    return out;
}

}  // namespace pack::compile
