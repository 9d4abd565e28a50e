/*
 * Prepares the game a map scene is shown in and puts it into the app. staged_game loads a save or
 * starts the named map, common_parameters then applies the environment variables shared by the map
 * scenes, and after the scene's own work finish_map_scene stores the game and its screen. Most
 * helpers change the game they are given and do nothing when their variable is not set.
 * stage_classes stands apart: it opens the class choice for a map without making a game.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "ka/install.h"
#include "rules/day/event_world.h"
#include "rules/game/contacts.h"
#include "rules/game/start.h"
#include "rules/items/items.h"
#include "rules/save/format.h"
#include "rules/save/load.h"
#include "rules/script/run.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/dialogs/help_overlay.h"
#include "ui/games/entry_map.h"
#include "ui/games/game_start.h"
#include "ui/games/new_game/state.h"
#include "ui/input/touchpad.h"
#include "ui/map/view/view_state.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/options/options_state.h"
#include "ui/session/app_load.h"
#include "ui/staging/scenes.h"
#include "ui/staging/values.h"

namespace ui::snapshot {

namespace {

// Endless: 2,000 years of 360 days, in minutes.
constexpr std::uint64_t ENDLESS = 1'036'800'000;

void bench_member(rules::game::Game& game) {
    auto n = untrimmed("MORVEK_SCENE_BENCHED", unsigned_decimal);
    // Member 0 is the hero and cannot be benched; a number past the squad is ignored.
    if (n && *n != 0 && *n < game.squad.size()) game.squad[*n].battle_disabled = true;
}

// A word other than these three leaves the setting as it was.
void formation(AppContext& app) {
    auto v = env_text("MORVEK_SCENE_FORMATION");
    if (!v) return;
    const std::string_view word = base_trim(*v);
    if (word == "click") app.settings.formation_controls = unit_drag::Controls::Clicks;
    if (word == "drag") app.settings.formation_controls = unit_drag::Controls::Drag;
    if (word == "both") app.settings.formation_controls = unit_drag::Controls::Both;
}

// The hero in the first fitting item of each bonus he lacks.
void dress_hero(rules::game::Game& game) {
    const auto& content = *game.content;
    auto& hero = game.squad.front();
    // Starts from the bonuses the hero already has and grows with each item put on, so no bonus is
    // added twice.
    std::vector<ka::data::Bonus> present;
    for (const auto& b : hero.stats(content).abilities) present.push_back(b);
    for (const auto& item : content.items()) {
        if (!item.bonus) continue;
        if (std::find(present.begin(), present.end(), *item.bonus) != present.end()) continue;
        const rules::content::ItemId id(item.global_index);
        auto slot = rules::items::slot_for(content, hero, id);
        // An item that finds no slot is skipped without marking its bonus as present, so a later
        // item with the same bonus can still be tried.
        if (!slot) continue;
        hero.items[*slot] = id;
        present.push_back(*item.bonus);
    }
}

void hurt(rules::game::Game& game) {
    auto p = trimmed("MORVEK_SCENE_HURT", signed_decimal32);
    if (!p) return;
    for (std::size_t i = 0; i < game.squad.size(); ++i) {
        auto& unit = game.squad[i];
        // Each member gets 15 points less than the one before, kept between 0 and 100. A value of
        // 50 gives 50, 35, 20, 5 and 0 percent.
        const std::int64_t share =
            std::clamp<std::int64_t>(std::int64_t{*p} - 15 * std::int64_t(i), 0, 100);
        const std::int64_t hp = std::int64_t{unit.max_hp(*game.content)} * share / 100;
        // Nobody drops below 1 point: with a maximum of 40 those shares leave 20, 14, 8, 2 and 1.
        unit.hp = static_cast<std::int32_t>(std::max<std::int64_t>(1, hp));
    }
}

void spells(rules::game::Game& game) {
    auto value = env_text("MORVEK_SCENE_SPELLS");
    if (!value) return;
    const std::vector<std::uint32_t> ids = list_u32(*value);
    std::vector<rules::units::SpellSlot> effects;
    const std::uint64_t now = game.clock.whole();
    // At most four spells are used, with ends 1440 apart: 600, 2040, 3480 and 4920 after the
    // present time.
    for (std::size_t k = 0; k < ids.size() && k < 4; ++k)
        effects.push_back({ids[k], now + 600 + 1440 * k});
    // Fills the slots from the first on; those beyond the given spells keep what they held.
    const auto put = [&](auto& slots) {
        for (std::size_t k = 0; k < effects.size(); ++k) slots[k] = effects[k];
    };
    for (auto& unit : game.squad) {
        put(unit.spells);
        unit.drain = 20;
    }
    const bool endless = flag("MORVEK_SCENE_SPELLS_ENDLESS");
    for (auto& army : game.world.armies)
        for (auto& troop : army.troops) {
            put(troop.spells);
            // Applies to each filled slot of the armies' troops, including spells they had before,
            // but not to the hero's squad.
            if (endless)
                for (auto& slot : troop.spells)
                    if (slot) slot->until = ENDLESS;
        }
}

// Gives the first potion of the item table to each squad member and stops there.
void potion(rules::game::Game& game) {
    if (!non_empty("MORVEK_SCENE_POTION")) return;
    for (const auto& item : game.content->items()) {
        if (item.artefact_type != ka::data::ArtefactType::Potion) continue;
        for (auto& unit : game.squad)
            unit.potions.push_back(rules::content::ItemId(item.global_index));
        return;
    }
}

void pack_items(rules::game::Game& game) {
    // Added items go in before the placed ones, so a cell named in the second variable has the
    // last word.
    if (auto value = env_text("MORVEK_SCENE_ITEMS"))
        for (std::uint32_t id : list_u32(*value)) game.pack.add(rules::content::ItemId(id));
    if (auto value = env_text("MORVEK_SCENE_PACK_AT"))
        for (std::string_view entry : cut_all(*value, ',')) {
            auto parts = cut_first(entry, ':');
            if (!parts) continue;
            auto cell = unsigned_decimal(base_trim(parts->first));
            auto id = unsigned_decimal32(base_trim(parts->second));
            if (!cell || !id) continue;
            // Cells are limited to 255 before narrowing, so "300:5" puts item 5 into cell 255.
            // Pairs that cannot be read are skipped one by one.
            game.pack.set(static_cast<std::size_t>(std::min<std::uint64_t>(*cell, 255)),
                          rules::content::ItemId(*id));
        }
}

}  // namespace

// A save named in the environment wins over the map, whose name is then not even looked up. Each
// failure comes back as text for the caller to show.
base::Result<rules::game::Game, std::string> staged_game(AppContext& app, std::string_view map) {
    if (auto save = env_text("MORVEK_SCENE_SAVE"); save && !save->empty()) {
        // Read as the game's Load reads it.
        auto loaded = read_save(app, *save);
        if (!loaded)
            return base::err("cannot load the save " + *save + ": " +
                             rules::save::message(loaded.error()));
        rules::game::Game game = std::move(*loaded);
        // A loaded game is brought in line with the app's present settings.
        main_menu::follow_settings(app.settings, game);
        return game;
    }
    auto at = index_of(app.scenarios, map);
    if (!at) return base::err(at.error());
    if (!app.content) return base::err(std::string("no install content"));
    // The game gets its own content made from the app's, with the experimental choice applied; the
    // app's content stays as it is.
    auto content = std::make_shared<const rules::content::Content>(
        app.content->with_experimental(new_game::EXPERIMENTAL.slot()));
    auto read = read_game_map(app.scenarios[*at]);
    if (!read) return base::err(read.error());
    auto made = rules::game::from_scenario(std::move(content), *read->scenario, 0);
    if (!made) return base::err(made.error().text(read->scenario->title));
    return std::move(*made);
}

// Runs after the game is made and before the scene's own function, so a scene sees these changes
// and can still override them.
void common_parameters(AppContext& app, rules::game::Game& game) {
    if (flag("MORVEK_SCENE_MAX")) game.max_ai = true;
    bench_member(game);
    formation(app);
    if (flag("MORVEK_TOUCHPAD")) {
        touchpad::OFFSCREEN.slot() = true;
        app.settings.touchpad = true;
    }
    if (auto scroll = trimmed("MORVEK_SCENE_TRAIT_SCROLL", decimal_f32))
        unit_sheet::SCENE_TRAIT_SCROLL.slot() = *scroll;
    if (flag("MORVEK_SCENE_BONUS_ITEMS")) dress_hero(game);
    if (is_set("MORVEK_SCENE_QUIET")) (void)rules::script::drain_events(game);
    // Comes after dress_hero, so the share is taken of the maximum as it stands with the new items
    // on.
    hurt(game);
    if (auto spell = trimmed("MORVEK_SCENE_TARGET", unsigned_decimal32))
        world_view::TARGETING.slot() = *spell;
    spells(game);
    potion(game);
    pack_items(game);
    if (auto held = trimmed("MORVEK_SCENE_HELD", unsigned_decimal32)) game.held_item = *held;
    if (non_empty("MORVEK_SCENE_DEBUG")) app.calls.open_debug();
}

Staged stage_classes(AppContext& app, std::string_view map) {
    auto at = index_of(app.scenarios, map);
    if (!at) return base::err(at.error());
    if (flag("MORVEK_SCENE_SLOT"))
        if (auto seeded = seed_map_slot(app, *at); !seeded) return seeded;
    if (flag("MORVEK_SCENE_ASK")) new_game::HERO_ASK.slot() = true;
    app.screen = Screen(screens::ClassSelect{*at});
    return {};
}

void finish_map_scene(AppContext& app, rules::game::Game game, Screen screen) {
    app.screen = std::move(screen);
    // Copied from the game before the move below empties it.
    app.screens_content = game.content;
    // In place before the scroll slots, which a game it replaces would reset.
    app.game = std::move(game);
    // From here on the stored game must be used, since the parameter has been moved from.
    rules::game::Game& staged = *app.game;
    rules::game::look_around(staged);
    if (auto scroll = trimmed("MORVEK_SCENE_SCROLL", decimal_f32)) {
        main_menu::ADV_SCROLL.slot() = *scroll;
        hotkeys::SCROLL.slot() = *scroll;
        new_game::RULES_SCROLL.slot() = *scroll;
    }
    // "10,20,5" passes the three numbers to reveal_area in that order. Parts that are not numbers
    // are dropped first, and any count other than three reveals nothing.
    if (auto show = env_text("MORVEK_SCENE_SHOW")) {
        std::vector<std::int32_t> n;
        for (std::string_view part : cut_all(*show, ','))
            if (auto v = signed_decimal32(base_trim(part))) n.push_back(*v);
        if (n.size() == 3) rules::game::reveal_area(staged, n[0], n[1], n[2]);
    }
}

}  // namespace ui::snapshot
