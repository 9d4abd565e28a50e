/*
 * Runs a recorded game as a screen. Each frame() feeds the elapsed time to tick(), which advances
 * the replay according to `mode`, and then draws the map or the battle with the bar below it. When
 * the replay reaches a battle it pauses for an offer; choose() either returns the battle to the
 * player at once or opens a battle view, whose result goes back through skip_battle(). A replay
 * that no longer matches its record stops in Drifted, and a successful seek leads out of it.
 */
#include "ui/games/watch/watch.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "ka/markup.h"
#include "rules/game/game.h"
#include "rules/recording/session.h"
#include "rules/save/folders.h"
#include "runtime/diag.h"
#include "runtime/diag/text.h"
#include "runtime/i18n.h"
#include "ui/battle/view.h"
#include "ui/core/dialog.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/story.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/map/camera/camera.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/map/view/events.h"
#include "ui/map/view/watch_map.h"
#include "ui/session/session_recording.h"
#include "ui/text/ka_font.h"

namespace ui::watch {

namespace {

namespace actions = rules::recording::actions;

std::string place_line(std::string_view what, const rw::Drift& d) {
    return std::string(what) + rw::shown(d.at) + ", day " + std::to_string(d.day) + ": " +
           diag::text::escaped(d.reason);
}

// True when the next entry of the record is a retreat from battle. A position past the last
// segment or entry counts as no retreat.
bool retreat_at(const rw::ReplayPlayer& p) {
    if (p.pos.seg >= p.segments.size()) return false;
    const auto& entries = p.segments[p.pos.seg].entries;
    if (p.pos.index >= entries.size()) return false;
    const auto* a = std::get_if<rules::recording::stream::Action>(&entries[p.pos.index].item);
    return a && std::holds_alternative<actions::RetreatBattle>(a->action);
}

}  // namespace

// Flattens a dialog to one line for a toast. Ready lines win over the marked-up text, which is
// parsed only when there are none, losing its indents and empty lines. Title "Inn" with lines "A"
// and "B" gives "Inn: A B".
std::string dialog_text(const dialog::Dialog& d) {
    std::vector<std::string> lines = d.lines;
    if (lines.empty() && d.text) {
        for (auto& l : ka::markup::parse(*d.text)) {
            std::string_view t = l.text;
            if (t.starts_with(ka::markup::INDENT)) t.remove_prefix(ka::markup::INDENT.size());
            if (!t.empty()) lines.emplace_back(t);
        }
    }
    std::string body;
    for (const auto& l : lines) {
        if (!body.empty()) body += ' ';
        body += l;
    }
    if (d.title.empty()) return body;
    if (body.empty()) return d.title;
    return d.title + ": " + body;
}

// Seconds a toast stays, shorter at higher speeds: 2 at 1×, 1 at 2×, and from 4× on the floor of
// 0.6, since 2 / 4 would be 0.5. A multiplier of 0 counts as 1.
float toast_life(std::uint8_t multiplier) {
    return std::max(2.0f / float(std::max<std::uint8_t>(multiplier, 1)), 0.6f);
}

WatchView::WatchView(rw::ReplayPlayer p, rules::battle::PatchGlobals saved)
    : read_only(rules::recording::hook::read_only()), player(std::move(p)), patch(saved) {}

// Puts back the battle globals that with_player() read before the view was made, so the replay
// leaves no trace in them.
WatchView::~WatchView() {
    rules::battle::set_patch_globals(patch);
}

base::Result<std::unique_ptr<WatchView>, std::string> WatchView::open(
    const std::filesystem::path& path, rw::Content content,
    std::optional<std::filesystem::path> install, rw::MapBytes map_bytes) {
    auto p =
        rw::ReplayPlayer::open(path, std::move(content), std::move(install), std::move(map_bytes));
    if (!p) return base::err(std::move(p.error()));
    return with_player(std::move(*p));
}

// The view opens at the first entry of the record; a failure there becomes the error text and no
// view is returned.
base::Result<std::unique_ptr<WatchView>, std::string> WatchView::with_player(rw::ReplayPlayer p) {
    std::unique_ptr<WatchView> v(new WatchView(std::move(p), rules::battle::patch_globals()));
    v->player.heal = true;
    if (auto failed = v->player.begin_seek_place(0, 0)) {
        // Dropping the view puts the counters back and ends read-only mode.
        return base::err(rw::shown(*failed));
    }
    // Without a game to show after the first seek, the view starts as ended.
    v->mode = v->player.player ? WatchMode::Map : WatchMode::Ended;
    return v;
}

std::pair<std::uint64_t, std::uint64_t> WatchView::days() const {
    return {player.first_day(), player.last_day()};
}

void WatchView::tick(float delta) {
    // `healed_logged` counts the notes already written, so each is logged once.
    for (; healed_logged < player.notes.size(); ++healed_logged)
        diag::log(place_line("replay healed at ", player.notes[healed_logged]));
    // Old toasts age before the replay moves on, so one added in this frame keeps its full life.
    for (auto& t : toasts) t.life -= delta;
    std::erase_if(toasts, [](const Toast& t) { return !(t.life > 0.0f); });
    switch (mode) {
        case WatchMode::Map:
            if (playing) pump(delta * float(multiplier()));
            break;
        case WatchMode::Seeking:
            // Seeking has a rate of its own and ignores both pause and the chosen speed.
            pump(delta * SEEK_RATE);
            break;
        case WatchMode::Offer:
            countdown -= delta;
            // When the offer runs out the speed decides: from 4× up the battle is skipped, below
            // that it is watched.
            if (!(countdown > 0.0f)) choose(multiplier() >= 4);
            break;
        default:
            break;
    }
}

// Advances the player by `budget` and turns its answer into a mode.
void WatchView::pump(float budget) {
    auto r = player.pump(budget, true);
    if (!r) {
        stop_at_drift(std::move(r.error()));
    } else {
        switch (*r) {
            case rw::Pumped::Idle:
                // Idle during a seek means arrival once the player has dropped its seek target.
                if (mode == WatchMode::Seeking && !player.seek) mode = WatchMode::Map;
                break;
            case rw::Pumped::BattleReady:
                pending_battle = std::move(player.battle);
                player.battle.reset();
                mode = WatchMode::Offer;
                countdown = OFFER_SECONDS;
                break;
            case rw::Pumped::Ended:
                playing = false;
                mode = WatchMode::Ended;
                break;
        }
    }
    // Also reached after a drift, so events raised before it are still told.
    notices();
}

void WatchView::notices() {
    if (!player.player) return;
    // Taking the events out of the game empties its list, so none is told twice.
    auto events = std::exchange(player.player->events, {});
    const float life = toast_life(multiplier());
    const auto& game = player.player->game;
    for (const auto& e : events) {
        if (const auto* outcome = std::get_if<rules::events::EventOutcome>(&e)) {
            // Story dialogs are collected in a local queue and shown as toasts, so they never stop
            // the replay to wait for an answer.
            story::Queue queue;
            story::show(game, *outcome, queue);
            for (const auto& d : queue) toasts.push_back({dialog_text(d), life});
        } else if (auto text = world_view::describe(e, game)) {
            toasts.push_back({std::move(*text), life});
        }
    }
}

void WatchView::stop_at_drift(rw::Drift d) {
    diag::log(place_line("replay drift at ", d));
    playing = false;
    drift = std::move(d);
    mode = WatchMode::Drifted;
}

// Settles the mode after a seek was asked for. A failure is a drift; otherwise the old toasts and
// drift no longer apply. No seek left in the player means the place is already reached.
void WatchView::begin_seek_or_stay(std::optional<rw::Drift> failed) {
    if (failed) {
        stop_at_drift(std::move(*failed));
        return;
    }
    toasts.clear();
    drift.reset();
    mode = player.seek ? WatchMode::Seeking : WatchMode::Map;
}

void WatchView::seek_day(std::uint64_t day) {
    begin_seek_or_stay(player.begin_seek_day(day));
}

// Does nothing without a pending battle. Either way the battle and its recorded acts are taken out
// here and must return through return_battle() before the map goes on.
void WatchView::choose(bool skip) {
    if (!pending_battle) return;
    rules::battle::Battle battle = std::move(*pending_battle);
    pending_battle.reset();
    auto acts = player.take_battle_actions();
    if (skip) {
        if (auto d = player.return_battle(battle, acts)) {
            stop_at_drift(std::move(*d));
        } else {
            mode = WatchMode::Map;
        }
        return;
    }
    battle_view =
        std::make_unique<BattleView>(BattleView::replay(std::move(battle), std::move(acts)));
    battle_paused = false;
    mode = WatchMode::Watching;
}

// Ends the watched battle, whether the watcher skips it or it is over, and gives it back with the
// acts the view hands out. The view is moved out first, so a second call does nothing.
void WatchView::skip_battle() {
    auto view = std::move(battle_view);
    if (!view) return;
    auto [battle, acts] = BattleView::take_replay(std::move(*view));
    if (auto d = player.return_battle(battle, acts)) {
        stop_at_drift(std::move(*d));
    } else {
        mode = WatchMode::Map;
    }
}

void WatchView::watching(const assets::Assets& assets, float bar_top) {
    if (!battle_view) return;
    BattleView& view = *battle_view;
    view.speed = multiplier();
    view.paused = battle_paused;
    bool finished = true;
    if (player.player) {
        // The recorded battle takes no keys of its own: its exit dialog and
        // quick battle are not the watcher's (the battle bar is).
        const bool blocked = std::exchange(widgets::BLOCKED.slot(), true);
        // The battle screen fits above the bar, as the watched map does.
        frame_state::Screen screen = frame_state::SCREEN.slot();
        // The screen size and the blocked flag are changed only around the battle's frame; both
        // must be restored before the bar is drawn, or it would be laid out and answer wrongly.
        const frame_state::Screen whole = screen;
        screen.width = frame_state::screen_w();
        screen.height = bar_top;
        frame_state::SCREEN.slot() = screen;
        // The player is armed just for the step that may change the replayed game.
        player.arm();
        world_view::BattleBehind behind;
        finished = view.frame_replay(player.player->game, assets, behind);
        player.disarm();
        frame_state::SCREEN.slot() = whole;
        widgets::BLOCKED.slot() = blocked;
    }
    const auto& b = view.battle;
    // True when the record has no more acts, yet the undecided battle stands at a fighter of the
    // player's team and no effect is running.
    const bool waits = view.replay_queue && view.replay_queue->empty() && !view.decided() &&
                       b.active && *b.active < b.fighters.size() &&
                       b.fighters[*b.active].team == rules::battle::Team::Player && !view.fx;
    // A battle the view still plays, unless the record has run out of the
    // acts its player's fighter waits for: then a recorded retreat ends it,
    // and anything else is a drift.
    if (!finished && !waits) return;
    if (!waits || retreat_at(player) || !player.player) {
        skip_battle();
        return;
    }
    // This destroys the battle that `view` and `b` refer to; neither may be used below.
    battle_view.reset();
    stop_at_drift(rw::Drift{
        rw::day_of(player.player->game), player.head.morvek, player.pos,
        std::string(i18n::tr("the battle waits for a recorded action it does not have"))});
}

bool WatchView::frame(float delta, const assets::Assets& assets) {
    // A delta that is not finite counts as 0, and a long stall is cut to MAX_DELTA, so the replay
    // does not leap ahead.
    delta = std::clamp(std::isfinite(delta) ? delta : 0.0f, 0.0f, MAX_DELTA);
    tick(delta);
    const float w = frame_state::screen_w();
    const float h = frame_state::screen_h();
    const float dp = display::DP.load();
    const BarLayout layout = bar_layout(w, h, dp, chrome::k());
    if (mode == WatchMode::Watching) {
        watching(assets, layout.bar.y);
    } else if (!player.player) {
        gfx::clear_background({10 / 255.0f, 12 / 255.0f, 10 / 255.0f, 1.0f});
    } else {
        // The area is set for this one call and cleared after it.
        world_view::WATCH_AREA.slot() = gfx::Rect{0, 0, w, layout.bar.y};
        world_view::watch_map(player.player->game, &assets, map_view, follow,
                              static_cast<std::int64_t>(delta * 1000.0f));
        world_view::WATCH_AREA.slot().reset();
    }
    bool leave = false;
    // Asked again because watching() may just have ended the battle; the normal bar then appears
    // in the same frame.
    if (mode == WatchMode::Watching) {
        battle_bar(layout);
    } else {
        leave = ka_font::legacy_metrics_if(layout.touch, [&] { return strip(layout); });
    }
    ka_font::legacy_metrics_if(layout.touch, [&] { draw_toasts(layout); });
    if (mode == WatchMode::Drifted && drift_box(layout)) leave = true;
    // Escape, Back and a tap outside leave the view, but not during a battle or when the input was
    // blocked or swallowed.
    if (!leave && mode != WatchMode::Watching && !widgets::BLOCKED.slot() &&
        !widgets::SWALLOWED.slot()) {
        leave = widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(widgets::keys::ESCAPE) ||
                input::is_key_pressed(widgets::keys::BACK);
    }
    return leave;
}

Screen screen(std::unique_ptr<WatchView> view, std::unique_ptr<Screen> back) {
    screens::Watch w;
    w.next = std::move(back);
    w.view = std::shared_ptr<WatchView>(std::move(view));
    return Screen(std::move(w));
}

// Opens the record of the live game. `back` is moved from only on success, so after an error the
// caller still holds its screen.
base::Result<Screen, std::string> open_record(rw::Content content, rw::MapBytes map_bytes,
                                              std::unique_ptr<Screen>& back,
                                              const rules::game::Game* game) {
    std::optional<std::filesystem::path> path;
    {
        // The braces end the borrow of the live recording before the view is opened.
        auto live = recording::LIVE.slot().borrow();
        if (!*live) return base::err(std::string("this game keeps no record"));
        const auto dir = rules::save::games_dir();
        if (!dir) return base::err(std::string("no saves folder"));
        // A game of the live session has its record brought up to date first; otherwise the last
        // save point is used.
        const auto ref = game && game->session == (*live)->shared() ? (*live)->up_to_date(*game)
                                                                    : (*live)->save_point();
        path = rules::recording::session::replays_dir(*dir) / ref.file;
    }
    auto view = WatchView::open(*path, std::move(content), rules::save::install_dir(),
                                std::move(map_bytes));
    if (!view) return base::err(std::move(view.error()));
    return screen(std::move(*view), std::move(back));
}

}  // namespace ui::watch
