// The battle and building scenes, and the dialogs over the world map.
#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "rules/battle/ai.h"
#include "rules/day/battle.h"
#include "rules/economy/town.h"
#include "rules/script/run.h"
#include "runtime/i18n.h"
#include "ui/battle/view.h"
#include "ui/core/frame_context.h"
#include "ui/dialogs/story.h"
#include "ui/staging/scenes.h"
#include "ui/staging/values.h"

namespace ui::snapshot {

namespace {

// An absent argument and one that is not an unsigned number both come out as none.
std::optional<std::uint64_t> index_arg(Args args, std::size_t i) {
    if (auto a = arg(args, i)) return unsigned_decimal(*a);
    return std::nullopt;
}

// The ids of the first `n` entries of the item table.
std::vector<std::uint32_t> first_items(const rules::content::Content& content, std::size_t n) {
    // A table shorter than n gives all its entries, and an empty one gives an empty list.
    std::vector<std::uint32_t> out;
    const auto& items = content.items();
    for (std::size_t i = 0; i < std::min(n, items.size()); ++i)
        out.push_back(items[i].global_index);
    return out;
}

// The tip is placed at the pointer, so there is none while the pointer has no position. The
// callers here pass kind 1 for a spell and 0 for an item.
std::optional<dialog::Tip> tip_at(std::uint32_t id, std::uint8_t kind) {
    const auto at = pointer();
    if (!at) return std::nullopt;
    return dialog::Tip{id, kind, at->x, at->y};
}

// "+ 500", "- 20".
std::string signed_amount(std::int32_t n) {
    if (n >= 0) return fmt::format("+ {}", n);
    // Widened before the sign is turned, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    return fmt::format("- {}", -static_cast<std::int64_t>(n));
}

}  // namespace

// The arguments start after the scene name and the map, so in "battle:M:2" argument 0 is "2", the
// index of an army in the world's list.
Shown scene_battle(AppContext&, rules::game::Game& game, Args args) {
    const auto index = index_arg(args, 0);
    if (!index) return base::err(std::string("no index given"));
    if (*index >= game.world.armies.size()) return base::err(std::string("no such army"));
    game.foe = rules::game::Army{*index};
    const bool to_end = is_set("MORVEK_SCENE_BATTLE_END");
    auto& hero = game.squad.front();
    // Raises a hero below level 3 to 3 for a battle played to its end; a higher level stays.
    if (to_end) hero.level = std::max(hero.level, 3);
    if (auto kind = untrimmed("MORVEK_SCENE_HERO", unsigned_decimal32)) {
        const auto& content = *game.content;
        if (!content.try_unit(rules::content::UnitId{*kind}))
            return base::err(std::string("no such unit"));
        // Level and slot are read before the hero is overwritten below. A level 1 hero comes out
        // at 3 when the battle is played to the end and otherwise stays at 1; a level 5 hero keeps
        // 5.
        const std::int32_t level = std::max(hero.level, to_end ? 3 : 1);
        const auto slot = hero.slot;
        hero = rules::units::Unit::make(content, rules::content::UnitId{*kind}, slot.row, slot.col);
        // The whole slot is put back, since make was given only its row and column.
        hero.slot = slot;
        hero.level = level;
        hero.wage_kind = rules::content::WageKind::Leader;
    }
    // Asked before start_battle is given the game, then kept aside until the view exists to hold
    // it.
    const bool retreat = rules::game::can_retreat(game);
    rules::battle::Battle battle = rules::game::start_battle(game);
    // Has to run before the battle is moved into the view, which then shows the finished state.
    if (to_end) rules::battle::hero_auto_play_to_end(battle);
    auto view =
        std::make_shared<battle_view::BattleView>(battle_view::BattleView::make(std::move(battle)));
    view->can_retreat = retreat;
    screens::Battle shown;
    shown.view = std::move(view);
    return Screen(std::move(shown));
}

namespace {

// The tab a building scene names, none for the building's own first tab.
std::optional<rules::town::Tab> tab_named(std::string_view name) {
    using rules::town::Tab;
    if (name == "barracks") return Tab::Barracks;
    if (name == "garrison") return Tab::Garrison;
    if (name == "store") return Tab::Store;
    if (name == "market" || name == "market-pack") return Tab::Market;
    if (name == "sanctuary") return Tab::Sanctuary;
    return std::nullopt;
}

// A refusal's variant name ("CannotAfford").
std::string refusal_name(rules::town::ServiceError e) {
    // The null pointer is there for its type, which selects the list of names. The enum value is
    // the index, so the names must stand in the order of the enumerators.
    return std::string(record_names(static_cast<const rules::town::ServiceError*>(nullptr))
                           .items[static_cast<std::size_t>(e)]);
}

}  // namespace

// Argument 0 is the location's index, argument 1 a tab name and argument 2 a hall entry. The hero
// is put on the building's tile and made to stand in it before the window is built, so the rules
// called below see him there.
Shown scene_building(AppContext& app, rules::game::Game& game, Args args) {
    const auto index = index_arg(args, 0);
    if (!index) return base::err(std::string("no index given"));
    auto& locations = game.world.locations;
    if (*index >= locations.size()) return base::err(std::string("no such building"));
    const auto first = rules::town::first_tab(locations[*index], *game.content);
    if (!first) return base::err(std::string("the building has no window"));
    rules::town::Tab tab = *first;
    // A word that tab_named does not know leaves the first tab in place. "building:M:3:hall:1"
    // therefore reaches hall entry 1 when the building's first tab is the hall.
    if (auto name = arg(args, 1))
        if (auto named = tab_named(*name)) tab = *named;
    if (arg(args, 1) == "store") {
        // A sample stock: the item table's first four.
        const auto& items = game.content->items();
        auto& place = locations[*index];
        // The old stock goes first, so the store shows the sample alone.
        place.treasure.clear();
        for (std::size_t i = 0; i < std::min<std::size_t>(4, items.size()); ++i)
            place.treasure.push_back(rules::content::ItemId{items[i].global_index});
        place.loot_rolls = 0;
    }
    // The pack flag: the market opens on the side of the hero's pack.
    const bool pack =
        STAGED_TEXT.slot().size() >= 12 && STAGED_TEXT.slot().ends_with(":market-pack");
    const auto [x, y] = locations[*index].tile;
    game.pos = game.world.map.center(x, y);
    game.location = *index;
    (void)rules::script::drain_events(game);
    // Pending events were drained and dropped above, and the reveals go too, so neither carries
    // over into the staged window.
    game.reveals.clear();
    screens::Building building;
    building.view.tab = static_cast<building_view::BuildingTab>(tab);
    if (pack) building.view.trade_side = 1;
    const auto entry = index_arg(args, 2);
    // The entry counts on the hall tab alone; on the others argument 2 has no effect.
    if (tab == rules::town::Tab::Hall && entry) {
        if (is_set("MORVEK_SCENE_TAKE")) {
            const auto hall = rules::script::hall_here(game);
            // An entry within the list is taken at once and its events go to the app, while a
            // refusal ends the scene with the refusal's name. With an entry past the end nothing
            // is taken and the number is only marked as picked.
            if (*entry < hall.size()) {
                auto events = rules::script::take_hall_entry(game, hall[*entry]);
                if (!events) return base::err(refusal_name(events.error()));
                (void)app.calls.handle_events(std::move(*events));
            } else {
                building.view.hall_pick = {true, *entry};
            }
        } else {
            building.view.hall_pick = {true, *entry};
        }
    }
    // Selects a squad member by index; a number outside the squad is ignored.
    if (auto select = trimmed("MORVEK_SCENE_SELECT", unsigned_decimal);
        select && *select < game.squad.size())
        building.view.selection = {building_view::Selection::Side::Army, *select};
    return Screen(std::move(building));
}

// Builds the event's dialog, then lets environment variables replace single parts of it. A
// variable that is not set leaves what event_dialog put there.
Shown scene_event(AppContext& app, rules::game::Game& game, Args args) {
    const auto index = index_arg(args, 0);
    if (!index) return base::err(std::string("no index given"));
    // Wraps into 16 bits, so 65537 stages event 1.
    const auto event = static_cast<std::uint16_t>(*index % 65536);
    dialog::Dialog d = story::event_dialog(game, event, false);
    if (auto v = env_text("MORVEK_SCENE_LOST")) d.items_lost = list_u32(*v);
    if (auto v = env_text("MORVEK_SCENE_JOINED")) d.units = list_u32(*v);
    if (auto v = env_text("MORVEK_SCENE_LEFT")) d.units_lost = list_u32(*v);
    if (auto scroll = trimmed("MORVEK_SCENE_EVENT_SCROLL", unsigned_decimal)) d.scroll = *scroll;
    // Replaces a text the event already has, but does not give one to an event without it.
    if (auto text = env_text("MORVEK_SCENE_EVENT_TEXT"); text && d.text) d.text = *text;
    app.dialogs.push_back(std::move(d));
    if (auto meet = trimmed("MORVEK_SCENE_MEET", unsigned_decimal8)) {
        // The leader is renamed before the meeting is shown, so its dialog can carry the new name.
        // The number is matched with the army's id, not with its place in the list.
        if (auto leader = env_text("MORVEK_SCENE_LEADER"))
            for (auto& army : game.world.armies)
                if (army.id == *meet) army.leader_name = *leader;
        story::show(game, rules::events::MeetingArmy{event, *meet}, app.dialogs);
    }
    return Screen(screens::WorldMap{});
}

Shown scene_report(AppContext& app, rules::game::Game& game, Args args) {
    rules::game::DayReport report;
    report.income = 500;
    report.wages = 595;
    // "report:M:300" shows 300 gold; a missing or unreadable number falls back to 19260. The other
    // figures are fixed.
    report.gold = (arg(args, 0) ? signed_decimal32(*arg(args, 0)) : std::nullopt).value_or(19260);
    report.mana_total = 2000;
    app.dialogs.push_back(dialog::Dialog::day_report(game, report));
    return Screen(screens::WorldMap{});
}

Shown scene_defeat(AppContext& app, rules::game::Game&, Args) {
    app.dialogs.push_back(dialog::Dialog::defeat_dialog(true));
    return Screen(screens::WorldMap{});
}

Shown scene_learnt(AppContext& app, rules::game::Game& game, Args args) {
    std::vector<std::uint32_t> spells;
    // The list in argument 0 is used as given, even when no number in it can be read; the first
    // two spells of the table stand in only when the argument is absent.
    if (auto list = arg(args, 0)) {
        spells = list_u32(*list);
    } else {
        const auto& table = game.content->spells();
        for (std::size_t i = 0; i < std::min<std::size_t>(2, table.size()); ++i)
            spells.push_back(table[i].id);
    }
    game.mana = 0;
    dialog::Dialog d = dialog::Dialog::make(std::string(i18n::tr("Hermit's gift")));
    d.spells = spells;
    const auto preview = env_text("MORVEK_SCENE_PREVIEW");
    // The value "1" previews the first spell of the list, and front() needs the list not to be
    // empty.
    if (!spells.empty() && preview == std::optional<std::string>("1"))
        d.tip = tip_at(spells.front(), 1);
    // "item:" is five characters long, so "item:12" leaves "12" and previews item 12.
    if (preview && preview->starts_with("item:"))
        if (auto item = unsigned_decimal32(std::string_view(*preview).substr(5)))
            if (auto tip = tip_at(*item, 0)) d.tip = tip;
    app.dialogs.push_back(std::move(d));
    return Screen(screens::WorldMap{});
}

Shown scene_victory(AppContext& app, rules::game::Game& game, Args args) {
    // The experience is the battle's own; the window shows what was won.
    (void)(arg(args, 0) ? signed_decimal32(*arg(args, 0)) : std::nullopt).value_or(160);
    rules::game::Won won;
    if (arg(args, 1) == std::optional<std::string_view>("loot")) {
        won.items = first_items(*game.content, 4);
        // Gold comes only with items: 50 beside the loot, 0 when the item table is empty.
        won.gold = won.items.empty() ? 0 : 50;
    }
    // The first army in the world stands in as the beaten one; a world without armies leaves the
    // field unset.
    if (!game.world.armies.empty())
        won.beat = rules::game::BeatArmy{std::string(game.world.armies.front().shown_name())};
    // There may be no dialog for what was won, and then the scene is the bare map.
    if (auto d = dialog::Dialog::victory(won)) app.dialogs.push_back(std::move(*d));
    return Screen(screens::WorldMap{});
}

// Composes a dialog wholly from environment variables; the game itself is not used.
Shown scene_message(AppContext& app, rules::game::Game&, Args) {
    dialog::Dialog d =
        dialog::Dialog::make(env_text("MORVEK_SCENE_TITLE").value_or(std::string("Сообщение")));
    d.lines = {env_text("MORVEK_SCENE_TEXT").value_or(std::string())};
    if (auto unit = trimmed("MORVEK_SCENE_UNIT", unsigned_decimal32))
        d.picture = dialog::Picture{dialog::Picture::Unit{*unit}};
    // A value of 500 reads "+ 500" and -20 reads "- 20", through signed_amount.
    if (auto gold = trimmed("MORVEK_SCENE_GOLD", signed_decimal32))
        d.resources.emplace_back(dialog::Resource::Gold, "Деньги " + signed_amount(*gold));
    if (auto mana = trimmed("MORVEK_SCENE_MANA", signed_decimal32))
        d.resources.emplace_back(dialog::Resource::Mana, "Мана " + signed_amount(*mana));
    // An unset variable gives an empty list, so the dialog gets no entries of that sort.
    const auto list = [](const char* name) {
        auto v = env_text(name);
        return v ? list_u32(*v) : std::vector<std::uint32_t>{};
    };
    d.items = list("MORVEK_SCENE_ITEMS");
    d.spells = list("MORVEK_SCENE_SPELLS");
    d.units = list("MORVEK_SCENE_JOINED");
    d.units_lost = list("MORVEK_SCENE_LEFT");
    d.items_lost = list("MORVEK_SCENE_LOST");
    if (!d.items.empty() && flag("MORVEK_SCENE_PREVIEW")) d.tip = tip_at(d.items.front(), 0);
    app.dialogs.push_back(std::move(d));
    return Screen(screens::WorldMap{});
}

}  // namespace ui::snapshot
