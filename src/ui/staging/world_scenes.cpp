// The scenes on the world map and the windows it opens.
#include <algorithm>
#include <memory>

#include "rules/ai/world_battle.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/items/items.h"
#include "ui/battle/tree/state.h"
#include "ui/core/frame_context.h"
#include "ui/games/summary.h"
#include "ui/menu/options/options_rows.h"
#include "ui/menu/options/options_state.h"
#include "ui/staging/scenes.h"
#include "ui/staging/values.h"

namespace ui::snapshot {

namespace {

// A sample quest of the journal (Russian, as the older game's maps write them).
constexpr std::string_view QUEST_TITLE = "Пропавший караван купца Ведомира из Северной гавани";
constexpr std::string_view QUEST_TEXT =
    "Караван купца Ведомира не дошёл до Северной гавани. Последний раз его видели у "
    "старого моста через реку. Купец обещает щедрую награду тому, кто найдёт повозки и "
    "вернёт товар. Говорят, в лесу за мостом поселилась шайка разбойников, а по ночам там "
    "горят чужие костры.";

}  // namespace

// Marks each cell of the map in the game's fog, row by row; the scenes that need the whole map in
// view share it.
void reveal_all(rules::game::Game& game) {
    const auto& map = game.world.map;
    for (std::int32_t y = 0; y < map.height; ++y)
        for (std::int32_t x = 0; x < map.width; ++x) game.fog.mark(x, y);
}

// Applies the squad's cell, then the camera target, then the fog switch, and opens the world map.
// A cell or target without a comma is passed over, but one with a comma and an unreadable number
// ends the scene with an error text.
Shown scene_map(AppContext& app, rules::game::Game& game, Args args) {
    if (auto cell = arg(args, 0)) {
        if (auto parts = cut_first(*cell, ',')) {
            const auto x = signed_decimal32(parts->first);
            if (!x) return base::err(std::string("bad x"));
            const auto y = signed_decimal32(parts->second);
            if (!y) return base::err(std::string("bad y"));
            // The argument counts in cells while the position is a map point, so the squad is put
            // at the centre of the cell.
            game.pos = game.world.map.center(*x, *y);
        }
    }
    if (auto target = env_text("MORVEK_TRAILER_TARGET")) {
        if (auto parts = cut_first(*target, ',')) {
            // Target numbers are trimmed, so "12, 7" is read here; the cell argument above gets no
            // trimming.
            const auto x = signed_decimal32(base_trim(parts->first));
            if (!x) return base::err(std::string("bad target x"));
            const auto y = signed_decimal32(base_trim(parts->second));
            if (!y) return base::err(std::string("bad target y"));
            const auto [cx, cy] = game.world.map.center(*x, *y);
            app.calls.look_at({cx, cy});
        }
    }
    if (auto explored = env_text("MORVEK_SCENE_EXPLORED"); explored && base_trim(*explored) == "1")
        reveal_all(game);
    return Screen(screens::WorldMap{});
}

// Sends the squad towards a cell given relative to where it stands: from tile (10, 12) the offset
// "3,-2" aims at (13, 10). Unlike the map scene's cell, the offset is required.
Shown scene_walk(AppContext&, rules::game::Game& game, Args args) {
    const auto offset = arg(args, 0);
    const auto parts = offset ? cut_first(*offset, ',') : std::nullopt;
    if (!parts) return base::err(std::string("no offset dx,dy"));
    const auto dx = signed_decimal32(parts->first);
    if (!dx) return base::err(std::string("bad dx"));
    const auto dy = signed_decimal32(parts->second);
    if (!dy) return base::err(std::string("bad dy"));
    const rules::map::Tile at = rules::game::tile(game);
    rules::game::look_around(game);
    // Setting the destination can fail, and then the scene reports an error instead of showing a
    // squad that stands still.
    if (!rules::game::set_destination(game, {at.x + *dx, at.y + *dy}))
        return base::err(std::string("no way there"));
    return Screen(screens::WorldMap{});
}

Shown scene_clash(AppContext&, rules::game::Game& game, Args) {
    reveal_all(game);
    // The battle names armies 0 and 1, so it needs at least two in the list; with fewer the
    // revealed map is shown without a fight.
    if (game.world.armies.size() >= 2) rules::ai::ai_battle(game, 0, rules::ai::Target::Army, 1);
    return Screen(screens::WorldMap{});
}

Shown scene_minimap(AppContext& app, rules::game::Game& game, Args) {
    reveal_all(game);
    app.calls.open_minimap();
    return Screen(screens::WorldMap{});
}

// Opens the army screen on one squad member, after changing that member as the arguments and
// variables ask. The order matters: a replacement builds a new unit, so the sign-off, death and
// worn items are applied after it or they would be lost.
Shown scene_army(AppContext&, rules::game::Game& game, Args args) {
    const auto index = arg(args, 0) ? unsigned_decimal(*arg(args, 0)) : std::nullopt;
    // Without a readable index the plain army screen opens and none of the variables below are
    // looked at.
    if (!index) return Screen(screens::Army{});
    if (*index >= game.squad.size()) return base::err(std::string("no such squad member"));
    const auto& content = *game.content;
    auto& member = game.squad[*index];
    // A second argument that is no number keeps the member as it is, while a number that names no
    // unit is an error.
    if (auto kind = arg(args, 1) ? unsigned_decimal32(*arg(args, 1)) : std::nullopt) {
        if (!content.try_unit(rules::content::UnitId{*kind}))
            return base::err(std::string("no such unit"));
        // The slot is copied out first because the assignment below overwrites the member. The new
        // unit is made from row and column alone, and the full slot is put back afterwards.
        const auto slot = member.slot;
        member =
            rules::units::Unit::make(content, rules::content::UnitId{*kind}, slot.row, slot.col);
        member.slot = slot;
        // Level 2 is used when the third argument is absent or unreadable.
        member.level = (arg(args, 2) ? signed_decimal32(*arg(args, 2)) : std::nullopt).value_or(2);
        // The first squad member is marked as the leader again, since the new unit replaced the
        // old one's wage kind too.
        if (*index == 0) member.wage_kind = rules::content::WageKind::Leader;
    }
    if (is_set("MORVEK_SCENE_SIGN_OFF")) member.sign_off = true;
    if (flag("MORVEK_SCENE_DEAD")) {
        member.hp = 0;
        member.died_at = 0;
    }
    if (auto wear = env_text("MORVEK_SCENE_WEAR"))
        for (std::uint32_t id : list_u32(*wear)) {
            const rules::content::ItemId item{id};
            // Each item is put on before the next one is looked up, so the order of the list can
            // decide which slot is found. An item that gets no slot is skipped.
            if (auto cell = rules::items::slot_for(content, member, item))
                member.items[*cell] = item;
        }
    // The tree is opened for the unit the member has now, after any replacement. "web" picks view
    // 1 and any other value, even an empty one, picks 0.
    if (auto evo = env_text("MORVEK_SCENE_EVO"))
        evo_tree::open(content, *index, member.def.value, base_trim(*evo) == "web" ? 1 : 0);
    screens::Army army;
    army.selected_unit = *index;
    return Screen(std::move(army));
}

Shown scene_hero(AppContext&, rules::game::Game& game, Args args) {
    if (is_set("MORVEK_SCENE_QUEST"))
        game.journal.record(rules::journal::EntryKind::Completed, 1, 0, QUEST_TITLE, QUEST_TEXT);
    screens::Hero hero;
    const auto tab = arg(args, 0) ? unsigned_decimal(*arg(args, 0)) : std::nullopt;
    // Tabs run from 0 to 4; a larger or unreadable number leaves the screen's default tab, and the
    // check keeps the cast within that range.
    if (tab && *tab < 5) hero.tab = static_cast<screens::DiaryTab>(*tab);
    return Screen(hero);
}

Shown scene_chronicle(AppContext& app, rules::game::Game& game, Args) {
    // Only the presence of the staged map matters here, not its index. The check comes first, so a
    // missing map fails the scene before the game's chronicle is replaced.
    if (auto at = index_of(app.scenarios, STAGED_MAP.slot()); !at) return base::err(at.error());
    sample_record(game);
    screens::Hero hero;
    hero.tab = screens::DiaryTab::Chronicle;
    return Screen(hero);
}

Shown scene_summary(AppContext& app, rules::game::Game& game, Args args) {
    if (auto at = index_of(app.scenarios, STAGED_MAP.slot()); !at) return base::err(at.error());
    sample_record(game);
    // Only the exact word "defeat" selects the defeat ending; no argument or any other word gives
    // the victory.
    const bool defeat = arg(args, 0) == std::optional<std::string_view>("defeat");
    summary::After after =
        defeat ? summary::After(summary::DefeatEnd{}) : summary::After(summary::VictoryEnd{});
    auto screen = summary::open(game, after, defeat);
    // The summary may have no screen to give, which becomes the scene's error text.
    if (!screen) return base::err(std::string("no chronicle"));
    return std::move(*screen);
}

Shown scene_menu(AppContext&, rules::game::Game&, Args args) {
    screens::Menu menu;
    menu.restart = arg(args, 0) == std::optional<std::string_view>("restart");
    return Screen(menu);
}

Shown scene_save(AppContext&, rules::game::Game&, Args) {
    return Screen(screens::Save{});
}

Shown scene_settings(AppContext&, rules::game::Game&, Args args) {
    if (auto name = arg(args, 0)) {
        const main_menu::Group group = main_menu::group_from_name(*name);
        // "keys" is tested only when the lookup answers General, so it is handled apart from the
        // groups. Any other name with that answer opens the settings as they stand.
        if (group != main_menu::Group::General)
            main_menu::open_group(group);
        else if (*name == "keys")
            main_menu::open_keys();
    }
    return Screen(screens::Settings{});
}

namespace {

// Replaces the known spells with the first ones of the content's list, up to `count`, and opens
// the spell book. A shorter list is taken whole, and mana is 500 unless the variable holds a
// readable number.
Shown spell_book(rules::game::Game& game, std::size_t count) {
    const auto& spells = game.content->spells();
    game.spells.clear();
    for (std::size_t i = 0; i < std::min(count, spells.size()); ++i)
        game.spells.push_back(static_cast<std::uint8_t>(spells[i].id));
    game.mana = trimmed("MORVEK_SCENE_MANA", signed_decimal32).value_or(500);
    return Screen(screens::SpellBook{});
}

}  // namespace

Shown scene_spells(AppContext&, rules::game::Game& game, Args) {
    return spell_book(game, 15);
}

Shown scene_spells_pages(AppContext&, rules::game::Game& game, Args) {
    return spell_book(game, 20);
}

}  // namespace ui::snapshot
