/*
 * Refills a shop's shelves with randomly drawn goods once its timer has run out. restock_market
 * clears the goods that are not fixed, puts down potions in a town, then fills the remaining count
 * from price bands that price_band steps from dear to cheap, a band's top usually being the
 * previous band's bottom. Restock holds the item list and shelf position these steps share, and
 * Candidates the ids still open to a draw. All chance comes from the game's generator, so changing
 * the order or number of draws changes the stock and every later draw.
 */
#include "rules/economy/market.h"

#include "base/num.h"
#include "rules/game/game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace rules::economy {

namespace {

using ka::data::ArtefactType;
using world::LocationKind;

constexpr std::int32_t PRICE_FLOOR = 5;
constexpr std::int32_t PRICE_CEILING = 5000;
constexpr std::int32_t MAX_WIDENINGS = 10000;
constexpr std::int32_t REPEAT_ROUNDS = 26;
constexpr std::int32_t TWICE_UP_TO = 500;
// Added to the clock's whole() value, so it is in the same unit.
constexpr std::uint64_t RESTOCK_EVERY = 720;
constexpr std::array<std::uint32_t, 5> TOWN_SPECIALS = {95, 96, 97, 114, 115};
constexpr std::uint32_t FIRST_POTION = 98;

// Nearest integer, ties to even.
std::int32_t round_even(double v) {
    // nearbyint follows the current rounding mode, by default to even on ties: 2.5 gives 2 and 3.5
    // gives 4.
    return base::sat_cast<std::int32_t>(std::nearbyint(v));
}

// Checks the item's type against the kind of shop first, then two exclusions that cut across
// types: amulets costing exactly 150 in a Market, and Death magic in a Town or Church.
bool suits(const ka::data::ArtefactDef& item, LocationKind kind) {
    const ArtefactType t = item.artefact_type;
    switch (kind) {
        case LocationKind::Town:
        case LocationKind::Market:
            if (t == ArtefactType::Potion || t == ArtefactType::Item) return false;
            break;
        case LocationKind::Church:
            if (t != ArtefactType::Amulet && t != ArtefactType::Potion) return false;
            break;
        default:
            if (t == ArtefactType::Item) return false;
    }
    if (kind == LocationKind::Market && t == ArtefactType::Amulet && item.cost == 150) return false;
    if ((kind == LocationKind::Town || kind == LocationKind::Church) &&
        item.magic == ka::data::MagicSchool::Death) {
        return false;
    }
    return true;
}

// Holds references, so it must not outlive the game or the shop. base may be empty while potions
// are put down, as those are placed by id; pool needs it filled.
struct Restock {
    game::Game& g;
    world::Shop& shop;
    LocationKind kind;
    std::vector<std::uint32_t> base;
    std::size_t last = 0;  // where the search for an empty place starts

    Candidates pool(std::int32_t lower, std::int32_t upper) const {
        std::vector<std::uint32_t> ids;
        for (const std::uint32_t id : base) {
            const auto* def = g.content->try_item(content::ItemId{id});
            if (!def || !suits(*def, kind)) continue;
            // Both bounds are inclusive. The separate test keeps negative costs out even when
            // lower is negative.
            if (def->cost < 0 || def->cost < lower || def->cost > upper) continue;
            ids.push_back(id);
        }
        return Candidates::of(std::move(ids));
    }

    // The first empty place at or after the last one filled, else the last.
    std::optional<std::size_t> next_place() const {
        if (shop.places.empty()) return std::nullopt;
        // The search does not wrap round, so an empty place before the last one filled is not
        // found.
        for (std::size_t i = last; i < shop.places.size(); ++i) {
            if (!shop.places[i]) return i;
        }
        return shop.places.size() - 1;
    }

    void put(std::size_t at, std::uint32_t item) {
        shop.places[at] = world::Good{content::ItemId{item}, false};
        last = at;
    }

    std::size_t copies(std::uint32_t item) const {
        return static_cast<std::size_t>(
            std::count_if(shop.places.begin(), shop.places.end(),
                          [&](const auto& p) { return p && p->item.value == item; }));
    }
};

}  // namespace

Candidates Candidates::of(std::vector<std::uint32_t> ids) {
    Candidates c;
    c.live = ids.size();
    c.ids = std::move(ids);
    return c;
}

// Moves the last live id into the gap and shrinks only the live count: removing entry 0 of {7, 8,
// 9} leaves {9, 8} live. This changes the order that later draws index into.
void Candidates::remove(std::size_t entry) {
    if (entry >= live) return;
    ids[entry] = ids[live - 1];
    --live;
}

// Gives the {upper, lower} price limits for good i of n, counted from 1. With lo 100, hi 460 and n
// 3, the lower limits are 280, 145 and 100. For i = 2, h goes from 0.5 to 0.5 / (3 - 2 * 0.5) =
// 0.25, and 0.25 * 360 / 2 = 45. A church takes the square root, 0.5, which raises that limit to
// 190.
std::pair<std::int32_t, std::int32_t> price_band(std::int32_t i, std::int32_t n, std::int32_t lo,
                                                 std::int32_t hi, bool church, bool widened,
                                                 std::int32_t g) {
    // A single good gets the whole range; this also avoids dividing by n - 1 = 0.
    if (n < 2) return {hi, lo};
    double h = static_cast<double>(n - i) / static_cast<double>(n - 1);
    const double w = static_cast<double>(hi) - static_cast<double>(lo);
    const double a = 1.0 + w / 180.0;
    h = h / (a - (a - 1.0) * h);
    if (church) h = std::sqrt(h);
    // Normally the caller's g is the top. After a widening the top is worked out afresh: in the
    // example above, i = 2 gives 100 + 360 * 0.625 = 325.
    const std::int32_t upper =
        widened ? base::sat_narrow<std::int32_t>(std::int64_t{lo} + round_even(w * (h / 2.0 + 0.5)))
                : g;
    const std::int32_t t = round_even(h * w / 2.0);
    std::int32_t lower = t > 0 ? base::sat_narrow<std::int32_t>(std::int64_t{lo} + t) : lo;
    // Keeps the band from shrinking to one price: 100 and 100 become 100 and 80.
    if (lower == upper) lower = round_even(upper * 0.8);
    return {upper, lower};
}

void restock_market(game::Game& g, std::uint64_t location) {
    auto& l = g.world.locations.at(location);
    if (!l.shop) return;
    world::Shop& shop = *l.shop;
    const content::Content& c = *g.content;
    const auto now = g.clock.whole();

    // A timer of 0 means no restocking at all; the clean-up at the end runs either way.
    if (shop.timer >= 1 && shop.timer <= now) {
        std::int64_t fixed = 0;
        for (auto& p : shop.places) {
            if (p && !p->fixed) p.reset();
            if (p) ++fixed;
        }
        std::int64_t count = base::sat_narrow<std::int64_t>(shop.random) - fixed;

        const std::int32_t extra = g.rng.random(5) == 0 ? 1 : 0;
        std::int32_t lo = std::max(PRICE_FLOOR, shop.price.first);
        const std::int32_t hi =
            base::saturating_add(std::min(shop.price.second, PRICE_CEILING), extra);
        // The price floor can lift lo above a cheap shop's hi; lo then gives way, so the width is
        // never negative.
        if (hi < lo) lo = hi;

        Restock r{g, shop, l.kind, {}};
        if (l.kind == LocationKind::Town && !g.world.demo) {
            // Potions take a share of the count: 12 gives w = 3 and leaves 9, and since 9 is above
            // 6, one of the three becomes a special.
            const std::int64_t w = count / 5 + 1;
            count -= w;
            std::int64_t potions = w;
            if (count > 6) {
                const std::uint32_t special = TOWN_SPECIALS[g.rng.random(5)];
                if (const auto at = r.next_place()) r.put(*at, special);
                potions = w - 1;
            }
            for (std::int64_t k = 0; k < potions; ++k) {
                const auto potion = FIRST_POTION + static_cast<std::uint32_t>(g.rng.random(3));
                if (const auto at = r.next_place()) r.put(*at, potion);
            }
        }

        if (!g.world.demo) {
            for (const auto& def : c.items()) r.base.push_back(def.global_index);
            // Draws index into pools built in this order, so sorting fixes which item a given
            // random number picks.
            std::sort(r.base.begin(), r.base.end());
            r.base.erase(std::unique(r.base.begin(), r.base.end()), r.base.end());
        } else {
            for (const auto& def : c.items()) {
                const auto from = c.sources(content::ItemId{def.global_index});
                if (std::find(from.begin(), from.end(), content::ItemSource::Market) !=
                    from.end()) {
                    r.base.push_back(def.global_index);
                }
            }
        }

        const bool church = l.kind == LocationKind::Church;
        const auto n = base::sat_narrow<std::int32_t>(count);
        bool widened = false;
        std::int32_t g_lower = hi;
        const auto widen = [&](std::int32_t& upper, std::int32_t& lower) {
            upper = round_even(upper * 1.2);
            lower = round_even(lower * 0.8);
            // With several goods the band stays within lo and hi; a single good may be sought
            // beyond them.
            if (n != 1) {
                upper = std::min(upper, hi);
                lower = std::max(lower, lo);
            }
        };
        for (std::int32_t i = 1; i <= n; ++i) {
            auto [upper, lower] = price_band(i, n, lo, hi, church, widened, g_lower);
            Candidates pool = r.pool(lower, upper);
            bool given_up = false;
            for (std::int32_t widenings = 0;;) {
                const auto k = static_cast<std::int32_t>(pool.live) - 1;
                // An empty pool widens without using a random number. A draw of 0 widens a filled
                // one too.
                if (pool.live != 0 && g.rng.random(k + 1) != 0) break;
                if (++widenings > MAX_WIDENINGS) {
                    given_up = true;
                    break;
                }
                widen(upper, lower);
                pool = r.pool(lower, upper);
            }
            g_lower = lower;
            if (given_up) continue;

            const auto at = r.next_place();
            if (!at) break;
            widened = false;
            // next_place falls back to the last place when none is empty, so a filled place here
            // means there is no room.
            if (shop.places[*at]) continue;

            std::optional<std::uint32_t> drawn;
            bool accepted = false;
            for (std::int32_t round = 0; round < REPEAT_ROUNDS && !accepted; ++round) {
                if (pool.live == 0) break;
                const auto k = static_cast<std::int32_t>(pool.live) - 1;
                const auto entry = static_cast<std::size_t>(g.rng.random(k + 1));
                const std::size_t before = pool.live;
                drawn = pool.ids[entry];
                const std::size_t on_shelf = r.copies(*drawn);
                // A second copy is allowed only in shops whose top price is at most 500, and a
                // third is refused.
                accepted = on_shelf == 0 || (on_shelf == 1 && shop.price.second <= TWICE_UP_TO);
                if (!accepted) pool.remove(entry);
                // Running low on candidates widens the band for further rounds, and the flag makes
                // the next good's price_band compute its own top.
                if ((!accepted && pool.live == 1) || (accepted && before == 1)) {
                    widen(upper, lower);
                    pool = r.pool(lower, upper);
                    widened = true;
                }
                if (!accepted && pool.live == 0) {
                    drawn.reset();
                    break;
                }
            }
            g_lower = lower;
            // When the rounds run out without an accepted item, the last one drawn is still put
            // down.
            if (drawn) r.put(*at, *drawn);
        }

        if (shop.random != 0) shop.timer = base::saturating_add(now, RESTOCK_EVERY);
    }

    // Runs on every call for a shop, due or not, and drops even fixed goods whose item the content
    // does not know.
    for (auto& p : shop.places) {
        if (p && !c.try_item(p->item)) p.reset();
    }
}

}  // namespace rules::economy
