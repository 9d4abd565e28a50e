// A world for the map-event engine that logs every call, and small builders
// of events and engines made in code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ka/kam.h"
#include "rules/events/engine.h"

namespace rules::events::testing {

// Logs each call as its name and arguments ("give_item 5"). Units added
// join the squad and items given go to the pack, so later calls see them.
class FakeWorld : public EventWorld {
  public:
    // Queries are logged as well as changes, in call order. Nothing here trims it, so a test that
    // looks at one step clears it first.
    std::vector<std::string> log;

    std::uint64_t clock = 1000;
    std::uint8_t archetype = 1;
    std::int32_t level = 0;
    std::uint32_t hp = 10;
    std::int32_t gold_held = 0;
    std::int32_t mana_held = 0;
    std::int64_t strength = 0;
    std::map<std::uint16_t, BuildingState> buildings;
    // With this single starting unit hero_alone() is true; a test that empties the squad makes it
    // false.
    std::vector<UnitRecord> squad = {{.kind = 1, .hp = 10}};
    std::map<std::uint8_t, std::vector<std::vector<UnitRecord>>> factions;
    PlayerItems items;
    std::map<std::uint8_t, std::vector<std::uint8_t>> faction_items;
    // Each set is independent: an army in neither `active` nor `inactive` answers false to both
    // queries. `away` is read inverted, so an army counts as at home unless listed.
    std::set<std::uint8_t> defeated, beaten, active, inactive, away;
    std::optional<Place> where;  // the building or point the hero is in
    bool variant_rules = false;
    bool spells_known = true;
    // What random() returns whatever range it is asked for, so a test must pick a value that fits
    // the range.
    std::int32_t drawn = 0;
    bool army_there = true;

    // The calls whose names are among `names`, in order.
    std::vector<std::string> calls(std::initializer_list<std::string_view> names) const {
        std::vector<std::string> out;
        for (const auto& line : log) {
            // A call without arguments has no space in its line, so find gives npos and substr
            // keeps the whole line. "give_item 5" yields "give_item", which must match a given
            // name exactly, not just as a prefix.
            const std::string_view name = std::string_view(line).substr(0, line.find(' '));
            if (std::find(names.begin(), names.end(), name) != names.end()) out.push_back(line);
        }
        return out;
    }

    std::uint64_t now() override {
        note("now");
        return clock;
    }
    std::uint8_t hero_archetype() override {
        note("hero_archetype");
        return archetype;
    }
    std::int32_t hero_level() override {
        note("hero_level");
        return level;
    }
    std::uint32_t hero_hp() override {
        note("hero_hp");
        return hp;
    }
    std::int32_t gold() override {
        note("gold");
        return gold_held;
    }
    std::int32_t mana() override {
        note("mana");
        return mana_held;
    }
    std::uint32_t squad_count() override {
        note("squad_count");
        return static_cast<std::uint32_t>(squad.size());
    }
    std::int64_t army_strength() override {
        note("army_strength");
        return strength;
    }
    std::optional<BuildingState> building_state(std::uint16_t b) override {
        note("building_state", b);
        const auto it = buildings.find(b);
        // A building the test did not set up answers with no state at all, which differs from a
        // default BuildingState.
        if (it == buildings.end()) return std::nullopt;
        return it->second;
    }
    std::vector<UnitRecord> player_units() override {
        note("player_units");
        return squad;
    }
    std::vector<std::vector<UnitRecord>> faction_units(std::uint8_t f) override {
        note("faction_units", f);
        // Indexing the map adds an empty entry for an unknown faction, so the answer is an empty
        // list and not an error. faction_worn_items works the same way.
        return factions[f];
    }
    PlayerItems player_items() override {
        note("player_items");
        return items;
    }
    std::vector<std::uint8_t> faction_worn_items(std::uint8_t f) override {
        note("faction_worn_items", f);
        return faction_items[f];
    }
    bool player_defeated(std::uint8_t a) override {
        note("player_defeated", a);
        return defeated.contains(a);
    }
    bool army_beaten_by_anyone(std::uint8_t a) override {
        note("army_beaten_by_anyone", a);
        return beaten.contains(a);
    }
    bool army_active(std::uint8_t a) override {
        note("army_active", a);
        return active.contains(a);
    }
    bool army_inactive(std::uint8_t a) override {
        note("army_inactive", a);
        return inactive.contains(a);
    }
    bool army_at_home(std::uint8_t a) override {
        note("army_at_home", a);
        return !away.contains(a);
    }
    std::optional<Place> place() override {
        note("place");
        return where;
    }
    std::optional<Place> point() override {
        note("point");
        // Shares `where` with place(): when it holds a Point both calls return it, but when it
        // holds another kind of place only place() does.
        if (where && std::holds_alternative<Point>(*where)) return where;
        return std::nullopt;
    }
    void add_experience(std::int32_t v) override { note("add_experience", v); }
    void add_gold(std::int32_t v) override {
        note("add_gold", v);
        // Later gold() calls see the new total. There is no floor, so a negative amount larger
        // than the holding leaves gold_held below zero.
        gold_held += v;
    }
    // Only logged, unlike add_gold: mana_held stays as the test set it. add_experience likewise
    // leaves `level` alone.
    void add_mana(std::int32_t v) override { note("add_mana", v); }
    void add_unit(std::uint8_t kind, std::uint8_t named, bool from_army,
                  std::uint8_t army) override {
        note("add_unit", kind, named, from_army, army);
        // The new unit goes to the end of the squad with 1 hp and the added mark, so existing
        // slots keep their numbers and hero_alone() changes its answer. from_army and army appear
        // only in the log.
        squad.push_back({.kind = kind, .hp = 1, .named = named, .added = 1});
    }
    bool hero_alone() override {
        note("hero_alone");
        return squad.size() == 1;
    }
    void arrange_joined(bool alone) override { note("arrange_joined", alone); }
    void remove_unit(std::size_t slot, bool named, bool to_army, std::uint8_t army) override {
        note("remove_unit", slot, named, to_army, army);
        // `slot` indexes the squad as it stands now. Erasing closes the gap: after removing slot 1
        // of three units, the former slot 2 is slot 1, so a caller removing several must allow for
        // the shift. A slot past the end is logged but changes nothing, since erasing there would
        // be undefined.
        if (slot < squad.size()) squad.erase(squad.begin() + static_cast<std::ptrdiff_t>(slot));
    }
    void give_item(std::uint8_t a) override {
        note("give_item", a);
        items.pack.push_back(a);
    }
    bool take_item(std::uint8_t a) override {
        note("take_item", a);
        // The pack is searched before the worn items and one copy goes per call: with item 5 in
        // both, the first call empties it from the pack, the second from the worn list, and a
        // third returns false.
        for (auto* list : {&items.pack, &items.worn}) {
            if (const auto it = std::find(list->begin(), list->end(), a); it != list->end()) {
                list->erase(it);
                return true;
            }
        }
        return false;
    }
    void learn_spell(std::uint8_t s) override { note("learn_spell", s); }
    void apply_spell(std::uint8_t s) override { note("apply_spell", s); }
    // The army calls from here on just log; `active`, `inactive` and `away` do not change, so
    // queries keep giving the answers the test set up.
    void activate_army(std::uint8_t a) override { note("activate_army", a); }
    void deactivate_army(std::uint8_t a) override { note("deactivate_army", a); }
    void show_army(std::uint8_t a) override { note("show_army", a); }
    void move_army_to_hero(std::uint8_t a) override { note("move_army_to_hero", a); }
    void light_lantern(std::uint16_t l) override { note("light_lantern", l); }
    void shown_by(std::uint16_t e) override { note("shown_by", e); }
    void change_patrol(std::uint8_t a, std::int8_t c) override { note("change_patrol", a, c); }
    void set_hero_class(std::uint8_t c) override { note("set_hero_class", c); }
    void start_battle(std::uint8_t a) override { note("start_battle", a); }
    void delay_player(std::uint32_t m) override {
        note("delay_player", m);
        // Moves the clock that now() reports, so time checks after a delay see it: a delay of 60
        // from minute 1000 gives 1060.
        clock += m;
    }
    void equip_unit(ArmyRef r, std::uint8_t s, std::uint32_t a) override {
        note("equip_unit", r, s, a);
    }
    void replace_unit(ArmyRef r, std::uint8_t s, std::uint8_t k) override {
        note("replace_unit", r, s, k);
    }
    void set_army_speed(ArmyRef r, std::int32_t c) override { note("set_army_speed", r, c); }
    void set_faction(ArmyRef r, std::uint8_t f) override { note("set_faction", r, f); }
    void set_relation(ArmyRef r, std::uint8_t t, std::uint16_t a) override {
        note("set_relation", r, t, a);
    }
    void set_spells(ArmyRef r, std::optional<std::uint8_t> s,
                    std::array<std::uint8_t, 4> sp) override {
        // A missing slot is logged as -1, which no std::uint8_t slot can produce, so it stays
        // distinct from slot 0.
        note("set_spells", r, s ? int{*s} : -1, sp[0], sp[1], sp[2], sp[3]);
    }
    void set_named_unit(ArmyRef r, std::uint8_t s, std::uint8_t c, std::uint8_t code) override {
        note("set_named_unit", r, s, c, code);
    }
    void give_unit_xp(ArmyRef r, std::optional<std::uint8_t> s, std::int16_t x) override {
        note("give_unit_xp", r, s ? int{*s} : -1, x);
    }
    bool build() override {
        note("build");
        return variant_rules;
    }
    bool has_spells(ArmyRef r, bool one, std::int32_t slot,
                    std::span<const std::uint8_t> spells) override {
        std::string list;
        // The spells become a single log argument with a comma after each one: 3 and 7 give
        // "3,7,". An empty list gives empty text, so the logged line then ends in a space.
        for (auto s : spells) list += std::to_string(s) + ",";
        note("has_spells", r, one, slot, list);
        return spells_known;
    }
    void forget_spell(std::uint8_t s) override { note("forget_spell", s); }
    void set_army_model(ArmyRef r, std::uint8_t f) override { note("set_army_model", r, f); }
    std::int32_t random(std::int32_t lo, std::int32_t hi) override {
        note("random", lo, hi);
        return drawn;
    }
    void set_army_target(std::uint8_t a, std::int32_t c, std::int32_t r) override {
        note("set_army_target", a, c, r);
    }
    bool army_at(std::uint8_t a, std::int32_t c, std::int32_t r) override {
        note("army_at", a, c, r);
        // One answer for every army and position; set_army_target does not affect it.
        return army_there;
    }
    // `where` is untouched, so place() and point() answer as before the teleport.
    void teleport_player(std::int32_t c, std::int32_t r) override { note("teleport_player", c, r); }

  private:
    // These two overloads win over the template for strings and bools. Everything else is cast to
    // a 64-bit integer, which also lets enum values through as their numbers.
    static std::string text(const std::string& v) { return v; }
    static std::string text(bool v) { return v ? "true" : "false"; }
    template <class T>
    static std::string text(T v) {
        return std::to_string(static_cast<std::int64_t>(v));
    }
    template <class... A>
    void note(std::string_view name, A... args) {
        // Arguments are appended left to right, each after one space, so note("add_unit", 3, 0,
        // false, 2) logs "add_unit 3 0 false 2". Tests compare against this exact text, so a
        // change in argument order or format changes what they must expect.
        std::string line(name);
        ((line += " " + text(args)), ...);
        log.push_back(std::move(line));
    }
};

// A global event (kind 1) due at any time from minute 0 and never firing
// twice in a run: no duration, no repeat.
inline ka::kam::Event global_event() {
    // Fields other than the kind keep the defaults of ka::kam::Event; callers set what they need
    // on the returned copy, such as start_time or results.
    ka::kam::Event e;
    e.kind = 1;
    return e;
}

// An engine of `events` with no places and no victory or defeat event.
inline EventEngine engine_of(std::vector<ka::kam::Event> events,
                             std::vector<std::pair<Place, std::vector<std::uint16_t>>> places = {},
                             std::uint16_t victory = 0, std::uint16_t defeat = 0) {
    return EventEngine::from_parts(std::move(events), places, victory, defeat);
}

}  // namespace rules::events::testing
