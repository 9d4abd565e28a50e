/*
 * Builds the game that the market tests start from. Eight priced items take the place of the town
 * content's own artefacts while its units and spells stay, and the wanted ids are put on the
 * shop's places of a town called Millford.
 */
#include "ui/windows/town/market_fixture.h"

namespace town_test {

ka::data::ArtefactDef priced(std::uint32_t id, std::string name, std::int32_t cost,
                             ArtefactType type) {
    auto a = rules_test::item(id, std::move(name));
    a.cost = cost;
    a.artefact_type = type;
    return a;
}

rules::content::Content market_content() {
    const rules::content::Content base = town_content();
    std::vector<ka::data::ArtefactDef> items{
        priced(10, "Sword", 100, ArtefactType::BlowWeapon),
        priced(11, "Iron helm", 60, ArtefactType::Helm),
        priced(12, "Ring of life", 300, ArtefactType::Ring),
        priced(13, "Potion of health", 20, ArtefactType::Potion),
        priced(14, "Axe of the north", 100, ArtefactType::BlowWeapon),
        priced(15, "Amulet of kings", 900, ArtefactType::Amulet),
        priced(16, "Family ring", 1, ArtefactType::Ring),
        priced(7, "Axe", 40, ArtefactType::BlowWeapon),
    };
    return rules::content::Content(base.units(), std::move(items), base.spells(),
                                   ka::data::GlobalOptions{}, true, 6);
}

rules::game::Game market_game(std::vector<std::uint32_t> goods) {
    rules::world::Location town = place(LocationKind::Town, "Millford");
    town.shop = rules::world::Shop{};
    // An id passed twice is listed twice, and an empty list leaves a shop with no goods.
    for (const std::uint32_t id : goods)
        town.shop->places.push_back(rules::world::Good{rules::content::ItemId(id), false});
    rules::game::Game g = game_in(std::move(town));
    // Replaces the content after game_in has built the game, so the shop's ids are looked up among
    // the priced items.
    g.content = std::make_shared<const rules::content::Content>(market_content());
    return g;
}

}  // namespace town_test
