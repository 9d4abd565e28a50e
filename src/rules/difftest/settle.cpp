// Settling between inputs: the game runs on until it needs the player, its
// events become the screens' dialogs and cues, and dialogs close.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "rules/ai/ai.h"
#include "rules/day/battle.h"
#include "rules/day/step.h"
#include "rules/difftest/runner.h"
#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "rules/game/settings.h"
#include "rules/script/run.h"

namespace difftest {

namespace {

using rules::world::LocationKind;

bool at_village_or_yard(const rules::game::Game& g) {
    // The location is an index into the world's list, so it is checked against the size before
    // use.
    if (!g.location || *g.location >= g.world.locations.size()) return false;
    const LocationKind k = g.world.locations[*g.location].kind;
    return k == LocationKind::Village || k == LocationKind::Shipyard;
}

// The script must exist, have ended, and have ended in victory; another kind of ending gives false
// here.
bool scenario_won(const rules::game::Game& g) {
    return g.script && (*g.script)->saved.ended &&
           std::holds_alternative<rules::events::Victory>(*(*g.script)->saved.ended);
}

// An empty squad counts as fallen too, since none_of is true for an empty range.
bool squad_fallen(const rules::game::Game& g) {
    return std::none_of(g.squad.begin(), g.squad.end(),
                        [](const rules::units::Unit& u) { return u.hp > 0; });
}

}  // namespace

std::string_view map_music(std::uint8_t track) {
    static constexpr std::string_view NAMES[8] = {"BkgMap1", "BkgMap2", "BkgMap3", "BkgAuthors",
                                                  "BkgMap4", "BkgMap5", "BkgMap6", "BkgMap7"};
    // The remainder wraps larger numbers: 9 gives "BkgMap2". Names and positions do not run in
    // step, as track 0 is "BkgMap1" but track 4 is "BkgMap4".
    return NAMES[track % 8];
}

// Dialogs are added at the back in event order and without a sound; settling plays the sound once
// a dialog reaches the front.
void Runner::handle(std::vector<rules::game::Event> events) {
    rules::game::Game& g = *game;
    for (const rules::game::Event& e : events) {
        if (const auto* a = std::get_if<rules::game::Arrived>(&e)) {
            // With a foe waiting the arrival opens nothing, so the battle comes before any offer
            // or window.
            if (g.foe) continue;
            // An offer is asked before the window opens, and declining it is what then opens the
            // window.
            if (g.offer && g.location && g.offer->first == *g.location) {
                dialogs.push_back(QueuedDialog{.chord = true, .question = true, .offer = true});
                continue;
            }
            if (a->location >= g.world.locations.size()) continue;
            const rules::world::Location& l = g.world.locations[a->location];
            if (l.kind == LocationKind::Shipyard && g.ship && g.ship->aboard) continue;
            if (!rules::town::tabs(l, *g.content).empty()) screen.now = Screen::Building{};
        } else if (std::holds_alternative<rules::game::DayReport>(e)) {
            dialogs.push_back(QueuedDialog{.chord = true});
        } else if (const auto* o = std::get_if<rules::events::EventOutcome>(&e)) {
            if (const auto* f = std::get_if<rules::events::Fired>(o)) {
                if (f->message) {
                    // The window number lets reveals wait for this message and lets closing it
                    // report back to the script.
                    dialogs.push_back(QueuedDialog{.script_window = f->event, .chord = true});
                }
            } else if (const auto* q = std::get_if<rules::events::Question>(o)) {
                dialogs.push_back(
                    QueuedDialog{.script_window = q->event, .chord = true, .question = true});
            }
        } else if (std::holds_alternative<rules::game::Tributed>(e)) {
            gold_on_leaving = true;
        } else if (const auto* c = std::get_if<rules::game::SpellCast>(&e)) {
            // A cast with any other outcome gives no cue.
            if (std::holds_alternative<rules::magic::Done>(c->outcome)) {
                anim("world_spell");
                sfx(std::holds_alternative<rules::magic::Own>(c->target) ? "Spell-Good"
                                                                         : "Spell-Evil");
            }
        }
    }
}

void Runner::settle() {
    // Each pass takes up reveals, events, window entry and the front dialog's sound, and may then
    // start a battle. The loop goes on while a pass did something, because its effects are taken
    // up by the next one.
    for (std::uint32_t pass = 1;; ++pass) {
        if (screen.ended()) return;
        rules::game::Game& g = *game;

        for (const rules::game::Shown& s : g.reveals) {
            shows.push_back(QueuedShow{s.after_window, s.centre.x, s.centre.y});
        }
        // The reveals now live in the runner's queue; left in the game, they would be queued again
        // on the next pass.
        g.reveals.clear();
        g.noon_label.reset();
        if (g.music_wait) {
            g.music_wait.reset();
            music("BkgMap2");
        }

        std::vector<rules::game::Event> events = rules::script::drain_events(g);
        bool ticked = false;
        // Time moves on just when nothing waits for the player: no events, no dialog, the map
        // showing, no foe, and a path or wait left to play.
        if (events.empty() && dialogs.empty() && screen.map() && !g.foe &&
            (!g.path.empty() || g.wait_ticks != 0)) {
            const auto keep_going = [] { return true; };
            events = rules::game::tick_within(g, 0.15f, keep_going);
            // A tick may give no events while the walk still has cells to go, so it is remembered
            // separately to keep the loop running.
            ticked = true;
        }
        // This is read before the events are moved away.
        bool had = !events.empty();
        handle(std::move(events));
        // A message anywhere in the queue counts, not just the front one, and questions are left
        // out. It is worked out after handling, so windows queued in this pass are seen.
        const bool shown = std::any_of(dialogs.begin(), dialogs.end(), [](const QueuedDialog& d) {
            return d.script_window && !d.question;
        });
        std::vector<rules::game::Event> released = rules::script::release_unshown_window(g, shown);
        had |= !released.empty();
        handle(std::move(released));

        while (!shows.empty()) {
            const std::optional<std::uint16_t> tie = shows.front().tie;
            // A reveal without a tie waits until the whole queue is empty. A tied one waits for
            // its own window: tie 7 is held back by window 7 but plays while window 9 is still
            // queued. Stopping at the front keeps the reveals in order.
            if (!tie) {
                if (!dialogs.empty()) break;
            } else if (std::any_of(dialogs.begin(), dialogs.end(),
                                   [&](const QueuedDialog& d) { return d.script_window == tie; })) {
                break;
            }
            // Neighbours with the same tie play as one group with a single glide back to the hero,
            // so two reveals give five cues.
            while (!shows.empty() && shows.front().tie == tie) {
                const QueuedShow s = shows.front();
                shows.pop_front();
                const std::string cell = fmt::format("{},{}", s.x, s.y);
                anim("camera_glide", cell);
                anim("reveal", cell);
            }
            anim("camera_glide", hero_cell());
        }

        // The flag still holds the state of the pass before, so the entry sound and the choice of
        // tab happen once per entry, not on each pass.
        if (screen.building() && !entered_building) {
            if (at_village_or_yard(g)) {
                sfx(fmt::format("Global-Event-{}", chord_number()));
            } else {
                sfx("InterfaceCastSpell");
            }
            // Cleared first, so a place without tabs is left with none open.
            open_tab_now = NO_TAB;
            if (g.location && *g.location < g.world.locations.size()) {
                const rules::world::Location& l = g.world.locations[*g.location];
                if (!(l.kind == LocationKind::Shipyard && g.ship && g.ship->aboard)) {
                    const rules::town::Tabs tabs = rules::town::tabs(l, *g.content);
                    const auto view = tabs.view();
                    // A tribute or ships tab wins wherever it stands in the list; otherwise the
                    // first tab opens.
                    const auto special = std::find_if(view.begin(), view.end(), [](auto t) {
                        return t == rules::town::Tab::Tribute || t == rules::town::Tab::Ships;
                    });
                    if (special != view.end()) {
                        open_tab_now = static_cast<std::uint8_t>(*special);
                    } else if (!view.empty()) {
                        open_tab_now = static_cast<std::uint8_t>(view.front());
                    }
                }
            }
            market_side = false;
        } else if (!screen.building() && entered_building) {
            open_tab_now = NO_TAB;
        }
        entered_building = screen.building();

        // The mark keeps the sound from repeating, as settling passes the same front dialog more
        // than once.
        if (!dialogs.empty() && !dialogs.front().cued) {
            dialogs.front().cued = true;
            if (dialogs.front().chord) {
                sfx(fmt::format("Global-Event-{}", chord_number()));
            } else {
                sfx("InterfacePanelDown");
            }
        }

        rules::ai::armies_snap(g);

        bool battle_began = false;
        // Both the end and a battle wait until the player has closed the dialogs. The end is
        // tested first, so a won scenario starts no further battle.
        if (dialogs.empty()) {
            if (scenario_won(g) || squad_fallen(g)) {
                screen.now = Screen::Ended{};
                return;
            }
            // The screen test keeps a running battle from being started again while its foe is
            // still set.
            if (g.foe && (screen.map() || screen.building())) {
                sfx("Global-Battle");
                music(std::holds_alternative<rules::game::Garrison>(*g.foe) ? "BkgBattle1"
                                                                            : "BkgBattle2");
                rules::battle::Battle b = rules::game::start_battle(g);
                b.begin();
                screen.now = Screen::Battle{std::move(b)};
                // Cleared so that a building shown after the battle counts as newly entered. The
                // battle is already stored in the screen when the AI is called, as the call is
                // given no battle of its own.
                entered_building = false;
                battle_play_ai();
                battle_began = true;
            }
        }
        if (!battle_began && !ticked && !had) return;
        // The bound turns an endless walk into a note instead of a hang. A pass that did nothing
        // has returned above, so a quiet last pass leaves no note.
        if (pass == SETTLE_PASSES) {
            note("a walk or wait did not end");
            return;
        }
    }
}

void Runner::close_dialog() {
    rules::game::Game& g = *game;
    sfx("InterfaceButtonDown");
    // The entry is copied before it is removed, because the steps below still need it. With an
    // empty queue the button sound and a due music change still happen.
    std::optional<QueuedDialog> taken;
    if (!dialogs.empty()) {
        taken = dialogs.front();
        dialogs.pop_front();
    }
    // An offer dialog is left out because the answer looks at the game's offer after this call and
    // must still find it.
    if (taken && !taken->offer) rules::economy::finish_offer(g);
    // A due change of music is carried out at the first dialog closed after it was asked for, and
    // then cleared.
    if (music_change) {
        const auto next = rules::game::music_rotate(g, music_track);
        music_track = static_cast<std::uint8_t>(next.first);
        music(map_music(music_track));
        music_change = false;
    }
    // Questions are left out, as they report to the script through their answer. The closed dialog
    // is already gone, so new ones raised here join the back of the queue.
    if (taken && taken->script_window && !taken->question) {
        handle(rules::script::event_window_closed(g));
    }
}

}  // namespace difftest
