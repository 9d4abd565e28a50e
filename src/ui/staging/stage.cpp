/*
 * Applies the environment settings of a snapshot run to the app. stage sets the run switches
 * first, then returns unless a scene is named; otherwise it stages the scene and lays the
 * remaining settings over it. The order matters: experimental rules are set before the scene is
 * built, while the hover, battle, item-list and console steps work on the game or screen it left.
 * A scene that fails is logged and the later steps still run, so those that need a game or a
 * certain screen test for it. The small parsers turn setting texts into rules, list views and
 * commands.
 */
#include <fmt/format.h>

#include <array>
#include <string_view>
#include <utility>

#include "rules/ai/sim.h"
#include "rules/game/contacts.h"
#include "runtime/diag.h"
#include "settings/settings.h"
#include "ui/battle/view.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/dialogs/console.h"
#include "ui/draw/pan.h"
#include "ui/games/game_start.h"
#include "ui/games/new_game/state.h"
#include "ui/input/input.h"
#include "ui/input/mobile.h"
#include "ui/input/pointer.h"
#include "ui/map/camera/camera.h"
#include "ui/map/view/tooltips.h"
#include "ui/staging/overlay.h"
#include "ui/staging/staging.h"
#include "ui/staging/values.h"
#include "ui/text/language.h"
#include "ui/windows/items_view.h"

namespace ui::snapshot {

namespace {

using rules::content::ExperimentalRules;

// experimental_from sets a flag through the member pointer of its row. The array size must equal
// the number of rows: a larger one would add rows with an empty word and a null pointer, which an
// empty item would match.
constexpr std::array<std::pair<std::string_view, bool ExperimentalRules::*>, 19> EXPERIMENTAL_WORDS{
    {
        {"bonuses", &ExperimentalRules::simultaneous_bonuses},
        {"potions", &ExperimentalRules::two_potions},
        {"cells", &ExperimentalRules::six_cells},
        {"items", &ExperimentalRules::unlimited_items},
        {"free", &ExperimentalRules::free_units},
        {"auto", &ExperimentalRules::auto_promotion},
        {"undying", &ExperimentalRules::undying_units},
        {"fast", &ExperimentalRules::fast_ai},
        {"bless", &ExperimentalRules::bless_once},
        {"poison", &ExperimentalRules::undead_poison_immune},
        {"spells", &ExperimentalRules::unlimited_spells},
        {"merchant", &ExperimentalRules::merchant_item},
        {"rear", &ExperimentalRules::rear_service_flat},
        {"store", &ExperimentalRules::building_store},
        {"counter", &ExperimentalRules::death_curse_counter},
        {"corpse", &ExperimentalRules::no_corpse_garrison},
        {"initiative", &ExperimentalRules::strict_initiative},
        {"arrange", &ExperimentalRules::arrange_new_units},
        {"keep_xp", &ExperimentalRules::keep_xp},
    }};

// The position of a word is its value: pack_view_from passes the index on as the group, so "rings"
// is 5. Reordering or inserting words changes which group each one selects.
constexpr std::array<std::string_view, 9> GROUP_WORDS{
    "all", "weapons", "armour", "helms", "shields", "rings", "amulets", "potions", "other"};
// Here too the index is the value, used as the sort order: "shown" is 0 and "price-up" 4.
constexpr std::array<std::string_view, 5> ORDER_WORDS{"shown", "name-up", "name-down", "price-down",
                                                      "price-up"};

template <std::size_t N>
std::optional<std::uint8_t> word_index(const std::array<std::string_view, N>& words,
                                       std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == word) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// Hover over the first hostile army: the hero two columns to its right.
void army_hover(AppContext& app) {
    if (!is_set("MORVEK_SCENE_ARMY_HOVER") || !app.game) return;
    rules::game::Game& game = *app.game;
    rules::world::Army* army = nullptr;
    std::size_t index = 0;
    // `index` counts along with the loop, since army_pointer below takes the army's place in the
    // list and not a pointer. A negative attitude marks an army as hostile.
    for (auto& a : game.world.armies) {
        if (a.attitude < 0) {
            army = &a;
            break;
        }
        ++index;
    }
    if (!army) {
        diag::log("MORVEK_SCENE_ARMY_HOVER: no enemy army on the map");
        return;
    }
    const rules::map::Tile at = army->tile(game.world.map);
    game.pos = game.world.map.center(at.x + 2, at.y);
    // The second troop gets a death time and damage equal to its full hit points, the third just
    // the death time. The first is left alone, and an army of one troop isn't changed at all.
    if (flag("MORVEK_SCENE_ARMY_DEAD") && army->troops.size() >= 2) {
        auto& second = army->troops[1];
        second.died_at = 0;
        second.hurt = rules::ai::troop_max_hp(*game.content, second);
        if (army->troops.size() >= 3) army->troops[2].died_at = 0;
    }
    // Must follow the change of position, so that the surroundings are worked out from the new
    // place.
    rules::game::look_around(game);
    // The army through the map camera, centred on the hero as the map opens.
    const std::optional<gfx::Vec2> p = world_view::army_pointer(game, index);
    // Without a usable point, POINTER keeps the value that stage gave it from the run's pointer
    // setting.
    if (!p || p->x <= world_view::BEHIND_EYE.x / 2.0f) return;
    widgets::POINTER.slot() = *p;
}

// The battle view of the current screen; `custom` admits the custom battle's.
battle_view::BattleView* battle_view_of(AppContext& app, bool custom) {
    // The pointer is borrowed from the current screen and mustn't be kept once app.screen is
    // replaced. It is null on other screens, so callers test it.
    if (auto* b = app.screen.get<screens::Battle>()) return b->view.get();
    if (custom)
        if (auto* c = app.screen.get<screens::CustomBattle>()) return c->view.get();
    return nullptr;
}

// Called last in stage, so the commands act on everything staged before.
void console(AppContext& app) {
    if (auto value = env_text("MORVEK_SCENE_CONSOLE")) {
        app.console.show();
        for (const std::string& command : console_commands(*value)) {
            console::add_entered(app.console, "> " + command);
            // A command may return a new screen, which is put in place at once, so the next
            // command already runs with it.
            if (auto next = app.calls.run_cheat(command)) app.screen = std::move(*next);
        }
    }
    if (auto line = env_text("MORVEK_SCENE_CONSOLE_LINE")) {
        app.console.show();
        // This text is only left in the input line; unlike the commands above, it isn't run.
        app.console.set_line(*line);
    }
}

}  // namespace

// Starts from the default rules and turns on the words found. Unknown words are skipped silently:
// "potions, fast,xyz" sets two_potions and fast_ai.
ExperimentalRules experimental_from(std::string_view value) {
    ExperimentalRules rules;
    for (std::string_view item : cut_all(value, ','))
        for (const auto& [word, field] : EXPERIMENTAL_WORDS)
            if (base_trim(item) == word) rules.*field = true;
    return rules;
}

// The order is optional: "rings" alone gives group 5 in order 0, and "rings,price-up" group 5 in
// order 4. One unknown word rejects the whole value, and stage then leaves the group and sort
// slots as they were.
std::optional<PackView> pack_view_from(std::string_view value) {
    std::string_view group = value, order = "shown";
    if (auto parts = cut_first(value, ',')) std::tie(group, order) = *parts;
    auto g = word_index(GROUP_WORDS, group);
    auto o = word_index(ORDER_WORDS, order);
    if (!g || !o) return std::nullopt;
    return PackView{rules::pack_order::ItemGroup{*g}, *o};
}

// Blank pieces are dropped, so "a; ;b " yields "a" and "b".
std::vector<std::string> console_commands(std::string_view value) {
    std::vector<std::string> out;
    for (std::string_view piece : cut_all(value, ';'))
        if (auto t = base_trim(piece); !t.empty()) out.emplace_back(t);
    return out;
}

void stage(AppContext& app) {
    // The run switches.
    if (is_exactly("MORVEK_SNAPSHOT_LANG", "ru")) language::set(std::nullopt);
    widgets::POINTER.slot() = pointer();
    {
        auto pan = env_text("MORVEK_SCENE_PAN");
        // Written even when the setting is absent, which clears any pan forced before.
        pan::FORCED.slot() = pan ? pair_f32(*pan, ',') : std::nullopt;
    }
    // These two flags only turn a setting on; without them the app's own value stays.
    if (flag("MORVEK_SNAPSHOT_FPS")) app.settings.show_fps = true;
    if (flag("MORVEK_SNAPSHOT_DEBUG")) app.settings.debug_mode = true;
    input::SNAPSHOT_RIGHT.slot() = flag("MORVEK_MOUSE_RIGHT");
    // The scene.
    const auto scene = env_text("MORVEK_SCENE");
    if (!scene) return;
    // Has to come before try_stage, because a new game for a map scene is built with these rules.
    if (auto words = env_text("MORVEK_SCENE_EXPERIMENTAL"))
        new_game::EXPERIMENTAL.slot() = experimental_from(*words);
    if (auto staged = try_stage(app, *scene); !staged)
        diag::log(fmt::format("MORVEK_SCENE={}: {}", *scene, staged.error()));
    // The photo request and the army hover.
    if (auto photo = env_text("MORVEK_SCENE_PHOTO"); photo && base_trim(*photo) == "1")
        app.photo_request = true;
    army_hover(app);
    // The handheld archive list.
    if (auto archives = env_text("MORVEK_SCENE_ARCHIVES")) {
        auto unpack = untrimmed("MORVEK_SCENE_UNPACK", unsigned_decimal);
        // has_value is passed beside the number, so that an unpack value of 0 can be told from
        // none.
        mobile::snapshot_archives(*archives, unpack.has_value(), unpack.value_or(0));
    }
    // The scenario list's texts and offsets.
    if (auto text = env_text("MORVEK_SCENE_DESCRIPTION")) new_game::SCENE_TEXT.slot() = *text;
    if (auto offset = trimmed("MORVEK_SCENE_DESC_SCROLL", decimal_f32))
        new_game::DESC_SCENE.slot() = new_game::DescScene{true, *offset};
    // MORVEK_SCENE_SCROLL is also read by scene_options for its own list; it moves the rules list
    // only when this flag is set.
    if (flag("MORVEK_SCENE_RULES")) {
        new_game::RULES_OPEN.slot() = true;
        if (auto scroll = trimmed("MORVEK_SCENE_SCROLL", decimal_f32))
            new_game::RULES_SCROLL.slot() = *scroll;
    }
    // The battle screen's exit window and code.
    if (is_exactly("MORVEK_SCENE_BATTLE_EXIT", "1") ||
        is_exactly("MORVEK_SCENE_BATTLE_EXIT", "plain"))
        if (auto* view = battle_view_of(app, true)) view->exit_open = true;
    // Passes false, so the code is copied for an ordinary battle screen and not for a custom
    // battle, whereas the exit window settings admit both.
    if (flag("MORVEK_SCENE_BATTLE_CODE"))
        if (auto* view = battle_view_of(app, false)) view->copy_battle_code();
    if (flag("MORVEK_SCENE_BATTLE_RESTART"))
        if (auto* view = battle_view_of(app, true)) {
            view->exit_open = true;
            view->exit_state = 1;
        }
    // The item lists.
    if (auto filter = env_text("MORVEK_SCENE_FILTER")) {
        // The text goes to the shared filter slot and also to the building view, which holds a
        // search text of its own.
        items_view::FILTER.slot() = *filter;
        if (auto* b = app.screen.get<screens::Building>()) b->view.search_text = *filter;
    }
    if (auto value = env_text("MORVEK_SCENE_PACK_VIEW"))
        if (auto view = pack_view_from(*value)) {
            items_view::GROUP.slot() = view->group;
            items_view::SORT.slot() = view->sort;
            // The building view takes over just the group here; the sort order is set in the
            // shared slot alone.
            if (auto* b = app.screen.get<screens::Building>()) b->view.group = view->group.value;
        }
    // The cheat console.
    console(app);
}

}  // namespace ui::snapshot
