/*
 * Holds the unit, item and spell definitions of a game together with its experimental rules, and
 * derives wages, experience steps and tactical costs from them. A Content is built from an install
 * or from the demo data; the with_ methods and retitled return changed copies and leave the
 * original as it was. Lookups of units and items go through indexes, so the constructors run
 * build_indexes once the lists are in place. ExperimentalRules are saved by way of RulesWire,
 * which also settles missing keys. Tactical costs are kept in a mutex-guarded cache that const
 * methods fill.
 */
#include "rules/content/content.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "base/num.h"
#include "base/panic.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/data/strict.h"
#include "ka/english.h"
#include "ka/ini.h"
#include "ka/install.h"
#include "record/record.h"
#include "rules/content/demo.h"
#include "rules/content/experience.h"
#include "rules/content/units.h"
#include "runtime/i18n.h"

namespace rules::content {
namespace {

using ka::data::ArtefactDef;
using ka::data::SpellDef;
using ka::data::UnitDef;

[[noreturn]] void no_unit(UnitId id) {
    base::panic("no unit " + std::to_string(id.value));
}

[[noreturn]] void no_item(ItemId id) {
    base::panic("no item " + std::to_string(id.value));
}

// The pieces of a text between runs of Unicode white space; an invalid byte
// counts as text.
std::vector<std::string_view> split_white(std::string_view text) {
    // start is npos between pieces, otherwise the offset where the current piece began. The
    // returned views point into text and must not outlive it.
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        // next_lossy moves i past the character, so its first byte has to be remembered to end a
        // piece before the space.
        const std::size_t at = i;
        const bool space = base::unicode::is_white_space(base::unicode::next_lossy(text, i));
        if (space) {
            if (start != std::string_view::npos) {
                out.push_back(text.substr(start, at - start));
                start = std::string_view::npos;
            }
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) out.push_back(text.substr(start));
    return out;
}

std::optional<std::string_view> extra(const ka::data::Extra& keys, const char* key) {
    const auto it = keys.find(key);
    if (it == keys.end()) return std::nullopt;
    return std::string_view(it->second);
}

bool is_eng(std::string_view prefix) {
    return base::ascii::lower(prefix) == "eng";
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

[[noreturn]] void broken_demo(std::string_view file, const std::vector<std::string>& warnings) {
    base::panic(std::string(file) + ": " + join(warnings, "; "));
}

// The running sums of an experience series: S(0) = 0 with term m, and each
// step adds the term to the sum and then multiplies the term by g.
struct Series {
    // s is the sum S(k), and t is the term that the next step will add.
    double s = 0;
    double t = 0;
    // Compares bits and not values: a NaN then equals itself, so a series stuck at NaN counts as
    // repeating and series_sums stops following it. With a plain == it would run on for all n
    // steps.
    bool operator==(const Series& o) const {
        return std::bit_cast<std::uint64_t>(s) == std::bit_cast<std::uint64_t>(o.s) &&
               std::bit_cast<std::uint64_t>(t) == std::bit_cast<std::uint64_t>(o.t);
    }
};

// S(k) of a series whose term never changes (g = 1): k additions of m in
// double precision, in a few steps per binary exponent instead of k steps.
double constant_sum(double m, std::uint64_t k) {
    // A zero m has to leave here, because the code below divides by it as an integer.
    if (m == 0 || k == 0) return 0;
    if (m < 0) return -constant_sum(-m, k);  // rounding to nearest is symmetric
    constexpr std::uint64_t EXACT = std::uint64_t{1} << 53;
    // m must be a whole number; a fraction below 1 would become 0 here and then be divided by.
    const auto im = static_cast<std::uint64_t>(m);
    // Every partial sum up to 2^53 is exact.
    const std::uint64_t exact_steps = std::min<std::uint64_t>(k, EXACT / im);
    double s = static_cast<double>(exact_steps * im);
    std::uint64_t left = k - exact_steps;
    // Above 2^53 the sums are whole numbers on the grid of their binade. Within
    // a binade every step adds the same amount once one step has settled the
    // parity of a tie, so the steps are jumped over in one go.
    auto limit_of = [](double v) {
        // Returns the power of two that ends the binade of v: 6 is 0.75 * 2^3 and gives 8, while 8
        // is 0.5 * 2^4 and gives 16.
        int e = 0;
        std::frexp(v, &e);  // v = f * 2^e, 0.5 <= f < 1
        return std::ldexp(1.0, e);
    };
    while (left > 0) {
        // One plain step, which may cross into the next binade; the limit is therefore taken
        // afresh from the new sum on each pass.
        s = s + m;
        --left;
        if (left == 0) break;
        const double limit = limit_of(s);
        // The rounded sum reaches the limit whenever the exact one does.
        if (s + m >= limit) continue;
        // This second step settles a tie. With m = 3 at 2^53 the grid is 2: the sum 2^53 + 3 is a
        // tie and goes to 2^53 + 4, the next one goes to 2^53 + 8, and from there each step adds 4
        // up to the limit.
        s = s + m;
        --left;
        if (left == 0) break;
        if (s + m >= limit) continue;
        // What a step really adds after rounding, which can differ from m. It is 0 when m is too
        // small for the grid, as with m = 1 at 2^53, and the division below needs it above 0.
        const double step = (s + m) - s;
        if (step == 0) break;  // the sum no longer grows
        const auto us = static_cast<std::uint64_t>(s);
        const auto ustep = static_cast<std::uint64_t>(step);
        const auto ulimit = static_cast<std::uint64_t>(limit);
        // Steps i = 0 .. j-1 from s all end below the limit.
        std::uint64_t j = (ulimit - im - us - 1) / ustep + 1;
        j = std::min(j, left);
        s = static_cast<double>(us + j * ustep);
        left -= j;
    }
    return s;
}

// (S(n), S(n + 1)) of the series with first term m and factor g. A series
// whose state repeats with period 1 or 2 is followed no further, so the work
// stays bounded (under 80,000 steps for any 32-bit table values).
std::pair<double, double> series_sums(double m, double g, std::uint64_t n) {
    // With g = 1 and a nonzero m the sum can keep growing for very long without a repeated state,
    // so walking it would cost up to n steps; constant_sum jumps instead.
    if (g == 1.0) return {constant_sum(m, n), constant_sum(m, n + 1)};
    Series before{};  // state k - 1
    Series cur{0, m};
    for (std::uint64_t k = 0;; ++k) {
        // k steps are done, so cur.s is S(n). For m = 100, g = 1.5 and n = 2 the sums run 0, 100,
        // 250, 475, and the pair is 250 and 475.
        if (k == n) return {cur.s, cur.s + cur.t};
        const Series next{cur.s + cur.t, cur.t * g};
        // A state that leads to itself stays for good, as when g = 0 has made the term 0, so both
        // sums are this one.
        if (next == cur) return {next.s, next.s};
        // At k = 0 before holds no real state yet, hence the test on k. A period of 2 arises with
        // g = -1: the sums are 0, m, 0, m, so n = 3 gives the pair m and 0.
        if (k >= 1 && next == before) {
            // States alternate from k - 1 on: even distances give S(k - 1).
            const double even = before.s;
            const double odd = cur.s;
            const std::uint64_t d = n - (k - 1);
            return d % 2 == 0 ? std::pair{even, odd} : std::pair{odd, even};
        }
        before = cur;
        cur = next;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Small enumerations

std::string_view to_string(ItemSource s) {
    switch (s) {
        case ItemSource::Market:
            return "market";
        case ItemSource::Loot:
            return "loot";
        case ItemSource::Tribute:
            return "tribute";
    }
    return "";
}

std::optional<HeroClass> HeroClass::of_unit(UnitId id) {
    switch (id.value) {
        case 1:
            return Knight;
        case 2:
            return Archmage;
        case 3:
            return Ranger;
        default:
            return std::nullopt;
    }
}

std::string_view HeroClass::name() const {
    switch (value_) {
        case Knight:
            return "Knight";
        case Archmage:
            return "Archmage";
        case Ranger:
            return "Ranger";
    }
    return "";
}

std::optional<HeroClass> HeroClass::from_name(std::string_view name) {
    for (Value v : {Knight, Archmage, Ranger}) {
        if (HeroClass(v).name() == name) return HeroClass(v);
    }
    return std::nullopt;
}

std::string_view to_string(WageKind k) {
    switch (k) {
        case WageKind::Leader:
            return "Leader";
        case WageKind::Recruit:
            return "Recruit";
        case WageKind::Mercenary:
            return "Mercenary";
        case WageKind::Event:
            return "Event";
    }
    return "";
}

std::optional<WageKind> wage_kind_from_string(std::string_view name) {
    for (WageKind k : {WageKind::Leader, WageKind::Recruit, WageKind::Mercenary, WageKind::Event}) {
        if (to_string(k) == name) return k;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Experimental rules

std::optional<std::string_view> ExperimentalRules::first_on_in(bool cheats) const {
    const Group want = cheats ? Group::Cheat : Group::Fix;
    for (const Switch& s : SWITCHES) {
        if (s.group != want || !s.get(*this)) continue;
        // Passes over a switch whose inherited bit is set. RulesWire::rules() sets that bit when a
        // save did not state the value, so such a switch is not reported as turned on.
        if (s.inherited_bit != 0 && (inherited & s.inherited_bit) != 0) continue;
        return s.title;
    }
    return std::nullopt;
}

void ExperimentalRules::set_fixes(bool on) {
    for (const Switch& s : SWITCHES) {
        if (s.group == Group::Fix) s.set(*this, on);
    }
}

// Has three answers: false when no fix is on, true when all are, and nothing for a mix.
std::optional<bool> ExperimentalRules::preset() const {
    bool any = false;
    bool all = true;
    for (const Switch& s : SWITCHES) {
        if (s.group != Group::Fix) continue;
        const bool on = s.get(*this);
        any = any || on;
        all = all && on;
    }
    if (!any) return false;
    if (all) return true;
    return std::nullopt;
}

namespace {

// The six inheritable fixes of the saved form, in the order of their bits.
struct Inheritable {
    std::string_view key;
    std::optional<bool> RulesWire::*wire;
    bool ExperimentalRules::*field;
    std::uint32_t bit;
};

// The bits land in ExperimentalRules::inherited, where first_on_in compares them with the
// inherited_bit of each switch, so the two sets of numbers have to agree.
constexpr std::array<Inheritable, 6> INHERITABLE = {{
    {"bless_once", &RulesWire::bless_once, &ExperimentalRules::bless_once, 1},
    {"undead_poison_immune", &RulesWire::undead_poison_immune,
     &ExperimentalRules::undead_poison_immune, 2},
    {"unlimited_spells", &RulesWire::unlimited_spells, &ExperimentalRules::unlimited_spells, 4},
    {"merchant_item", &RulesWire::merchant_item, &ExperimentalRules::merchant_item, 8},
    {"rear_service_flat", &RulesWire::rear_service_flat, &ExperimentalRules::rear_service_flat, 16},
    {"building_store", &RulesWire::building_store, &ExperimentalRules::building_store, 32},
}};

}  // namespace

RulesWire RulesWire::from(const ExperimentalRules& r) {
    RulesWire w;
    w.simultaneous_bonuses = r.simultaneous_bonuses;
    w.two_potions = r.two_potions;
    w.six_cells = r.six_cells;
    w.unlimited_items = r.unlimited_items;
    w.free_units = r.free_units;
    w.auto_promotion = r.auto_promotion;
    w.undying_units = r.undying_units;
    w.fast_ai = r.fast_ai;
    for (const Inheritable& f : INHERITABLE) {
        // The value and the mark are written apart, so a switch that was inherited on load is
        // still known as such after the next save.
        w.*f.wire = r.*f.field;
        if ((r.inherited & f.bit) != 0) w.inherited.emplace_back(f.key);
    }
    w.death_curse_counter = r.death_curse_counter;
    w.no_corpse_garrison = r.no_corpse_garrison;
    w.strict_initiative = r.strict_initiative;
    w.arrange_new_units = r.arrange_new_units;
    if (r.keep_xp) w.keep_xp = true;
    return w;
}

ExperimentalRules RulesWire::rules() const {
    ExperimentalRules r;
    r.simultaneous_bonuses = simultaneous_bonuses;
    r.two_potions = two_potions;
    r.free_units = free_units;
    r.auto_promotion = auto_promotion;
    r.undying_units = undying_units;
    r.fast_ai = fast_ai;
    r.death_curse_counter = death_curse_counter;
    r.no_corpse_garrison = no_corpse_garrison;
    r.strict_initiative = strict_initiative;
    r.arrange_new_units = arrange_new_units;
    // A stored six_cells wins; without one, either of the read-only keys for several rings or
    // amulets turns it on.
    r.six_cells = six_cells.value_or(multiple_rings || multiple_amulets);
    // The keys are asked in order of precedence: allow_duplicate_items counts only if none of
    // these is on, and no_duplicate_items, with its sense reversed, only after that. A lone
    // no_duplicate_items = false therefore turns unlimited items on.
    if (unlimited_items || multiple_rings || multiple_amulets || multiple_weapons) {
        r.unlimited_items = true;
    } else if (allow_duplicate_items) {
        r.unlimited_items = *allow_duplicate_items;
    } else if (no_duplicate_items) {
        r.unlimited_items = !*no_duplicate_items;
    }
    for (const Inheritable& f : INHERITABLE) {
        const std::optional<bool>& v = this->*f.wire;
        // A missing fix is on and marked as inherited. A save without bless_once gives bless_once
        // = true and bit 1; the next save writes the value and lists the key, and the search below
        // then brings bit 1 back.
        r.*f.field = v.value_or(true);
        if (!v) r.inherited |= f.bit;
        if (std::find(inherited.begin(), inherited.end(), f.key) != inherited.end()) {
            r.inherited |= f.bit;
        }
    }
    r.keep_xp = keep_xp.value_or(false);
    return r;
}

void to_json(record::Writer& out, const HeroClass& v) {
    out.write(static_cast<HeroClass::Value>(v));
}

bool from_json(record::Reader& in, HeroClass& v) {
    HeroClass::Value value{};
    if (!in.read(value)) return false;
    v = value;
    return true;
}

namespace {

// Answers omit_if: true means that the key is left out, which is the case for a switch that is
// off.
bool written_when_on(const bool& on, const record::WriteOptions&) {
    return !on;
}

bool keep_xp_when_on(const std::optional<bool>& on, const record::WriteOptions&) {
    return !on.value_or(false);
}

// Every key has a default, so an object that lacks some or all of them still loads, and rules()
// decides what the gaps mean. The read_only keys are accepted on input but not written, and from()
// does not fill them.
constexpr auto RULES_WIRE = record::table<RulesWire>(
    "RulesWire", record::key("simultaneous_bonuses", &RulesWire::simultaneous_bonuses).or_default(),
    record::key("two_potions", &RulesWire::two_potions).or_default(),
    record::key("six_cells", &RulesWire::six_cells).or_default(),
    record::key("unlimited_items", &RulesWire::unlimited_items).or_default(),
    record::key("free_units", &RulesWire::free_units).or_default(),
    record::key("auto_promotion", &RulesWire::auto_promotion).or_default(),
    record::key("undying_units", &RulesWire::undying_units).or_default(),
    record::key("fast_ai", &RulesWire::fast_ai).or_default(),
    record::key("bless_once", &RulesWire::bless_once).or_default(),
    record::key("undead_poison_immune", &RulesWire::undead_poison_immune).or_default(),
    record::key("unlimited_spells", &RulesWire::unlimited_spells).or_default(),
    record::key("merchant_item", &RulesWire::merchant_item).or_default(),
    record::key("rear_service_flat", &RulesWire::rear_service_flat).or_default(),
    record::key("building_store", &RulesWire::building_store).or_default(),
    record::key("death_curse_counter", &RulesWire::death_curse_counter).or_default(),
    record::key("no_corpse_garrison", &RulesWire::no_corpse_garrison)
        .or_default()
        .omit_if(written_when_on),
    record::key("strict_initiative", &RulesWire::strict_initiative)
        .or_default()
        .omit_if(written_when_on),
    record::key("arrange_new_units", &RulesWire::arrange_new_units)
        .or_default()
        .omit_if(written_when_on),
    record::key("keep_xp", &RulesWire::keep_xp).or_default().omit_if(keep_xp_when_on),
    record::key("inherited", &RulesWire::inherited).or_default().omit_empty(),
    record::key("multiple_rings", &RulesWire::multiple_rings).or_default().read_only(),
    record::key("multiple_amulets", &RulesWire::multiple_amulets).or_default().read_only(),
    record::key("multiple_weapons", &RulesWire::multiple_weapons).or_default().read_only(),
    record::key("allow_duplicate_items", &RulesWire::allow_duplicate_items)
        .or_default()
        .read_only(),
    record::key("no_duplicate_items", &RulesWire::no_duplicate_items).or_default().read_only());

}  // namespace

void to_json(record::Writer& out, const RulesWire& v) {
    RULES_WIRE.write(out, v);
}

bool from_json(record::Reader& in, RulesWire& v) {
    return RULES_WIRE.read(in, v);
}

void to_json(record::Writer& out, const ExperimentalRules& v) {
    RULES_WIRE.write(out, RulesWire::from(v));
}

// The object is read into a wire form first, and v changes only if that worked.
bool from_json(record::Reader& in, ExperimentalRules& v) {
    RulesWire wire;
    if (!RULES_WIRE.read(in, wire)) return false;
    v = wire.rules();
    return true;
}

// ---------------------------------------------------------------------------
// Content: construction and copies

std::optional<std::int32_t> Content::CostCache::find(std::uint64_t key) const {
    // The cache methods are const because tactical_cost fills the cache of a const Content. Each
    // holds the mutex for one map operation, and find returns a copy, so the value does not depend
    // on the map once the lock is gone.
    const std::lock_guard lock(mutex_);
    const auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    return it->second;
}

void Content::CostCache::insert(std::uint64_t key, std::int32_t value) const {
    const std::lock_guard lock(mutex_);
    map_.insert_or_assign(key, value);
}

void Content::CostCache::clear() const {
    const std::lock_guard lock(mutex_);
    map_.clear();
}

std::size_t Content::CostCache::size() const {
    const std::lock_guard lock(mutex_);
    return map_.size();
}

// The indexes hold positions in the lists and not pointers, so a memberwise copy needs no new
// build_indexes.
Content::Content(const Content&) = default;
Content::Content(Content&&) = default;
Content& Content::operator=(const Content&) = default;
Content& Content::operator=(Content&&) = default;
Content::~Content() = default;

Content::Content() {
    build_indexes();
}

Content::Content(std::vector<UnitDef> units, std::vector<ArtefactDef> items,
                 std::vector<SpellDef> spells, ka::data::GlobalOptions globals, bool three_rows,
                 std::uint8_t columns)
    : units_(std::move(units)),
      items_(std::move(items)),
      spells_(std::move(spells)),
      globals_(std::move(globals)),
      three_rows_(three_rows),
      columns_(columns) {
    build_indexes();
}

void Content::build_indexes() {
    unit_index_.clear();
    item_index_.clear();
    unit_index_.reserve(units_.size());
    item_index_.reserve(items_.size());
    for (std::size_t i = 0; i < units_.size(); ++i) {
        // A later definition with the same global_index takes over the lookup, though both stay in
        // the list. Units that with_package appends thus hide earlier ones of the same id.
        unit_index_.insert_or_assign(units_[i].global_index, i);
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        item_index_.insert_or_assign(items_[i].global_index, i);
    }
}

Content Content::from_ka(const ka::install::KaInstall& install) {
    return Content(install.units, install.artefacts, install.spells, install.options, true,
                   install.play.wide_row ? 6 : 4);
}

Content Content::from_ka_in(const ka::install::KaInstall& install,
                            std::optional<std::string_view> prefix) {
    Content c = from_ka(install);
    c.translate_data(install, prefix);
    return c;
}

Content Content::builtin() {
    const auto units = ka::data::parse_units(ka::ini::Ini::parse(demo::units_ini()));
    if (!units.warnings.empty()) broken_demo(demo::UNITS_FILE, units.warnings);
    const auto items = ka::data::parse_artefacts(ka::ini::Ini::parse(demo::items_ini()));
    if (!items.warnings.empty()) broken_demo(demo::ITEMS_FILE, items.warnings);

    const ka::ini::Ini spell_ini = ka::ini::Ini::parse(demo::spells_ini());
    std::vector<SpellDef> spells;
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < spell_ini.sections.size(); ++i) {
        const ka::ini::Section& s = spell_ini.sections[i];
        if (!ka::data::is_spell(s)) continue;
        // The number passed is the place of the section in the file, counted from 1 and including
        // sections that are no spells: a spell in the third section gets 3 even if the second was
        // skipped. Reordering the sections therefore changes it.
        spells.push_back(SpellDef::from_section(s, static_cast<std::uint32_t>(i + 1), warnings));
    }
    if (!warnings.empty()) broken_demo(demo::SPELLS_FILE, warnings);

    std::vector<UnitDef> unit_list = units.value;
    std::vector<ArtefactDef> item_list = items.value;
    // The texts are swapped once, while building, so a Content made earlier does not follow a
    // change of language. An entry without these keys keeps its text.
    if (i18n::lang() == i18n::Lang::Ru) {
        for (UnitDef& u : unit_list) {
            if (auto v = extra(u.extra, "NameRu")) u.name = std::string(*v);
            if (auto v = extra(u.extra, "DescriptRu")) u.descript = std::string(*v);
        }
        for (ArtefactDef& a : item_list) {
            if (auto v = extra(a.extra, "NameRu")) a.name = std::string(*v);
            if (auto v = extra(a.extra, "DescriptRu")) a.descript = std::string(*v);
        }
        for (SpellDef& s : spells) {
            if (auto v = extra(s.extra, "NameRu")) s.name = std::string(*v);
        }
    }

    ka::data::GlobalOptions globals;
    globals.hero_expirience_modificator = 100;
    globals.price_percent = 100;
    return Content(std::move(unit_list), std::move(item_list), std::move(spells),
                   std::move(globals), true, 6);
}

Content Content::with_package(std::vector<UnitDef> units, std::vector<ArtefactDef> items) const {
    std::vector<UnitDef> all_units = units_;
    all_units.insert(all_units.end(), std::make_move_iterator(units.begin()),
                     std::make_move_iterator(units.end()));
    std::vector<ArtefactDef> all_items = items_;
    all_items.insert(all_items.end(), std::make_move_iterator(items.begin()),
                     std::make_move_iterator(items.end()));
    Content c(std::move(all_units), std::move(all_items), spells_, globals_, three_rows_, columns_);
    // The constructor does not take the rules, so without this line the copy would fall back to
    // the default ones.
    c.rules_ = rules_;
    return c;
}

Content Content::with_formation(bool three_rows, std::uint8_t columns) const {
    Content c = *this;
    c.three_rows_ = three_rows;
    c.columns_ = columns;
    return c;
}

Content Content::with_experimental(const ExperimentalRules& rules) const {
    Content c = *this;
    c.rules_ = rules;
    return c;
}

// Copies only names and descriptions from the install, matched by id, and an entry that the
// install lacks keeps its own. The plain texts have to go in before translate_data, which then
// works on those.
Content Content::retitled(const ka::install::KaInstall& install,
                          std::optional<std::string_view> prefix) const {
    Content c = *this;
    for (UnitDef& u : c.units_) {
        const auto it =
            std::find_if(install.units.begin(), install.units.end(),
                         [&](const UnitDef& o) { return o.global_index == u.global_index; });
        if (it == install.units.end()) continue;
        u.name = it->name;
        u.descript = it->descript;
    }
    for (ArtefactDef& a : c.items_) {
        const auto it =
            std::find_if(install.artefacts.begin(), install.artefacts.end(),
                         [&](const ArtefactDef& o) { return o.global_index == a.global_index; });
        if (it == install.artefacts.end()) continue;
        a.name = it->name;
        a.descript = it->descript;
    }
    for (SpellDef& s : c.spells_) {
        const auto it = std::find_if(install.spells.begin(), install.spells.end(),
                                     [&](const SpellDef& o) { return o.id == s.id; });
        if (it == install.spells.end()) continue;
        s.name = it->name;
    }
    c.translate_data(install, prefix);
    return c;
}

void Content::translate_data(const ka::install::KaInstall& install,
                             std::optional<std::string_view> prefix) {
    if (!prefix) return;
    // For a prefix other than eng its own dictionary is applied first and the English one after
    // it; for eng it is the English one alone. A dictionary that is absent is passed over.
    if (!is_eng(*prefix)) {
        const auto own =
            ka::english::Dictionary::load_prefix(install.root, *prefix, ka::install::lookup());
        if (own) own->apply(units_, items_, spells_);
    }
    if (install.english) install.english->apply(units_, items_, spells_);
}

// ---------------------------------------------------------------------------
// Lookups

const UnitDef& Content::unit(UnitId id) const {
    const UnitDef* u = try_unit(id);
    if (!u) no_unit(id);
    return *u;
}

const UnitDef* Content::try_unit(UnitId id) const {
    const auto it = unit_index_.find(id.value);
    // The pointer leads into units_, so it must not be kept after this Content is destroyed or
    // assigned to.
    return it == unit_index_.end() ? nullptr : &units_[it->second];
}

const ArtefactDef& Content::item(ItemId id) const {
    const ArtefactDef* a = try_item(id);
    if (!a) no_item(id);
    return *a;
}

const ArtefactDef* Content::try_item(ItemId id) const {
    const auto it = item_index_.find(id.value);
    return it == item_index_.end() ? nullptr : &items_[it->second];
}

const SpellDef* Content::spell(std::uint32_t id) const {
    // Spells have no index. The list is searched and the first of two equal ids wins, while for
    // units and items it is the last.
    for (const SpellDef& s : spells_) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

std::string Content::unit_key(UnitId id) const {
    const UnitDef& u = unit(id);
    if (auto key = extra(u.extra, "Key")) return std::string(*key);
    return "unit" + std::to_string(id.value);
}

std::string Content::item_key(ItemId id) const {
    const ArtefactDef& a = item(id);
    if (auto key = extra(a.extra, "Key")) return std::string(*key);
    return "item" + std::to_string(id.value);
}

std::optional<UnitId> Content::unit_by_key(std::string_view key) const {
    for (const UnitDef& u : units_) {
        const UnitId id(u.global_index);
        // Goes through unit_key, so the form made from an id is found as well: unit12 leads to
        // unit 12 if that has no Key of its own.
        if (unit_key(id) == key) return id;
    }
    return std::nullopt;
}

std::vector<ItemSource> Content::sources(ItemId id) const {
    const ArtefactDef& a = item(id);
    std::vector<ItemSource> out;
    // A Sources entry is the whole answer, even when it is empty or holds only unknown words; the
    // item then has no source. The cost and type rules below apply only without it.
    if (auto words = extra(a.extra, "Sources")) {
        for (std::string_view w : split_white(*words)) {
            if (w == "market") {
                out.push_back(ItemSource::Market);
            } else if (w == "loot") {
                out.push_back(ItemSource::Loot);
            } else if (w == "tribute") {
                out.push_back(ItemSource::Tribute);
            }
        }
        return out;
    }
    if (a.cost <= 0) return out;
    switch (a.artefact_type) {
        case ka::data::ArtefactType::Potion:
            return {ItemSource::Market, ItemSource::Loot, ItemSource::Tribute};
        case ka::data::ArtefactType::Item:
            return {ItemSource::Loot};
        default:
            return {ItemSource::Market, ItemSource::Loot};
    }
}

// ---------------------------------------------------------------------------
// Wages, experience, hero starts, tactical cost

std::int64_t Content::wage(UnitId id) const {
    const std::int32_t cost = unit(id).cost;
    const std::int64_t c = std::max(cost, 0);
    // The rate jumps with the price. With a divisor of 4, cost 50 gives 50 / 4 = 12.5 and a wage
    // of 12, while cost 51 counts twice, 102 / 4 = 25.5, and gives 26.
    const std::int64_t f = cost <= 50 ? 1 : c <= 100 ? 2 : c <= 150 ? 3 : 4;
    // The divisor is a 32-bit product; a wrapped one below 2 counts as 1.
    std::int32_t d32 = base::wrapping_mul<std::int32_t>(4, std::max(globals_.cost_recrut_div, 1));
    const std::int64_t d = d32 < 2 ? 1 : d32;
    const std::int64_t q = f * c / d;
    const std::int64_t e = f * c % d;
    // Rounds halves to even by comparing twice the remainder with the divisor: on a tie, q + q % 2
    // keeps 12 at 12 and lifts 25 to 26.
    if (2 * e > d) return q + 1;
    if (2 * e < d) return q;
    return q + q % 2;
}

std::int64_t Content::wage_for(UnitId id, WageKind kind) const {
    switch (kind) {
        case WageKind::Leader:
        case WageKind::Event:
            return 0;
        case WageKind::Recruit:
            return wage(id);
        case WageKind::Mercenary:
            // Cuts off the fraction, unlike wage(): cost 100 with a divisor of 8 gives 12. The max
            // with 1 keeps out a zero divisor.
            return std::max(unit(id).cost, 0) / std::max(globals_.cost_mercenary_div, 1);
    }
    return 0;
}

bool Content::paid_in_mana(UnitId id) const {
    return unit(id).nature == ka::data::Nature::Elemental;
}

std::int32_t Content::xp_to_next(UnitId id, std::int32_t level) const {
    const UnitDef& u = unit(id);
    const double m = static_cast<double>(u.start_expirience);
    const double g = static_cast<double>(u.level_multipler) / 100.0;
    // Level 1 asks for the first term, n = 0, and lower levels are treated alike. Widening comes
    // first so that level - 1 cannot overflow.
    const std::int64_t below = static_cast<std::int64_t>(level) - 1;
    const auto n = static_cast<std::uint64_t>(std::max<std::int64_t>(below, 0));
    // The step is the difference of two running sums and not m * g^n, so it carries the rounding
    // of those sums. With start 100, multiplier 150 and level 3 it is 475 - 250 = 225.
    const auto [before, after] = series_sums(m, g, n);
    double diff = after - before;
    // Both sums past the double range: the step is past any 32-bit value too.
    if (std::isinf(after) && after == before) diff = after;
    const double step = base::round_half_even(diff);
    return base::sat_narrow<std::int32_t>(base::sat_cast<std::int64_t>(step));
}

std::int32_t Content::start_gold(HeroClass hero) const {
    const UnitDef* u = try_unit(hero.hero_unit());
    // 100 is the answer in three cases: no hero unit, no StartGold entry, or a value that does not
    // parse.
    if (!u) return 100;
    const auto value = extra(u->extra, "StartGold");
    if (!value) return 100;
    return ka::data::parse_strict<std::int32_t>(*value).value_or(100);
}

std::vector<std::uint8_t> Content::start_spells(HeroClass hero) const {
    std::vector<std::uint8_t> out;
    const UnitDef* u = try_unit(hero.hero_unit());
    if (!u) return out;
    const auto value = extra(u->extra, "StartSpells");
    if (!value) return out;
    for (std::string_view piece : split_white(*value)) {
        // A piece that does not parse as an 8-bit number is skipped and the rest kept, so "3 x 5"
        // gives 3 and 5.
        if (auto id = ka::data::parse_strict<std::uint8_t>(piece)) out.push_back(*id);
    }
    return out;
}

std::int32_t Content::tactical_cost(UnitId id, std::int32_t level) const {
    const std::int32_t l = std::max(level, 1);
    // The id fills the upper 32 bits and the level the lower ones, so two different pairs cannot
    // share a key; unit 5 at level 2 is 5 * 2^32 + 2.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(id.value) << 32) | static_cast<std::uint32_t>(l);
    if (auto hit = cost_cache_.find(key)) return *hit;
    const UnitDef& u = unit(id);
    const units::Stats stats = units::Stats::of_level(*this, id, static_cast<std::uint32_t>(l));
    const std::int32_t strength = experience::strength(stats, 0, globals_.shot_weapon_range);
    // Multiplied in 64 bits, then cut to a whole number: multiplier 150 and strength 41 give 6150
    // / 100 = 61.
    const std::int64_t wide = static_cast<std::int64_t>(u.cost_multipler) * strength / 100;
    const auto v = base::wrap_narrow<std::int32_t>(wide);
    // Keeps the result at 1 or more: a v of 0 becomes 1 and -20 becomes 21. The subtraction is
    // done in 64 bits because the lowest 32-bit value has no positive counterpart.
    const std::int32_t result = v > 0 ? v : base::sat_narrow<std::int32_t>(1 - std::int64_t{v});
    cost_cache_.insert(key, result);
    return result;
}

}  // namespace rules::content
