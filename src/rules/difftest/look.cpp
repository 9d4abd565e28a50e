// What the player would see after an action: the screen in front and the
// lists its window offers, with the slots the actions use and the prices the
// windows show; and the battle figures of the fighters.
#include <algorithm>
#include <optional>
#include <string_view>

#include "base/num.h"
#include "ka/data/spells.h"
#include "record/value.h"
#include "rules/content/content.h"
#include "rules/day/casting.h"
#include "rules/day/event_world.h"
#include "rules/difftest/names.h"
#include "rules/difftest/runner.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"

namespace difftest {

namespace {

using record::Value;
using Object = Value::Object;
using rules::world::LocationKind;

// The window's tab names, by tab value.
constexpr std::string_view TAB_NAMES[] = {"MainHall", "Barracks",  "Garrison", "Store",
                                          "Market",   "Sanctuary", "Tribute",  "Shipyard"};

constexpr std::uint8_t RANGER = 3;  // the game's archetype of the Ranger class

Value object(Object members) {
    return Value(std::move(members));
}

// An id the tables lack gives an empty name, so its entry is still listed and the slots after it
// do not shift. The view points into the content tables.
std::string_view item_name(const rules::content::Content& content, rules::content::ItemId id) {
    const ka::data::ArtefactDef* def = content.try_item(id);
    return def ? std::string_view(def->name) : std::string_view();
}

// At least 1, because the resurrection price divides by it.
std::int32_t price_scale(const rules::content::Content& content) {
    return std::max(content.globals().price_percent, 1);
}

// n / d rounded to the nearest whole number, halves to the even one; n ≥ 0,
// d ≥ 1.
std::int64_t div_half_even(std::int64_t n, std::int64_t d) {
    // Worked cases: 8/3 has quotient 2 and remainder 2, and twice the remainder, 4, is over 3, so
    // it gives 3. 5/2 is an exact half with an even quotient and stays 2; 7/2 is a half with an
    // odd quotient and goes up to 4.
    std::int64_t q = n / d;
    const std::int64_t twice = 2 * (n % d);
    if (twice > d || (twice == d && (q & 1) != 0)) ++q;
    return q;
}

// The order of the tests is the order of precedence: an ended game hides everything, a dialog
// hides the screen under it, and in a dialog an offer goes before a question. look() lists a
// building's contents only for the answer "building", so a dialog over the window also hides its
// lists.
std::string_view screen_name(const Screen& screen, const std::deque<QueuedDialog>& dialogs) {
    if (screen.ended()) return "ended";
    if (!dialogs.empty()) {
        if (dialogs.front().offer) return "offer";
        if (dialogs.front().question) return "question";
        return "dialog";
    }
    if (screen.map()) return "map";
    if (screen.building()) return "building";
    return "battle";
}

// Sums the income of the player's towns, castles and forts; what other kinds of location bring in
// is left out.
std::int32_t income_of(const rules::game::Game& g) {
    const std::int64_t s = price_scale(*g.content);
    std::int64_t sum = 0;
    for (const rules::world::Location& l : g.world.locations) {
        if (!std::holds_alternative<rules::world::PlayerOwner>(l.owner)) continue;
        if (l.kind != LocationKind::Town && l.kind != LocationKind::Castle &&
            l.kind != LocationKind::Fort) {
            continue;
        }
        // Each location is scaled and cut to a whole number before it is added. At 150 percent,
        // two incomes of 5 give 7 and 7, so 14, where scaling the sum would give 15.
        sum += std::int64_t{l.gold_income} * s / 100;
    }
    return base::sat_narrow<std::int32_t>(sum);
}

// Adds up the wages of the living units, then lowers the sum if one of them has the AddPayment
// bonus. The sums saturate, so huge wages stop at the limit instead of wrapping round.
std::int32_t wages_of(const rules::game::Game& g) {
    const rules::content::Content& content = *g.content;
    const ka::data::Bonus add_payment(ka::data::Bonus::AddPayment);
    std::int64_t sum = 0;
    bool rear_service = false;
    for (const rules::units::Unit& u : g.squad) {
        if (u.hp <= 0) continue;
        // A kind the tables lack has no wage (and no stats to ask).
        if (!content.try_unit(u.def)) continue;
        // Asked before the two skips below, so a living unit that draws no wage itself can still
        // lower the wages of the others.
        if (!rear_service) rear_service = u.stats(content).has(add_payment);
        if (content.rules().free_units) continue;
        // Only a unit on the Recruit wage is left out for being paid in mana; the same kind on
        // another wage still counts.
        if (u.wage_kind == rules::content::WageKind::Recruit && content.paid_in_mana(u.def)) {
            continue;
        }
        sum = base::saturating_add(sum, content.wage_for(u.def, u.wage_kind));
    }
    if (rear_service) {
        // The factor is 178/256 with the flat rule or when there is stored income, and 78/256
        // otherwise. A sum of 1000 becomes 695 or 304, the fraction being dropped.
        const bool flat = content.rules().rear_service_flat || g.stored_income != 0;
        sum = base::saturating_mul(sum, std::int64_t{flat ? 178 : 78}) / 256;
    }
    return base::sat_narrow<std::int32_t>(sum);
}

// Lists the spell book with the mana each spell costs this hero.
Value book_of(const rules::game::Game& g) {
    const rules::content::Content& content = *g.content;
    Value::Array out;
    std::optional<bool> caster;  // asked once, when a cost needs it
    for (std::size_t slot = 0; slot < g.spells.size(); ++slot) {
        // An entry without a definition is left out, but slot stays the index in the book, which
        // is what Runner::cast expects.
        const ka::data::SpellDef* def = content.spell(g.spells[slot]);
        if (!def) continue;
        std::int32_t mana = def->cost_mana;
        // The two reductions exclude each other. A cost of 7 is 3 for a Ranger, 5 for another hero
        // with a caster in the army, and 7 with neither.
        if (g.archetype == RANGER) {
            mana /= 2;
        } else {
            if (!caster) caster = rules::magic::caster_in_army(g);
            if (*caster) mana = base::sat_narrow<std::int32_t>(std::int64_t{mana} * 4 / 5);
        }
        // The same test makes Runner::cast demand a target army, so this flag tells a reader of
        // the list which entries need one.
        const bool enemy = def->target == ka::data::SpellTarget::Enemy ||
                           def->target == ka::data::SpellTarget::OneEnemy;
        out.push_back(object({{"enemy", enemy},
                              {"id", g.spells[slot]},
                              {"mana", mana},
                              {"name", std::string_view(def->name)},
                              {"slot", slot}}));
    }
    return out;
}

// Slots number the filled cells only: an item, an empty cell and an item give slots 0 and 1.
// Runner::equip counts the same way, so the two have to change together.
Value pack_of(const rules::game::Game& g) {
    Value::Array out;
    std::size_t slot = 0;
    for (const auto& cell : g.pack.cells) {
        if (!cell) continue;
        out.push_back(object(
            {{"id", cell->value}, {"name", item_name(*g.content, *cell)}, {"slot", slot++}}));
    }
    return out;
}

// The building keys of the location the hero stands in.
void building_keys(const rules::game::Game& g, const rules::world::Location& l, Object& view) {
    // Adds the lists of the open window to view. A key that does not apply is left out, not
    // written empty: "goods" and "sell" need a shop, "recruits" and "services" the Barracks tab,
    // while "hall" and "spells" need at least one entry.
    const rules::content::Content& content = *g.content;
    view.push_back({"building", object({{"id", l.id}, {"kind", name_of(l.kind)}})});

    const rules::town::Tabs tabs = rules::town::tabs_here(g);
    Value::Array tab_names;
    for (const rules::town::Tab t : tabs.view()) {
        // The tab's value is the index, so TAB_NAMES has to keep the order of Tab and gain a name
        // for every new value.
        tab_names.emplace_back(TAB_NAMES[static_cast<std::size_t>(t)]);
    }
    view.push_back({"tabs", std::move(tab_names)});

    if (l.shop) {
        Value::Array goods;
        std::size_t slot = 0;
        for (const auto& place : l.shop->places) {
            if (!place) continue;
            goods.push_back(object({{"id", place->item.value},
                                    {"name", item_name(content, place->item)},
                                    {"price", rules::economy::buy_price(g, place->item)},
                                    {"slot", slot++}}));
        }
        view.push_back({"goods", std::move(goods)});
        Value::Array sell;
        // Counting starts again for the second list. The test on each cell is the one in
        // Runner::sell, which finds the cell by the same count.
        slot = 0;
        for (const auto& cell : g.pack.cells) {
            if (!cell || !rules::economy::can_sell(g, *cell)) continue;
            sell.push_back(object({{"id", cell->value},
                                   {"price", rules::economy::sell_price(g, *cell)},
                                   {"slot", slot++}}));
        }
        view.push_back({"sell", std::move(sell)});
    }

    if (tabs.has(rules::town::Tab::Barracks)) {
        Value::Array recruits;
        for (const rules::world::Recruit& r : l.recruits) {
            // No stock value means no limit and the recruit is shown; a stock of 0 or less hides
            // it. The slot written is the recruit's own number, so hiding one leaves the others as
            // they were.
            if (r.stock && *r.stock <= 0) continue;
            const ka::data::UnitDef* def = content.try_unit(r.unit);
            recruits.push_back(
                object({{"name", def ? std::string_view(def->name) : std::string_view()},
                        {"price", def ? std::max(def->cost, 0) : 0},
                        {"slot", r.slot},
                        {"type", r.unit.value}}));
        }
        view.push_back({"recruits", std::move(recruits)});

        Value::Array services;
        const bool raises = rules::town::resurrects_here(g);
        // Kept from going negative, since div_half_even needs a numerator of 0 or more; the unit's
        // cost is held at 0 or more for the same reason.
        const std::int64_t rc = std::max(content.globals().resurect_const, 0);
        for (std::size_t u = 0; u < g.squad.size(); ++u) {
            // A unit gets at most one service. One with a heal price is offered healing; one
            // without is offered resurrection if it has no hit points left and the place raises
            // the dead. The unit number is the index in the squad.
            if (const auto heal = rules::economy::heal_price(g, u)) {
                services.push_back(object({{"op", "heal"}, {"price", heal->first}, {"unit", u}}));
            } else if (g.squad[u].hp < 1 && raises) {
                const ka::data::UnitDef* def = content.try_unit(g.squad[u].def);
                const std::int64_t cost = def ? std::max(def->cost, 0) : 0;
                // With a constant of 50 and a scale of 100, a cost of 25 gives 1250/100, a half
                // that falls to the even 12, while a cost of 35 gives 17.5 and rises to 18.
                const std::int64_t p = div_half_even(cost * rc, price_scale(content));
                services.push_back(object({{"op", "resurrect"},
                                           {"price", base::sat_narrow<std::int32_t>(p)},
                                           {"unit", u}}));
            }
        }
        view.push_back({"services", std::move(services)});
    }

    if (g.script) {
        // The script reads the game through this reader when it works out which hall entries are
        // on offer.
        rules::script::GameReader reader(g);
        const std::vector<std::uint16_t> hall = (*g.script)->hall(reader);
        if (!hall.empty()) {
            Value::Array entries;
            for (std::size_t i = 0; i < hall.size(); ++i) {
                entries.push_back(object({{"event", hall[i]}, {"slot", i}}));
            }
            view.push_back({"hall", std::move(entries)});
        }
    }

    // Slots are indexes into the same list that Runner::learn takes its spell from. Spells already
    // known are flagged here, not dropped, so the numbers still fit.
    const auto spells = rules::town::spells_here(g);
    if (!spells.empty()) {
        Value::Array entries;
        for (std::size_t i = 0; i < spells.size(); ++i) {
            const ka::data::SpellDef& s = *spells[i];
            entries.push_back(object({{"id", s.id},
                                      {"known", rules::town::knows_spell(g, s.id)},
                                      {"name", std::string_view(s.name)},
                                      {"price", s.cost_gold},
                                      {"slot", i}}));
        }
        view.push_back({"spells", std::move(entries)});
    }
}

// Gives the fighter's stats and the changes from buffs as separate figures and adds nothing up.
// The building's defence belongs to the team, so it is the same for all fighters of one side.
Value fighter_raw(const rules::battle::Battle& b, const rules::battle::Fighter& f) {
    using ka::data::Stat;
    const auto& s = f.stats;
    return object({{"ab", s[Stat::AttackBlow]},
                   {"as", s[Stat::AttackShot]},
                   {"atk_mod", f.buff.attack},
                   {"bld_def", b.building_defence(f.team)},
                   {"db", s[Stat::DefenceBlow]},
                   {"def_mod", f.buff.defence},
                   {"ds", s[Stat::DefenceShot]},
                   {"init", s[Stat::Initiative]},
                   {"init_mod", f.buff.initiative},
                   {"manevers", s[Stat::Manevres]},
                   {"maxhp", s[Stat::Hits]},
                   {"mp", s[Stat::MagicPower]}});
}

}  // namespace

// Null before a game exists. The screen, income, wages, book and pack are written whenever there
// is one; the other keys depend on the situation.
record::Value Runner::look() const {
    if (!game) return nullptr;
    const rules::game::Game& g = *game;
    Object view;
    const std::string_view shown = screen_name(screen, dialogs);
    view.push_back({"screen", shown});
    view.push_back({"income", income_of(g)});
    view.push_back({"wages", wages_of(g)});
    if (!dialogs.empty() && dialogs.front().script_window) {
        view.push_back({"event", *dialogs.front().script_window});
    }
    view.push_back({"book", book_of(g)});
    view.push_back({"pack", pack_of(g)});
    // An offer is tied to the location it was made in and is shown only while the hero stands
    // there.
    if (g.offer && g.location && g.offer->first == *g.location) {
        view.push_back({"offer", name_of(g.offer->second)});
    }
    if (shown == "building" && g.location && *g.location < g.world.locations.size()) {
        building_keys(g, g.world.locations[static_cast<std::size_t>(*g.location)], view);
    }
    return object(std::move(view));
}

// Null outside a battle, which run_lines() writes as the step's "meta".
record::Value Runner::raw() const {
    const auto* on = std::get_if<Screen::Battle>(&screen.now);
    if (!on) return nullptr;
    const rules::battle::Battle& b = on->battle;
    Value::Array player;
    Value::Array enemy;
    for (const rules::battle::Fighter& f : b.fighters) {
        // Fighters no longer standing are left out, so a place in the array does not identify a
        // fighter from one step to the next.
        if (!f.standing()) continue;
        (f.team == rules::battle::Team::Player ? player : enemy).push_back(fighter_raw(b, f));
    }
    Value::Array sides;
    // The player's side comes first, and both arrays are written even when one is empty, so the
    // index alone tells the sides apart.
    sides.emplace_back(std::move(player));
    sides.emplace_back(std::move(enemy));
    return object({{"battle_raw", object({{"side", std::move(sides)}})}});
}

}  // namespace difftest
