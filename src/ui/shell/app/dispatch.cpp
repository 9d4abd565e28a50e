// Screen changes: restart, the building switch, battle contact and the game's
// end, test-play returns, putting the next screen in place, the options
// window closed with its screen, and the play log.
#include <fmt/format.h>

#include <algorithm>

#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/day/buildings.h"
#include "rules/game/contacts.h"
#include "rules/game/hero_pack.h"
#include "rules/game/settings.h"
#include "rules/game/start.h"
#include "rules/script/campaign.h"
#include "rules/script/run.h"
#include "rules/world/marks.h"
#include "runtime/diag.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/audio/cue.h"
#include "ui/battle/screen.h"
#include "ui/battle/tree/state.h"
#include "ui/core/bench_phase.h"
#include "ui/core/play_line.h"
#include "ui/games/entry_map.h"
#include "ui/games/game_ends.h"
#include "ui/games/screen.h"
#include "ui/input/focus.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/program_options.h"
#include "ui/windows/items_view.h"

namespace ui {

namespace {

// These screens count as windows over the map: put_in_place() runs the script's window_closed when
// one gives way to the map, where other screens only reset the map's passing state. Load is among
// them and can be open without a game, so that step tests for the game as well.
bool window_screen(ScreenId id) {
    switch (id) {
        case ScreenId::Building:
        case ScreenId::Army:
        case ScreenId::Hero:
        case ScreenId::SpellBook:
        case ScreenId::Menu:
        case ScreenId::Settings:
        case ScreenId::Save:
        case ScreenId::Load:
            return true;
        default:
            return false;
    }
}

// An index at or past the end counts as no location: with 10 locations, 9 is the last one looked
// up.
bool hero_at_village_or_shipyard(const rules::game::Game& game) {
    if (!game.location || *game.location >= game.world.locations.size()) return false;
    const auto kind = game.world.locations[*game.location].kind;
    return kind == rules::world::LocationKind::Village ||
           kind == rules::world::LocationKind::Shipyard;
}

}  // namespace

std::string App::clock_label() const {
    return game ? game->clock.label() : std::string("menu");
}

// Builds the new game fully in fresh before the running one is touched, so a failure on the way
// leaves the player in the old game. The source depends on the origin: a listed map, a package,
// the editor's test map, or the rules alone.
void App::restart_game() {
    if (!game) return;
    std::optional<rules::game::Game> fresh;
    // The game plays on; the refusal is its notice.
    const auto refused = [&](const rules::game::Refused& r, std::string_view title) {
        notice = r.text(title);
        screen = Screen(screens::WorldMap{});
    };
    const auto* map = game->origin ? std::get_if<rules::save::MapRef>(&*game->origin) : nullptr;
    if (map) {
        const auto not_there = [&] {
            notice = i18n::tr("The map of this game is not in the install.");
            screen = Screen(screens::WorldMap{});
        };
        // The listed map read again, whose bytes the restarted game keeps;
        // bytes that no longer read as a map restart nothing. A file that
        // cannot be read leaves the game's own copy of its map, else the
        // listed map.
        std::optional<GameMap> played;
        // The first entry with the same file name and a loaded scenario is taken. If no entry
        // matches, played stays empty and the game's own bytes are the next resort.
        for (const auto& entry : scenarios) {
            if (entry.name == map->file && entry.scenario) {
                auto read = read_game_map(entry);
                if (!read) return not_there();
                played = std::move(*read);
                break;
            }
        }
        // A map without a ref was not read from its file. If the game's own bytes do not parse
        // either, played keeps the listed map, or stays empty, and then not_there() answers.
        if ((!played || !played->ref) && game->map_bytes) {
            if (auto parsed = ka::kam::Scenario::from_file_bytes(*game->map_bytes))
                played = GameMap{map->file,
                                 std::make_shared<const ka::kam::Scenario>(std::move(*parsed)),
                                 std::nullopt, nullptr};
        }
        if (!content || !played) return not_there();
        auto made = rules::script::restart(*game, content, *played->scenario);
        if (!made) return refused(made.error(), played->scenario->title);
        fresh = std::move(*made);
        // Otherwise the game keeps its own reference and bytes.
        if (played->ref && played->bytes) rules::game::set_map(*fresh, *played->ref, played->bytes);
        // Taken from fresh, since game still holds the old game until the end of the function.
        log_play(fresh->clock.label(), play_game_line(*fresh, "restart"));
    } else if (const auto* pack =
                   game->origin ? std::get_if<rules::save::PackRef>(&*game->origin) : nullptr) {
        // The package's saved files opened again, as the studio's play opens
        // them: from the studio's folder in its test play, else from the
        // folder the game was started from.
        const std::string folder = studio_play ? *studio_play : pack->path;
        auto played = table.studio_play(context(), folder, pack->map, &*game);
        if (!played) {
            diag::log("restart: the package cannot be opened: " + played.error());
            // The reason's first line: a toast holds one.
            std::string e = played.error().substr(0, played.error().find('\n'));
            // An error "Cannot read:\nmap one" is cut at the line break to "Cannot read:" and
            // loses the colon here, leaving "Cannot read". Without a line break, find gives npos
            // and substr keeps the whole text.
            if (e.ends_with(':')) e.pop_back();
            notice =
                i18n::fill(i18n::tr("The package of this game cannot be opened: {e}"), {{"e", e}});
            screen = Screen(screens::WorldMap{});
            return;
        }
        fresh = std::move(*played);
        log_play(fresh->clock.label(), play_game_line(*fresh, "restart"));
    } else if (test_play && test_map && test_content && !game->origin) {
        // The editor's test play: the map and content it started from.
        auto made = rules::script::restart(*game, test_content, *test_map);
        if (!made) return refused(made.error(), test_map->title);
        fresh = std::move(*made);
        log_play(fresh->clock.label(), play_game_line(*fresh, "restart"));
    } else {
        fresh = table.games.start_with_rules(*this, *game);
        // An empty result ends the restart here, with the running game still in place.
        if (!fresh) return;
    }
    // The swap comes before the map calls because they read the game through the context and must
    // find the new one. Dialogs and the notice belonged to the old game and go with it.
    game = std::move(fresh);
    map_screen::open_around_hero(context());
    dialogs.clear();
    notice.reset();
    map_screen::reset_transient(*world_map);
    screen = Screen(screens::WorldMap{});
}

// Switches between a building and the map outside put_in_place(), so none of the steps for closing
// a window run. The building is only set aside while the map has something to show, and comes back
// with its state. A next screen already chosen takes precedence.
void App::building_switch(std::optional<Screen>& next) {
    if (next || !game) return;
    if (auto* b = screen.get<screens::Building>()) {
        if (!map_screen::shows_due(context())) return;
        // The building is moved out before screen is assigned: b points into the current screen
        // and is no longer valid after that.
        map_screen::keep_building(*world_map, std::move(*b));
        screen = Screen(screens::WorldMap{});
        map_screen::reset_transient(*world_map);
        // Marks the map as already cued, and the way back does the same for the building, so
        // entry_cues() sees no change and plays no sound for this short detour.
        cued_screen = ScreenId::WorldMap;
    } else if (screen.is<screens::WorldMap>()) {
        if (auto pending = map_screen::take_building(*world_map)) {
            screen = Screen(std::move(*pending));
            cued_screen = ScreenId::Building;
        }
    }
}

// Looks for a battle first and for the story's end second, and only when no screen is chosen yet
// and no dialog waits to be read.
void App::game_events(std::optional<Screen>& next) {
    if (next || !dialogs.empty() || !game) return;
    const ScreenId id = screen.id();
    // A foe met on the map waits until the hero's step has finished playing; in a building there
    // is no such wait.
    if ((id == ScreenId::WorldMap || id == ScreenId::Building) && game->foe &&
        (id != ScreenId::WorldMap || !rules::game::step_playing(*game))) {
        // The battle played on the map is tried first. If neither call gives a screen, the check
        // for the game's end still follows.
        next = context().calls.battle_on_map();
        if (!next) next = table.games.battle(context());
        if (next) return;
    }
    if (id == ScreenId::Summary || id == ScreenId::Watch || id == ScreenId::CustomBattleSetup ||
        id == ScreenId::CustomBattle)
        return;
    // A performance test's game is only drawn: its end is never taken.
    if (bench::PHASE.slot() == bench::Phase::Running) return;
    // 1 stands for victory and 2 for defeat; other values change nothing. A victory is not taken
    // again while the Victory screen is showing, which would otherwise reopen it on each pass.
    const std::uint8_t end = games::story_end(*this);
    if (end == 1 && id != ScreenId::Victory) {
        const auto* map = game->origin ? std::get_if<rules::save::MapRef>(&*game->origin) : nullptr;
        // Only a game started from a map file is marked as completed, and not in the editor's test
        // play. A package's game has no MapRef and is passed over, yet victory_end() still runs
        // for it.
        if (map && !test_play) {
            menu.mark_completed(active_mod, map->file);
            rules::marks::record_victory(map->file, rules::game::run_mark(*game));
        }
        next = victory_end(*this);
    } else if (end == 2) {
        next = table.games.defeat_end(*this);
    }
}

// True means that next still has to be put in place. False means there was none, or that a test
// play ended here and the screen has already been set.
bool App::test_play_return(std::optional<Screen>& next) {
    if (!next) return false;
    const ScreenId n = next->id();
    // Only the main menu and the scenario list end a test play. Other moves, such as from the map
    // to a battle, pass through unchanged.
    if (n != ScreenId::MainMenu && n != ScreenId::ScenarioSelect) return true;
    if (studio_play) {
        studio_play.reset();
        game.reset();
        dialogs.clear();
        notice.reset();
        // Without an open studio to return to, the main menu is shown.
        screen = studio ? Screen(screens::Studio{}) : Screen(screens::MainMenu{});
        next.reset();
        return false;
    }
    // Clears the map and content too, so a later restart_game() cannot take the branch for the
    // editor's test play.
    if (test_play) {
        test_play = false;
        test_map.reset();
        test_content.reset();
        game.reset();
        dialogs.clear();
        notice.reset();
        screen = Screen(screens::Editor{});
        next.reset();
        return false;
    }
    return true;
}

// Runs the steps that belong to a change from one screen to another. They compare the old id with
// the new and some act on the old screen's leavings, so the new screen is assigned last.
void App::put_in_place(Screen next) {
    const ScreenId cur = screen.id();
    const ScreenId nxt = next.id();
    if (nxt == ScreenId::Load) load_error.reset();
    if (nxt == ScreenId::MainMenu || nxt == ScreenId::ScenarioSelect) dialogs.clear();
    // At most one of the three branches runs: a window closed onto the map, another screen such as
    // a battle giving way to the map, or the map being left. From Army to Hero none of them does,
    // as neither side is the map.
    if (window_screen(cur) && nxt == ScreenId::WorldMap && game) {
        auto events = rules::script::window_closed(*game);
        (void)table.map_events(context(), std::move(events));
    } else if (!window_screen(cur) && cur != ScreenId::WorldMap && nxt == ScreenId::WorldMap) {
        map_screen::reset_transient(*world_map);
    } else if (cur == ScreenId::WorldMap && nxt != ScreenId::WorldMap) {
        map_screen::left_map(*world_map);
    }
    if (nxt == ScreenId::Battle && cur != ScreenId::Battle) map_screen::battle_opened(*world_map);
    if (nxt != ScreenId::Army) evo_tree::close();
    const auto held_screen = [](ScreenId id) {
        return id == ScreenId::Army || id == ScreenId::Hero;
    };
    // A held item is dropped on leaving Army, on leaving Hero, and on entering either from a third
    // screen. Army to Hero drops it by the first test, the map to Army by the last; Army to Army
    // keeps it.
    if (game && ((cur == ScreenId::Army && nxt != ScreenId::Army) ||
                 (cur == ScreenId::Hero && nxt != ScreenId::Hero) ||
                 (!held_screen(cur) && held_screen(nxt))))
        rules::items::drop_held(*game);
    // Runs only on entering the army window, and after the drop above, so it sees the pack with
    // nothing held.
    if (nxt == ScreenId::Army && cur != ScreenId::Army && game)
        rules::game::army_window_opened(*game);
    if (cur == ScreenId::ClassSelect) {
        notice.reset();
        if (nxt == ScreenId::WorldMap && game) {
            // A new game: nothing of the last one's map view stays, as after a load.
            map_screen::reset_game(*world_map);
            map_screen::open_around_hero(context());
        }
    }
    // The focus belongs to the widgets of the screen being left and must not carry over to the
    // next one.
    widgets::clear_focus();
    if (cur == ScreenId::Army && nxt != ScreenId::Army) items_view::clear_pack_filter();
    screen = std::move(next);
}

// Compares with the previous call instead of hooking into put_in_place(), so it also notices
// screens that were assigned directly. Closing runs once, on the first call after both option
// screens are gone; going from Options to Settings does not trigger it.
void App::options_follow_screen() {
    const ScreenId id = screen.id();
    const bool shown = id == ScreenId::Options || id == ScreenId::Settings;
    if (options_shown && !shown) {
        ProgramOptions services;
        main_menu::close_options_kept(services);
    }
    options_shown = shown;
}

// Logs changes only, so it can be called again and again without repeating itself.
void App::play_log() {
    const std::string label = clock_label();
    if (screen.label() != last_screen_label) {
        last_screen_label = std::string(screen.label());
        log_play(label, "SCREEN " + last_screen_label);
    }
    // A notice that stays up is logged once. When it disappears the remembered one becomes empty
    // too, so the same text raised again later gets a new line.
    if (notice && notice != last_logged_notice) log_play(label, "MESSAGE " + *notice);
    last_logged_notice = notice;
}

// The hero's name is cleared for the editor's play but kept for the studio's. test_map and
// test_content are not set here, though restart_game() needs both to restart an editor's test
// play.
void App::start_test_play(rules::game::Game next_game, std::optional<std::string> studio_folder) {
    if (!studio_folder) rules::game::set_hero_name(next_game, "");
    dialogs.clear();
    notice = studio_folder
                 ? i18n::tr("Playing from Morvek Studio: Esc > Main menu returns to the studio.")
                 : i18n::tr("Test play: Esc > Main menu returns to the editor.");
    // Must come before open_around_hero(), which reads the game through the context.
    game = std::move(next_game);
    map_screen::reset_transient(*world_map);
    map_screen::open_around_hero(context());
    log_play(game->clock.label(),
             play_game_line(*game, studio_folder ? "studio play" : "editor test play"));
    if (studio_folder) {
        // The folder is moved only now, after its last use in the log line. Just one of the two
        // marks is set, and test_play_return() goes by it to choose the way back.
        studio_play = std::move(studio_folder);
    } else {
        test_play = true;
    }
    screen = Screen(screens::WorldMap{});
}

void App::language_change() {
    // The old pointer is kept because the comparisons below tell by identity which places still
    // use the builtin content. Once builtin is replaced, nothing else could show that.
    const Content old_builtin = builtin;
    builtin = std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    // The figures' letters are their names' first letters: in the new language.
    if (assets.content == old_builtin) assets.content = builtin;
    if (assets.png_content == old_builtin) assets.png_content = builtin;
    // Without an install there are no titles to read again, so only the builtin content changes.
    if (!install_present()) return;
    const auto& install = assets.art->install;
    const std::string prefix = data_prefix.value_or(std::string());
    if (content)
        content =
            std::make_shared<const rules::content::Content>(content->retitled(install, prefix));
    // Content is shared as const, so new titles mean a new object and a swapped pointer; whoever
    // still holds the old object keeps the old titles.
    const bool game_builtin = game && game->content == old_builtin;
    if (game && !game_builtin && game->content)
        game->content = std::make_shared<const rules::content::Content>(
            game->content->retitled(install, prefix));
    if (auto* b = screen.get<screens::Battle>(); b && (!game || !game_builtin))
        if (assets.art)
            battle_view::retitle(*b, assets.art->install, data_prefix.value_or(std::string()));
}

// Plays a sound once on entering a screen. cued_screen remembers the last screen seen, so repeated
// calls on the same screen stay silent.
void App::entry_cues() {
    const ScreenId id = screen.id();
    if (cued_screen == id) return;
    if (id == ScreenId::Building) {
        if (game && hero_at_village_or_shipyard(*game)) {
            // The remainder plus one always gives 1 to 3: a chord of 0 gives 1, 4 gives 2 and 5
            // gives 3.
            const std::uint8_t chord = rules::game::event_chord(*game);
            ui::audio::cue(ui::audio::Cue::Kind::GlobalEvent,
                           static_cast<std::uint8_t>(chord % 3 + 1));
        } else {
            ui::audio::cue(ui::audio::Cue::Kind::CastSpell);
        }
    } else if (id == ScreenId::Battle || id == ScreenId::CustomBattle) {
        ui::audio::cue(ui::audio::Cue::Kind::GlobalBattle);
    }
    // Set for silent screens as well, so going from a building to the map and back by
    // put_in_place() plays the building's sound again.
    cued_screen = id;
}

}  // namespace ui
