/*
 * Keeps an editable set-up of two armies, turns it into a battle that can be played, and rebuilds
 * a set-up from an existing battle. A Pick holds only a unit id, a level and item ids; unit()
 * expands it into a full unit whenever one is needed, so fitting an item, listing wearable ones
 * and building the battle apply the same rules. A Session wraps this for play: start_round cleans
 * the set-up, builds the battle, saves the thread's rule counters and begins, and end_round puts
 * the counters back.
 */
#include "rules/battle/custom.h"

#include "rules/battle/ai.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace rules::custom {

namespace {

std::optional<content::UnitId> unit_id(const content::Content& c, std::int32_t id) {
    // The sign is tested before the cast, since -1 would otherwise turn into 4294967295 and be
    // looked up as an id.
    if (id < 0 || !c.try_unit(content::UnitId(static_cast<std::uint32_t>(id)))) return std::nullopt;
    return content::UnitId(static_cast<std::uint32_t>(id));
}

const ka::data::ArtefactDef* item_def(const content::Content& c, std::int32_t id) {
    if (id < 0) return nullptr;
    return c.try_item(content::ItemId(static_cast<std::uint32_t>(id)));
}

bool wide_shape(bool three_rows, std::uint8_t cols) {
    // Both conditions must hold; any other shape counts as narrow, which battle() plays with four
    // columns.
    return three_rows && cols == 6;
}

}  // namespace

std::int32_t clamp_level(std::int32_t level) {
    return std::clamp(level, MIN_LEVEL, MAX_LEVEL);
}

Setup Setup::make(const content::Content& content) {
    Setup s;
    // Takes the first three usable units at level 1 without items, or fewer if the content has
    // fewer. The second side starts as an equal but separate copy.
    for (const std::int32_t id : choices(content)) {
        if (s.sides[0].size() == 3) break;
        s.sides[0].push_back(Pick{id, 1, {}});
    }
    s.sides[1] = s.sides[0];
    s.wide = wide_shape(content.three_rows(), content.columns());
    return s;
}

// Refuses a third side or a full one. The unit id is not checked here; fit() drops unknown ones
// and battle() refuses them.
bool Setup::add(std::size_t side, std::int32_t unit) {
    if (side > 1 || sides[side].size() >= capacity()) return false;
    sides[side].push_back(Pick{unit, 1, {}});
    return true;
}

void Setup::remove(std::size_t side, std::size_t pick) {
    if (side > 1 || pick >= sides[side].size()) return;
    // Later picks move down by one, so indexes a caller holds past this one no longer name the
    // same pick.
    sides[side].erase(sides[side].begin() + static_cast<std::ptrdiff_t>(pick));
}

void Setup::set_level(std::size_t side, std::size_t pick, std::int32_t level) {
    if (side > 1 || pick >= sides[side].size()) return;
    sides[side][pick].level = clamp_level(level);
}

base::Result<void, items::EquipError> Setup::wear(const content::Content& content, std::size_t side,
                                                  std::size_t pick, std::int32_t item) {
    if (side > 1 || pick >= sides[side].size()) return base::err(items::EquipError::NotAllowed);
    Pick& p = sides[side][pick];
    if (!unit_id(content, p.unit)) return base::err(items::EquipError::NotAllowed);
    if (!item_def(content, item)) return base::err(items::EquipError::NoSuchItem);
    // The trial unit already wears the pick's earlier items, so the new one is judged beside them.
    // Only the item id is stored; unit() works out the cell again each time by replaying the list
    // in order.
    const units::Unit u = unit(content, p, formation::Row::Front, 0);
    const auto cell =
        items::slot_for(content, u, content::ItemId(static_cast<std::uint32_t>(item)));
    if (!cell) return base::err(cell.error());
    p.items.push_back(item);
    return {};
}

void Setup::take_off(std::size_t side, std::size_t pick, std::size_t item) {
    if (side > 1 || pick >= sides[side].size()) return;
    std::vector<std::int32_t>& list = sides[side][pick].items;
    if (item >= list.size()) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(item));
}

const std::vector<Pick>& Setup::army(std::size_t side) const {
    // An index above 1 reads the second side, unlike the editing methods, which ignore such an
    // index.
    return sides[std::min<std::size_t>(side, 1)];
}

bool Setup::ready() const {
    return !sides[0].empty() && !sides[1].empty();
}

// Unknown units go before the cut to capacity, so they don't push out known ones. The cut drops
// picks from the end.
void Setup::fit(const content::Content& content) {
    for (std::vector<Pick>& side : sides) {
        std::erase_if(side, [&](const Pick& p) { return !unit_id(content, p.unit); });
        for (Pick& p : side)
            std::erase_if(p.items, [&](std::int32_t i) { return item_def(content, i) == nullptr; });
        if (side.size() > capacity()) side.resize(capacity());
    }
}

std::optional<battle::Battle> Setup::battle(const content::Content& content, bool expert_ai) const {
    if (!ready()) return std::nullopt;
    for (const std::vector<Pick>& side : sides) {
        for (const Pick& p : side) {
            // Only a fitted set-up is fought.
            if (!unit_id(content, p.unit)) return std::nullopt;
        }
    }
    // The battle needs content with its own formation, so a changed version is made and shared
    // with it. The units are built from that same version.
    auto shared =
        std::make_shared<const content::Content>(content.with_formation(true, wide ? 6 : 4));
    std::vector<std::pair<std::uint32_t, units::Unit>> mine;
    // Sources start at 1 because Fighter::make marks source 0 as the hero; no custom unit gets
    // that mark.
    for (std::size_t i = 0; i < sides[0].size(); ++i)
        mine.emplace_back(static_cast<std::uint32_t>(i + 1),
                          unit(*shared, sides[0][i], formation::Row::Front, 0));
    std::vector<units::Unit> theirs;
    // Every unit is given the first front cell. Battle::create moves the ones that collide to free
    // cells, and auto_arrange then places each side.
    for (const Pick& p : sides[1]) theirs.push_back(unit(*shared, p, formation::Row::Front, 0));
    battle::Battle b = battle::Battle::create(shared, mine, theirs, false);
    b.ai_level = expert_ai ? 2 : 1;
    battle::auto_arrange(b, battle::Team::Player);
    battle::auto_arrange(b, battle::Team::Enemy);
    return b;
}

Setup from_battle(const battle::Battle& b) {
    Setup s;
    for (const battle::Fighter& f : b.fighters) {
        // Fighters at zero hit points are left out, including those still marked as dying, so a
        // set-up taken from a fought battle holds only the survivors.
        if (f.hp <= 0) continue;
        std::vector<Pick>& side = s.sides[battle::side_of(f.team)];
        if (side.size() >= Setup::capacity()) continue;
        Pick p{static_cast<std::int32_t>(f.def), clamp_level(f.level), {}};
        for (const auto& cell : f.equipment) {
            if (cell) p.items.push_back(static_cast<std::int32_t>(cell->value));
        }
        side.push_back(std::move(p));
    }
    s.wide = wide_shape(b.formation.three_rows, b.formation.cols);
    return s;
}

// Level is set before the items so that the slot checks and hit point maximum see it. Items are
// put on in list order, giving earlier ones first claim on a cell; one that is unknown or no
// longer fits is skipped without an error.
units::Unit unit(const content::Content& content, const Pick& pick, formation::Row row,
                 std::uint8_t col) {
    units::Unit u = units::Unit::make(
        content, content::UnitId(static_cast<std::uint32_t>(pick.unit)), row, col);
    u.level = clamp_level(pick.level);
    for (const std::int32_t id : pick.items) {
        if (!item_def(content, id)) continue;
        const content::ItemId item(static_cast<std::uint32_t>(id));
        const auto cell = items::slot_for(content, u, item);
        if (!cell) continue;
        // The maximum is read before the item goes on, because follow_max needs the old value to
        // compare with.
        const std::int32_t before = u.max_hp(content);
        u.items[*cell] = item;
        u.follow_max(content, before);
    }
    // Comes last so that the unit is healed to the maximum its level and items give.
    u.heal_full(content);
    return u;
}

std::vector<std::int32_t> choices(const content::Content& content) {
    std::vector<std::int32_t> out;
    for (const ka::data::UnitDef& u : content.units()) {
        // Units without hit points are not offered as picks.
        if (u.hits > 0) out.push_back(static_cast<std::int32_t>(u.global_index));
    }
    return out;
}

std::vector<listings::PickerEntry> unit_list(const content::Content& content,
                                             std::string_view query) {
    return listings::unit_list(content, query);
}

std::vector<std::int32_t> wearable(const content::Content& content, const Pick& pick) {
    std::vector<std::int32_t> out;
    // Must come before unit(), which doesn't check the id itself. An unknown unit gets an empty
    // list.
    if (!unit_id(content, pick.unit)) return out;
    const units::Unit u = unit(content, pick, formation::Row::Front, 0);
    for (const ka::data::ArtefactDef& item : content.items()) {
        if (items::slot_for(content, u, content::ItemId(item.global_index)))
            out.push_back(static_cast<std::int32_t>(item.global_index));
    }
    return out;
}

// With a pick, only items it could wear beside its present ones are considered; with null, all
// items are. The tab narrows by item type, the query by text, and sorting comes last, on what
// remains.
std::vector<listings::PickerEntry> item_list(const content::Content& content, const Pick* pick,
                                             std::uint8_t tab, std::uint8_t price_order,
                                             std::string_view query,
                                             const items::BonusNamer& name) {
    std::vector<std::int32_t> candidates;
    if (pick) {
        candidates = wearable(content, *pick);
    } else {
        for (const ka::data::ArtefactDef& item : content.items())
            candidates.push_back(static_cast<std::int32_t>(item.global_index));
    }
    const listings::SlotGroup group{tab};
    std::vector<listings::PickerEntry> out;
    for (const std::int32_t id : candidates) {
        const ka::data::ArtefactDef* def = item_def(content, id);
        if (!def || !group.keeps(def->artefact_type)) continue;
        const content::ItemId item(static_cast<std::uint32_t>(id));
        if (const auto m = items::filter_match(query, content, item, name))
            out.push_back(listings::PickerEntry{static_cast<std::uint32_t>(id), m->range});
    }
    listings::sort_by_price(content, out, price_order);
    return out;
}

std::int32_t price(const content::Content& content, std::int32_t item) {
    const ka::data::ArtefactDef* def = item_def(content, item);
    // An unknown item and a negative cost both give 0.
    return def ? std::max(def->cost, 0) : 0;
}

Session Session::make(const content::Content& content) {
    Session s;
    s.setup = Setup::make(content);
    return s;
}

std::optional<battle::Battle> Session::start_round(const content::Content& content,
                                                   bool expert_ai) {
    // After fitting, every unit left is known, so battle() gives nothing only when a side has
    // ended up empty.
    setup.fit(content);
    std::optional<battle::Battle> b = setup.battle(content, expert_ai);
    if (!b) return std::nullopt;
    b->max_stakes = battle::MaxStakes::Quick;
    // Taken before begin(), so it holds the counters from before the round. If a round starts
    // without end_round() after the last one, the earlier copy is kept rather than overwritten
    // with changed values.
    if (!saved_patch) saved_patch = battle::patch_globals();
    b->begin();
    return b;
}

// Does nothing without a saved copy, so a second call is harmless. It must run on the thread that
// started the round, as the counters belong to a thread. The reset lets the next round save anew.
void Session::end_round() {
    if (!saved_patch) return;
    battle::set_patch_globals(*saved_patch);
    saved_patch.reset();
}

}  // namespace rules::custom
