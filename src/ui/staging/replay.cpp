/*
 * Puts the app into a state taken from recorded or generated play. stage_replay applies an action
 * list through a rules runner and shows the battle, building or map it ends in; stage_watch opens
 * a replay file in the watch view and runs a comma-separated list of steps on it. Both work on
 * locals and assign to the app only after their last error return. sample_record fills a game's
 * chronicle with four made-up days, and seed_map_slot builds a game from a listed map and writes
 * it as a save.
 */
#include <memory>
#include <utility>

#include "base/num.h"
#include "base/utf8.h"
#include "rules/difftest/runner.h"
#include "rules/economy/town.h"
#include "rules/events/chronicle_text.h"
#include "rules/game/contacts.h"
#include "rules/game/routes.h"
#include "rules/game/start.h"
#include "rules/recording/file.h"
#include "rules/recording/watch.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/writers.h"
#include "rules/world/date_name.h"
#include "ui/battle/view.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/games/entry_map.h"
#include "ui/games/game_start.h"
#include "ui/games/watch/watch.h"
#include "ui/staging/staging.h"
#include "ui/staging/values.h"

namespace ui::snapshot {

namespace {

namespace rr = rules::recording;
namespace rc = rules::chronicle;

// The frame time of a watch tick: 1/30 s.
constexpr float WATCH_TICK = 1.0f / 30.0f;
// A bound on the ticks of one playing step.
constexpr std::size_t MAX_TICKS = 10'000'000;

// The player over the replay damaged at its second keyframe: the state-hash
// entry before it inverted and its stored state replaced.
base::Result<rr::watch::ReplayPlayer, std::string> damaged_player(
    const std::filesystem::path& path, const rr::watch::Content& content,
    std::optional<std::filesystem::path> install) {
    // The damage is done to the copy in memory; the file on disk is only read.
    auto file = rr::file::read(path);
    if (!file) return base::err(file.error());
    if (file->segments.empty()) return base::err(std::string("the replay has no segment"));
    auto& segment = file->segments.front();
    if (segment.keyframes.size() < 2) return base::err(std::string("no second keyframe"));
    auto& second = segment.keyframes[1];
    // `at` counts the entries that come before the keyframe, so the last of them is at - 1: for
    // 120 it is entries[119]. Zero would wrap around and a value above the size would read past
    // the end.
    if (second.at == 0 || second.at > segment.entries.size())
        return base::err(std::string("the second keyframe lies outside the entries"));
    auto& entry = segment.entries[second.at - 1];
    // Inverting every bit gives a different hash whatever the recorded one was. If the entry is of
    // another kind it stays intact, and just the snapshot is damaged.
    if (auto* hash = std::get_if<rr::stream::StateHash>(&entry.item)) hash->hash = ~hash->hash;
    second.snapshot = rr::file::Bytes(8, 0);
    return rr::watch::ReplayPlayer(std::move(*file), content, std::move(install), nullptr);
}

// Ticks while the view is in one of the modes (at most MAX_TICKS).
template <class... Modes>
void tick_while(watch::WatchView& view, Modes... modes) {
    // Advances by a fixed step and not by the real clock, so the outcome doesn't hang on the
    // machine's speed. The bound ends the loop for a view that never leaves the modes: 10,000,000
    // ticks of 1/30 s are about 92 hours of playing.
    for (std::size_t i = 0; i < MAX_TICKS && ((view.mode == modes) || ...); ++i)
        view.tick(WATCH_TICK);
}

Staged watch_step(watch::WatchView& view, std::string_view item) {
    using M = watch::WatchMode;
    // A setting with an unknown name falls through to the error at the end, because the word
    // branches below belong to the same if chain.
    if (auto setting = cut_first(item, '=')) {
        const auto [name, value] = *setting;
        if (name == "day") {
            auto n = unsigned_decimal(value);
            if (!n) return base::err(std::string("bad day"));
            // The number is an offset from days().first: if that is 3, "day=2" seeks day 5. The
            // addition saturates, so a huge number can't wrap to an early day. Ticking until the
            // seek is over lets the next step start from the day reached.
            view.seek_day(base::saturating_add<std::uint64_t>(view.days().first, *n));
            tick_while(view, M::Seeking);
            return {};
        }
        if (name == "speed") {
            auto n = unsigned_decimal(value);
            if (!n) return base::err(std::string("bad speed"));
            // Speeds 0 to 3 are kept and anything above becomes 4. The test comes before the
            // narrowing cast, which would turn 256 into 0.
            view.speed = *n > 3 ? 4 : static_cast<std::uint8_t>(*n);
            return {};
        }
    } else if (item == "play") {
        view.playing = true;
        return {};
    } else if (item == "drift" || item == "battle") {
        view.playing = true;
        // "drift" keeps ticking through an offer, while "battle" stops at it, so that
        // "watch-battle" or "skip-battle" can follow as the next step.
        if (item == "drift") {
            tick_while(view, M::Map, M::Seeking, M::Offer);
        } else {
            tick_while(view, M::Map, M::Seeking);
        }
        // Pausing holds the view at the point reached.
        view.playing = false;
        return {};
    } else if (item == "watch-battle" || item == "skip-battle") {
        view.choose(item == "skip-battle");
        // Already acted on by stage_watch when it opened the player; accepted here so that it
        // isn't reported as unknown.
        return {};
    } else if (item == "corrupt") {
        return {};
    }
    return base::err("unknown watch step " + std::string(item));
}

}  // namespace

Staged stage_replay(AppContext& app, std::optional<std::string_view> step) {
    auto path = env_text("MORVEK_REPLAY");
    if (!path) return base::err(std::string("MORVEK_REPLAY names no action list"));
    auto actions = difftest::read_action_list(*path, std::nullopt, std::nullopt);
    if (!actions) return base::err(actions.error());
    // `last` is inclusive: step "0" applies one action, "4" the first five, and a number past the
    // end the whole list. An empty list gives 0 instead of a wrapped -1, and the size test in the
    // loop then applies nothing.
    std::size_t last = actions->empty() ? 0 : actions->size() - 1;
    if (step) {
        auto n = unsigned_decimal(*step);
        if (!n) return base::err(std::string("bad step"));
        last = static_cast<std::size_t>(std::min<std::uint64_t>(*n, SIZE_MAX));
    }
    const ka::install::KaInstall* install = app.calls.install();
    if (!install) return base::err(std::string("no install"));
    difftest::Runner runner(install);
    for (std::size_t i = 0; i <= last && i < actions->size(); ++i)
        if (auto applied = runner.apply((*actions)[i]); !applied) return base::err(applied.error());
    auto view = difftest::Runner::into_view(std::move(runner));
    if (!view) return base::err(std::string("the list has no new_game"));
    rules::game::Game& game = view->game;
    const rules::map::Tile tile = rules::game::tile(game);
    // Moves the position to the centre of the tile it is already on, before the view around it is
    // worked out.
    game.pos = game.world.map.center(tile.x, tile.y);
    Screen screen{screens::WorldMap{}};
    // A battle takes precedence over a building; with neither, the world map stays.
    if (view->battle) {
        screens::Battle battle;
        battle.view = std::make_shared<battle_view::BattleView>(
            battle_view::BattleView::unbegun(std::move(*view->battle)));
        screen = Screen(std::move(battle));
    } else if (view->building) {
        if (!game.location || *game.location >= game.world.locations.size())
            return base::err(std::string("no building"));
        auto tab = rules::town::first_tab(game.world.locations[*game.location], *game.content);
        if (!tab) return base::err(std::string("the building has no window"));
        building_view::BuildingView building;
        building.tab = static_cast<building_view::BuildingTab>(*tab);
        screen = Screen(screens::Building{std::move(building)});
    }
    app.screen = std::move(screen);
    rules::game::look_around(game);
    // Both content slots must be filled before the game is moved into the app, since game.content
    // can't be relied on after the move.
    app.screens_content = game.content;
    app.content = game.content;
    app.game = std::move(game);
    return {};
}

Staged stage_watch(AppContext& app, std::optional<std::string_view> steps) {
    auto path = env_text("MORVEK_WATCH");
    if (!path) return base::err(std::string("MORVEK_WATCH names no replay file"));
    if (!app.content) return base::err(std::string("no install"));
    auto install = rules::save::install_dir();
    std::vector<std::string_view> items;
    if (steps)
        for (std::string_view item : cut_all(*steps, ','))
            if (!item.empty()) items.push_back(item);
    // Looked up before any step runs, because the damage has to be in the player when the view is
    // built. The word therefore works at any place in the list.
    const bool corrupt = std::find(items.begin(), items.end(), "corrupt") != items.end();
    auto player = corrupt ? damaged_player(*path, app.content, install)
                          : rr::watch::ReplayPlayer::open(*path, app.content, install, nullptr);
    if (!player) return base::err(player.error());
    auto view = watch::WatchView::with_player(std::move(*player));
    if (!view) return base::err(view.error());
    for (std::string_view item : items)
        if (auto done = watch_step(**view, item); !done) return done;
    app.screens_content = app.content;
    // The current screen is moved into a new object for the watch screen before app.screen is
    // assigned, so it isn't lost.
    app.screen = watch::screen(std::move(*view), std::make_unique<Screen>(std::move(app.screen)));
    return {};
}

// Times are in minutes: 1440 to a day, counted from the game's present clock. The game's former
// chronicle is replaced at the end, and the walked cells are marked in its fog.
void sample_record(rules::game::Game& game) {
    const std::uint64_t t0 = game.clock.whole();
    rc::Chronicle record;
    record.start(game.world.title, t0);
    std::vector<std::uint16_t> texts;
    // Collects the first six event numbers from 1 to 400 whose text isn't blank; a map with fewer
    // simply yields a shorter list.
    for (std::uint16_t n = 1; n <= 400 && texts.size() < 6; ++n) {
        auto text = rules::chronicle_text::event_text(game, n, false);
        if (text && !base::unicode::trim(*text).empty()) texts.push_back(n);
    }
    std::optional<std::uint16_t> place;
    for (const auto& l : game.world.locations)
        if (l.kind != rules::world::LocationKind::StoneBridge &&
            l.kind != rules::world::LocationKind::WoodenBridge) {
            place = l.id;
            break;
        }
    std::optional<rc::FoeRef> foe;
    if (!game.world.armies.empty()) foe = rc::ArmyFoe{game.world.armies.front().id};
    const rules::map::Tile hero = rules::game::tile(game);
    for (std::uint64_t i = 0; i < 4; ++i) {
        const std::uint64_t day = t0 + 1440 * i;
        for (std::int32_t k = 0; k < 40; ++k) {
            // Lays 40 points in rows of 16, each day two columns right and one row down from the
            // last. On the first day k = 17 gives x = hero.x - 5 and y = hero.y + 1.
            const std::int32_t x = hero.x - 6 + 2 * std::int32_t(i) + k % 16;
            const std::int32_t y = hero.y + std::int32_t(i) + k / 16;
            record.route_step(day + 60 + 9 * std::uint64_t(k), x, y);
            (void)game.fog.mark(x, y);
        }
        // Deals the texts out over the days: with six, the first day gets 0 and 4, the second 1
        // and 5, the third 2 and the fourth 3.
        for (std::size_t j = 0; j < texts.size(); ++j)
            if (j % 4 == i) record.note_text(day + 300 + j, texts[j]);
        if (i == 1) {
            // Without any usable text, event number 1 stands in, so the record still holds an
            // answer.
            const std::uint16_t first = texts.empty() ? 1 : texts.front();
            record.note_text(day + 320, first);
            record.note_answer(day + 320, first, true);
        }
        const auto& route = record.chapters.back().route;
        // Read after the route steps, so the battle lies at the last point walked; an empty route
        // falls back to the hero's tile.
        const rc::Tile at = route.empty() ? rc::Tile{hero.x, hero.y} : route.back();
        record.record(day + 500, rc::Battle{at, foe, i != 2, 6, std::uint32_t(i + 2)});
        if (i == 1 && place) record.record(day + 505, rc::Captured{*place});
        record.record(day + 520, rc::Hired{4, std::uint32_t(i + 2)});
        record.record(day + 521, rc::Hired{5, 1});
        if (i == 3) {
            record.record(day + 540, rc::LevelUp{2});
            record.record(day + 541, rc::ArtefactFound{1});
        }
        // The first value rises by 150 a day: 800, 950, 1100, 1250.
        record.record(day + 720, rc::Noon{std::int32_t(800 + 150 * i), 300, 120});
    }
    game.chronicle = std::move(record);
}

// `index` must lie within app.scenarios, as it is used without a check.
Staged seed_map_slot(AppContext& app, std::size_t index) {
    if (!app.content) return base::err(std::string("no install content"));
    // The experimental rules go into a separate Content object, so app.content keeps its own.
    auto content = std::make_shared<const rules::content::Content>(
        app.content->with_experimental(new_game::EXPERIMENTAL.slot()));
    auto read = read_game_map(app.scenarios[index]);
    if (!read) return base::err(read.error());
    if (!read->ref || !read->bytes) return base::err(read->name + ": the map file cannot be read");
    auto made = rules::game::from_scenario(std::move(content), *read->scenario, 0);
    if (!made) return base::err(made.error().text(read->scenario->title));
    rules::game::Game game = std::move(*made);
    rules::game::set_map(game, *read->ref, read->bytes);
    // A constant here keeps this part of the saved state the same from run to run.
    game.event_rng = 0x5EED;
    auto games = rules::save::games_dir();
    if (!games) return base::err(std::string("no save folder"));
    auto wrote =
        rules::save::write_map_slot(*games, rules::save::date_name(game.clock.minutes), game);
    if (!wrote) return base::err(rules::save::message(wrote.error()));
    return {};
}

}  // namespace ui::snapshot
