// The rule content of one game: every unit kind, item and spell the rules can
// meet, the older game's global options, the experimental rule switches and
// the formation shape. Built once from an install, the built-in demo or a
// package, shared behind a pointer and only read afterwards; a change makes a
// modified copy.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ka/data/global.h"
#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "ka/data/units.h"
#include "record/fwd.h"
#include "record/names.h"
#include "rules/content/formation.h"

namespace ka::install {
struct KaInstall;
}

namespace rules::content {

// A unit kind's id; for the older game's tables its "GlobalIndex".
struct UnitId {
    std::uint32_t value = 0;
    constexpr UnitId() = default;
    constexpr explicit UnitId(std::uint32_t v) : value(v) {}
    friend constexpr auto operator<=>(UnitId, UnitId) = default;
};

// An item's id; for the older game's tables its "GlobalIndex".
struct ItemId {
    std::uint32_t value = 0;
    constexpr ItemId() = default;
    constexpr explicit ItemId(std::uint32_t v) : value(v) {}
    friend constexpr auto operator<=>(ItemId, ItemId) = default;
};

// Where an item turns up; the words of the "Sources" key.
enum class ItemSource : std::uint8_t { Market, Loot, Tribute };
std::string_view to_string(ItemSource s);

// The three hero classes; the hero unit of a class has id value + 1.
class HeroClass {
  public:
    enum Value : std::uint8_t { Knight = 0, Archmage = 1, Ranger = 2 };

    constexpr HeroClass() = default;
    constexpr HeroClass(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    constexpr UnitId hero_unit() const { return UnitId(static_cast<std::uint32_t>(value_) + 1); }
    // The class whose hero unit this is: 1 Knight, 2 Archmage, 3 Ranger.
    static std::optional<HeroClass> of_unit(UnitId id);

    // The saved name: "Knight", "Archmage", "Ranger".
    std::string_view name() const;
    static std::optional<HeroClass> from_name(std::string_view name);

  private:
    Value value_ = Knight;
};

constexpr auto record_names(const HeroClass::Value*) {
    return record::names("HeroClass", "Knight", "Archmage", "Ranger");
}
// Saved as its name.
void to_json(record::Writer& out, const HeroClass& v);
bool from_json(record::Reader& in, HeroClass& v);

// How a squad unit is paid; saved by name.
enum class WageKind : std::uint8_t { Leader, Recruit, Mercenary, Event };
constexpr auto record_names(const WageKind*) {
    return record::names("WageKind", "Leader", "Recruit", "Mercenary", "Event");
}
// "Leader", "Recruit", "Mercenary", "Event".
std::string_view to_string(WageKind k);
std::optional<WageKind> wage_kind_from_string(std::string_view name);

// ---------------------------------------------------------------------------
// Experimental rules

enum class Group : std::uint8_t { Fix, Cheat };

// The optional rule changes of a playthrough: twelve fixes and seven cheats.
struct ExperimentalRules {
    // One bit per inheritable fix (see SWITCHES): the fix is on only because
    // an older record did not mention it.
    std::uint32_t inherited = 0;

    bool fast_ai = false;
    bool bless_once = false;
    bool undead_poison_immune = false;
    bool unlimited_spells = false;
    bool merchant_item = false;
    bool rear_service_flat = false;
    bool building_store = false;
    bool death_curse_counter = false;
    bool no_corpse_garrison = false;
    bool strict_initiative = false;
    bool arrange_new_units = false;
    bool keep_xp = false;
    bool simultaneous_bonuses = false;
    bool unlimited_items = false;
    bool two_potions = false;
    bool six_cells = false;
    bool free_units = false;
    bool auto_promotion = false;
    bool undying_units = false;

    // The English title of the first switch of the group (cheats when true)
    // that counts as on: on, and for an inheritable fix not inherited.
    std::optional<std::string_view> first_on_in(bool cheats) const;
    // Every fix on or off; cheats and inherited bits stay.
    void set_fixes(bool on);
    // False when no fix is on, true when all are, none when mixed.
    std::optional<bool> preset() const;

    friend bool operator==(const ExperimentalRules&, const ExperimentalRules&) = default;
};

// One row of the switch table.
struct Switch {
    std::string_view key;    // the saved name
    std::string_view title;  // English; translated where shown
    bool ExperimentalRules::*field;
    std::uint32_t inherited_bit;  // its bit in `inherited`, 0 when never inherited
    Group group;

    bool get(const ExperimentalRules& r) const { return r.*field; }
    void set(ExperimentalRules& r, bool on) const { r.*field = on; }
};

// In display order.
inline constexpr std::array<Switch, 19> SWITCHES = {{
    {"fast_ai", "Faster AI", &ExperimentalRules::fast_ai, 0, Group::Fix},
    {"bless_once", "Bless once a turn", &ExperimentalRules::bless_once, 1, Group::Fix},
    {"undead_poison_immune", "Poison spares the Undead", &ExperimentalRules::undead_poison_immune,
     2, Group::Fix},
    {"unlimited_spells", "No spell book limit", &ExperimentalRules::unlimited_spells, 4,
     Group::Fix},
    {"merchant_item", "Merchant discount from an item", &ExperimentalRules::merchant_item, 8,
     Group::Fix},
    {"rear_service_flat", "Rear Service always −30%", &ExperimentalRules::rear_service_flat, 16,
     Group::Fix},
    {"building_store", "Store in your own buildings", &ExperimentalRules::building_store, 32,
     Group::Fix},
    {"death_curse_counter", "Death curse on counter blows", &ExperimentalRules::death_curse_counter,
     0, Group::Fix},
    {"no_corpse_garrison", "No corpses in garrisons", &ExperimentalRules::no_corpse_garrison, 0,
     Group::Fix},
    {"strict_initiative", "Strict initiative order", &ExperimentalRules::strict_initiative, 0,
     Group::Fix},
    {"arrange_new_units", "Arrange new units", &ExperimentalRules::arrange_new_units, 0,
     Group::Fix},
    {"keep_xp", "Experience kept on promotion", &ExperimentalRules::keep_xp, 0, Group::Fix},
    {"simultaneous_bonuses", "All special bonuses simultaneously",
     &ExperimentalRules::simultaneous_bonuses, 0, Group::Cheat},
    {"unlimited_items", "No item limits", &ExperimentalRules::unlimited_items, 0, Group::Cheat},
    {"two_potions", "At most two potions per character", &ExperimentalRules::two_potions, 0,
     Group::Cheat},
    {"six_cells", "Six equipment cells", &ExperimentalRules::six_cells, 0, Group::Cheat},
    {"free_units", "Free units", &ExperimentalRules::free_units, 0, Group::Cheat},
    {"auto_promotion", "Automatic promotion", &ExperimentalRules::auto_promotion, 0, Group::Cheat},
    {"undying_units", "Units don't die", &ExperimentalRules::undying_units, 0, Group::Cheat},
}};

// The saved form of the experimental rules, as read: absent optional values
// and the older names are kept so that the conversion can judge them.
struct RulesWire {
    bool simultaneous_bonuses = false;
    bool two_potions = false;
    std::optional<bool> six_cells;
    bool unlimited_items = false;
    bool free_units = false;
    bool auto_promotion = false;
    bool undying_units = false;
    bool fast_ai = false;
    std::optional<bool> bless_once;
    std::optional<bool> undead_poison_immune;
    std::optional<bool> unlimited_spells;
    std::optional<bool> merchant_item;
    std::optional<bool> rear_service_flat;
    std::optional<bool> building_store;
    bool death_curse_counter = false;
    bool no_corpse_garrison = false;
    bool strict_initiative = false;
    bool arrange_new_units = false;
    std::optional<bool> keep_xp;
    std::vector<std::string> inherited;
    // Older names, read but never written.
    bool multiple_rings = false;
    bool multiple_amulets = false;
    bool multiple_weapons = false;
    std::optional<bool> allow_duplicate_items;
    std::optional<bool> no_duplicate_items;

    // The form written for a set: every switch, the inheritable fixes always
    // present, keep_xp only when on, the inherited keys in table order.
    static RulesWire from(const ExperimentalRules& rules);
    // The set this record describes; never fails.
    ExperimentalRules rules() const;

    friend bool operator==(const RulesWire&, const RulesWire&) = default;
};

// The saved form in its fixed key order, compact; absent keys and null read
// as given above, unknown keys are skipped, a repeated one fails.
void to_json(record::Writer& out, const RulesWire& v);
bool from_json(record::Reader& in, RulesWire& v);
// A set is always saved through its saved form.
void to_json(record::Writer& out, const ExperimentalRules& v);
bool from_json(record::Reader& in, ExperimentalRules& v);

// ---------------------------------------------------------------------------
// Content

class Content {
  public:
    // Empty tables, default global options, three rows of six columns.
    Content();
    // Builds both indexes; experimental rules all off, empty cost cache.
    Content(std::vector<ka::data::UnitDef> units, std::vector<ka::data::ArtefactDef> items,
            std::vector<ka::data::SpellDef> spells, ka::data::GlobalOptions globals,
            bool three_rows, std::uint8_t columns);
    // Copies, moves and the destructor are defined in content.cpp, built once.
    Content(const Content&);
    Content(Content&&);
    Content& operator=(const Content&);
    Content& operator=(Content&&);
    ~Content();

    // The install's tables; three rows, six columns when its play options
    // ask for them, else four.
    static Content from_ka(const ka::install::KaInstall& install);
    // from_ka, then translate_data with the prefix.
    static Content from_ka_in(const ka::install::KaInstall& install,
                              std::optional<std::string_view> prefix);
    // The built-in demo, its names in the language in force on this thread.
    static Content builtin();

    // The package's units and items appended (shadowing base ones by id).
    Content with_package(std::vector<ka::data::UnitDef> units,
                         std::vector<ka::data::ArtefactDef> items) const;
    Content with_formation(bool three_rows, std::uint8_t columns) const;
    Content with_experimental(const ExperimentalRules& rules) const;
    // Names and descriptions taken again from the install and translated.
    Content retitled(const ka::install::KaInstall& install,
                     std::optional<std::string_view> prefix) const;
    // Translates names and descriptions for a data-language prefix: the
    // prefix's dictionary first, then the English one.
    void translate_data(const ka::install::KaInstall& install,
                        std::optional<std::string_view> prefix);

    // The app's "impossible" setting: the sell and resurrection price
    // percentage, set before the content is shared.
    void set_price_percent(std::int32_t percent) { globals_.price_percent = percent; }

    const std::vector<ka::data::UnitDef>& units() const { return units_; }
    const std::vector<ka::data::ArtefactDef>& items() const { return items_; }
    const std::vector<ka::data::SpellDef>& spells() const { return spells_; }
    const ka::data::GlobalOptions& globals() const { return globals_; }
    const ExperimentalRules& rules() const { return rules_; }
    bool three_rows() const { return three_rows_; }
    std::uint8_t columns() const { return columns_; }
    // The squad formation of this content's shape.
    formation::Formation formation() const { return {three_rows_, columns_}; }

    // Lookups by id reach the last definition of an id. `unit`, `item`,
    // `unit_key`, `item_key` and `sources` end the program (through the
    // panic path) on an id the content lacks: "no unit 7", "no item 7".
    const ka::data::UnitDef& unit(UnitId id) const;
    const ka::data::UnitDef* try_unit(UnitId id) const;
    const ka::data::ArtefactDef& item(ItemId id) const;
    const ka::data::ArtefactDef* try_item(ItemId id) const;
    // The first spell of that id.
    const ka::data::SpellDef* spell(std::uint32_t id) const;

    // The "Key" extra value, else "unit12" / "item7".
    std::string unit_key(UnitId id) const;
    std::string item_key(ItemId id) const;
    // The first unit in list order whose key equals the text. A linear scan
    // that builds a string per unit: for set-up code.
    std::optional<UnitId> unit_by_key(std::string_view key) const;
    // The "Sources" words of the item, else a default by cost and type.
    std::vector<ItemSource> sources(ItemId id) const;

    // Gold per day for a unit of this kind.
    std::int64_t wage(UnitId id) const;
    // Leader and Event pay nothing and never look the unit up.
    std::int64_t wage_for(UnitId id, WageKind kind) const;
    // Elemental units are paid and charged in mana.
    bool paid_in_mana(UnitId id) const;
    // Experience from `level` to the next; levels below 1 count as 1.
    std::int32_t xp_to_next(UnitId id, std::int32_t level) const;
    // "StartGold" of the class's hero unit, else 100.
    std::int32_t start_gold(HeroClass hero) const;
    // The spell ids of "StartSpells" of the class's hero unit.
    std::vector<std::uint8_t> start_spells(HeroClass hero) const;
    // Tactical worth of a unit of this kind at a level (below 1 counts as
    // 1), at least 1; memoised per (unit, level).
    std::int32_t tactical_cost(UnitId id, std::int32_t level) const;

  private:
    // Starts empty in every copy; the lock is held only for a lookup or an
    // insert.
    class CostCache {
      public:
        CostCache() = default;
        CostCache(const CostCache&) {}
        CostCache& operator=(const CostCache&) {
            clear();
            return *this;
        }
        std::optional<std::int32_t> find(std::uint64_t key) const;
        void insert(std::uint64_t key, std::int32_t value) const;
        std::size_t size() const;
        void clear() const;

      private:
        mutable std::mutex mutex_;
        mutable std::unordered_map<std::uint64_t, std::int32_t> map_;
    };

    void build_indexes();

    std::vector<ka::data::UnitDef> units_;
    std::vector<ka::data::ArtefactDef> items_;
    std::vector<ka::data::SpellDef> spells_;
    ka::data::GlobalOptions globals_;
    ExperimentalRules rules_;
    std::unordered_map<std::uint32_t, std::size_t> unit_index_;
    std::unordered_map<std::uint32_t, std::size_t> item_index_;
    CostCache cost_cache_;
    bool three_rows_ = true;
    std::uint8_t columns_ = 6;

    friend struct ContentProbe;  // tests look at the cost cache
};

}  // namespace rules::content
