// Running events: the entry points, the run loop, opening, showing and
// finishing an event, chains, extended opcodes and edit records.
#include <algorithm>
#include <array>

#include "rules/events/engine.h"

namespace rules::events {

namespace {

// Passes of the run loop before it gives up and reports LoopGuard, so events that keep
// retriggering cannot hang the game.
constexpr int MAX_PASSES = 256;
constexpr std::size_t MAX_CHAIN_DEPTH = 31;  // a deeper link is cut

// Reads an unsigned 16-bit operand as signed: 65535 becomes -1.
std::int16_t signed16(std::uint16_t v) {
    return static_cast<std::int16_t>(v);
}
// Keeps the low byte and reads it as signed: 200 becomes -56.
std::int8_t signed8(std::uint32_t v) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(v));
}

// One entry point's work: the engine, the world and the outcomes so far.
struct Run {
    // Run holds references alone. What must outlast a call, such as an open question, a queued
    // chain or a halt flag, lives in the engine, where the next entry point picks it up.
    EventEngine& engine;
    EventWorld& world;
    std::vector<EventOutcome>& out;

    EngineState& saved() { return engine.saved; }
    // Event numbers count from 1 and the vectors from 0. Neither this nor state checks the number,
    // so test it with in_range first.
    const ka::kam::Event& event(std::uint16_t n) const { return engine.events[n - 1u]; }
    EventState& state(std::uint16_t n) { return engine.saved.state[n - 1u]; }
    bool in_range(std::uint16_t n) const { return n != 0 && n <= engine.count(); }
    // While a question or window is open, or the game has ended, no further event may be picked.
    bool waits() const { return saved_c().pending || saved_c().window || saved_c().ended; }
    const EngineState& saved_c() const { return engine.saved; }

    // Army 0 means none, so it does not match even if the stored meeting were 0.
    bool meeting_army(std::uint8_t army) const { return army != 0 && saved_c().meeting == army; }

    // Clears and reports the halt flags; a battle halt first.
    bool halt() {
        // One flag is cleared per call; with both set, the delay flag stays for the next call.
        if (engine.battle_halt) {
            engine.battle_halt = false;
            return true;
        }
        if (engine.delay_halt) {
            engine.delay_halt = false;
            return true;
        }
        return false;
    }

    // Opens events until none qualifies, one has to wait for the player, or a halt stops it. A
    // queued chain goes before a fresh pick.
    void run() {
        // A battle begun by an event opened outside this loop, through answer, window_closed or
        // open_now, leaves the flag set. It is used up here and nothing more is opened.
        if (engine.battle_halt) {
            engine.battle_halt = false;
            return;
        }
        if (waits()) return;
        for (int pass = 0;; ++pass) {
            // Passes 0 to 255 do their work; the next one reports and leaves. The closing steps
            // below still run.
            if (pass == MAX_PASSES) {
                out.emplace_back(LoopGuard{});
                break;
            }
            const std::optional<std::uint16_t> queued = engine.chained;
            // Emptied before opening, because finish may queue the next link during that call.
            engine.chained.reset();
            // finish queues a link without checking it, so 0 or a number past the events lands in
            // the other branch and means a normal pick.
            if (queued && in_range(*queued)) {
                open(*queued, 1);
                if (halt()) return;
                // The queued chain has ended, so the run stops here without the closing steps.
                if (!engine.chained) return;
            } else {
                const std::optional<std::uint16_t> picked = pick();
                if (!picked) break;
                const ka::kam::Event& e = event(*picked);
                // With neither question nor message there is nothing to ask. Clearing field 76,
                // confirm_question, lets open go straight to the results.
                if (e.conditions.confirm_question != 0 && e.question.empty() && e.message.empty()) {
                    engine.set_event_field(*picked, 76, 0);
                }
                open(*picked, 0);
                if (halt()) return;
            }
            // Returns before the closing steps, so the visit and the meeting are still there when
            // the player has answered.
            if (waits()) return;
        }
        if (!waits()) {
            const std::uint64_t now = world.now();
            for (EventState& s : saved().state) {
                // finish stamps events one minute ahead. Once nothing more fires, the stamps come
                // back to the clock: fired at minute 600, stored as 601, now 600.
                if (s.last_fired && *s.last_fired > now) s.last_fired = now;
            }
        }
        // The visit and the meeting last until a run finds nothing more to fire, so several events
        // can share them.
        saved().fresh_visit = false;
        saved().meeting.reset();
    }

    std::optional<std::uint16_t> pick() { return engine.first_candidate(world); }

    // Starts event n. With a question it stops until answer; with a message it stops after show
    // until window_closed; otherwise finish follows at once. depth counts chain links opened in
    // place.
    void open(std::uint16_t n, std::size_t depth) {
        const ka::kam::Event& e = event(n);
        if (e.conditions.confirm_question == 0) {
            if (show(n)) return;
            finish(n, depth);
            return;
        }
        // From here waits() holds, and no result is applied before the player answers.
        saved().pending = n;
        out.emplace_back(Question{n});
        if (meeting_army(e.conditions.meet_army)) {
            out.emplace_back(MeetingArmy{n, e.conditions.meet_army});
        }
    }

    // The first results; whether the event opened its message window.
    bool show(std::uint16_t n) {
        const ka::kam::Event& e = event(n);
        const auto& c = e.conditions;
        const auto& x = e.results;
        // Drops the answer of an earlier firing before this one starts.
        state(n).answer.reset();
        state(n).odd_answer.reset();
        const bool message = !e.message.empty();
        out.emplace_back(Fired{n, message});
        if (message) {
            if (meeting_army(c.meet_army)) out.emplace_back(MeetingArmy{n, c.meet_army});
            saved().window = n;
        }

        // In this combination artifacts_add holds the four bytes that extended packs for
        // equip_unit, so they must not be handed out as items.
        if (!(x.no_meeting == 1 && x.patrol_delta == 6)) {
            for (const std::uint8_t a : x.artifacts_add) {
                if (a != 0) world.give_item(a);
            }
        }

        if (std::any_of(x.artifacts_remove.begin(), x.artifacts_remove.end(),
                        [](std::uint8_t a) { return a != 0; })) {
            // Fetched just when the event lists an item to remove; pack and worn items both count
            // as carried.
            const PlayerItems items = world.player_items();
            auto carried = [&](std::uint8_t a) {
                return a != 0 &&
                       (std::find(items.pack.begin(), items.pack.end(), a) != items.pack.end() ||
                        std::find(items.worn.begin(), items.worn.end(), a) != items.worn.end());
            };
            if (std::any_of(x.artifacts_remove.begin(), x.artifacts_remove.end(), carried)) {
                std::vector<std::uint8_t> lost;
                for (const std::uint8_t a : x.artifacts_remove) {
                    // take_item decides for each code, so an item listed but not taken stays out
                    // of ItemsLost.
                    if (a != 0 && world.take_item(a)) lost.push_back(a);
                }
                if (!lost.empty()) out.emplace_back(ItemsLost{n, std::move(lost)});
            }
        }

        // Must be read before the units join, because arrange_joined needs to know how things
        // stood beforehand.
        const bool alone = world.hero_alone();
        for (std::size_t k = 0; k < 4; ++k) {
            if (x.units_add[k] == 0) continue;
            world.add_unit(x.units_add[k], x.units_add_named[k], x.units_from_army != 0,
                           x.units_from_army);
        }
        world.arrange_joined(alone);
        // If the army met has given its units and is now inactive, there is nobody left to meet.
        if (meeting_army(x.units_from_army) && world.army_inactive(x.units_from_army)) {
            saved().meeting.reset();
        }

        std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
        for (std::size_t k = 0; k < 4; ++k) {
            if (x.units_remove[k] != 0)
                pairs.emplace_back(x.units_remove[k], x.units_remove_named[k]);
        }
        if (!pairs.empty()) {
            const std::vector<UnitRecord> squad = world.player_units();
            const bool any = std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
                return find_unit(squad, p.first, p.second, 1).has_value();
            });
            if (any) {
                std::vector<std::uint32_t> lost;
                for (const auto& [code, name] : pairs) {
                    // The squad is read again for each pair, since a removal can shift the slots
                    // that find_unit returns.
                    const std::vector<UnitRecord> now = world.player_units();
                    const auto slot = find_unit(now, code, name, 1);
                    if (!slot) continue;
                    lost.push_back(now[*slot].kind);
                    world.remove_unit(*slot, name != 0, x.removed_units_to_army != 0,
                                      x.removed_units_to_army);
                }
                if (!lost.empty()) out.emplace_back(UnitsLost{n, std::move(lost)});
            }
        }

        // With no_meeting at 1, extended operations 11 and 16 use spells_learned for an army's
        // spells or for spells to forget, so the hero must not learn them.
        if (x.no_meeting != 1) {
            for (const std::uint8_t s : x.spells_learned) {
                if (s != 0) world.learn_spell(s);
            }
        }
        // True tells open to leave finish to window_closed.
        return message;
    }

    // The remaining results, then the chain.
    void finish(std::uint16_t n, std::size_t depth) {
        const ka::kam::Event& e = event(n);
        const auto& x = e.results;
        const std::uint64_t t = world.now();
        if (x.no_meeting != 0) saved().meeting.reset();
        // One minute ahead of the clock for as long as the run lasts; run lowers it at the end.
        state(n).last_fired = t + 1;
        state(n).times += 1;

        const std::optional<std::int8_t> op = engine.opcode(n);
        // The draw has to come before the flag script, because flag_action uses random_digit as
        // the count of the counter flag it raises.
        if (op == 18 && !world.build()) {
            const std::int32_t drawn = world.random(signed8(x.experience), signed8(x.gold));
            saved().random_digit = static_cast<std::uint8_t>(drawn);
        }

        if (e.flag_script) {
            const std::string_view text = e.flag_script->text;
            const auto eq = text.find('=');
            // The part before '=' is the flag action, or the whole text without one.
            // "+met=end_tutorial" adds the flag "met" and marks the tutorial as done.
            engine.flag_action(text.substr(0, eq));
            if (eq != std::string_view::npos &&
                text.substr(eq + 1).find("end_tutorial") != std::string_view::npos) {
                saved().tutorial_done = true;
            }
        }

        if (op) {
            // With an operation present, experience, gold and mana are its operands and are not
            // paid out to the hero.
            if (!(*op >= 16 && *op <= 21 && world.build())) extended(n, *op);
        } else {
            if (x.experience != 0) world.add_experience(x.experience);
            if (x.gold != 0) world.add_gold(x.gold);
            if (x.mana != 0) world.add_mana(x.mana);
        }

        for (const std::uint8_t a : x.activate_armies) {
            if (a != 0) world.activate_army(a);
        }
        if (x.deactivate_army != 0) {
            world.deactivate_army(x.deactivate_army);
            // An army taken off the map can no longer be the one being met.
            if (saved().meeting == x.deactivate_army) saved().meeting.reset();
        }
        if (x.patrol_army != 0 && x.patrol_delta != 0) {
            world.change_patrol(x.patrol_army, x.patrol_delta);
        }
        // Set when an army or lantern is shown; the chain is then queued instead of opened in
        // place.
        bool shown = false;
        if (x.show_army != 0) {
            world.show_army(x.show_army);
            shown = true;
        }
        for (const std::uint16_t lantern : x.light_lanterns) {
            if (lantern == 0) continue;
            world.light_lantern(lantern);
            shown = true;
        }
        if (shown) world.shown_by(n);

        if (e.kind == 3) {
            saved().journal.push_back(n);
            out.emplace_back(QuestAdded{n});
        }
        if (const std::uint16_t q = x.completes_quest; in_range(q)) {
            auto& journal = saved().journal;
            // Searched from the back, so of several equal entries the newest goes.
            if (const auto it = std::find(journal.rbegin(), journal.rend(), q);
                it != journal.rend()) {
                // erase needs a forward iterator; std::next(it).base() points at the very element
                // it refers to.
                journal.erase(std::next(it).base());
            }
            auto& completed = saved().completed;
            // completed holds a quest once, though QuestCompleted is sent each time.
            if (std::find(completed.begin(), completed.end(), q) == completed.end()) {
                completed.push_back(q);
            }
            out.emplace_back(QuestCompleted{q, n});
        }
        if (x.move_to_hero != 0 && x.removed_units_to_army != 0) {
            world.move_army_to_hero(x.removed_units_to_army);
        }
        if (x.new_hero_class != 0) world.set_hero_class(x.new_hero_class);
        if (const std::uint16_t r = x.relative_event; in_range(r)) {
            // The clock is in minutes: 2 hours set at minute 600 give a start of 720.
            state(r).start = t + std::uint64_t{x.relative_delay_hours} * 60;
        }

        // The end of the game returns early, so the event's battle, spell, delay and chain are
        // skipped. Victory is tested first and wins if both numbers are the same.
        if (n == engine.victory_event) {
            out.emplace_back(Victory{n});
            saved().ended = Victory{n};
            return;
        }
        if (n == engine.defeat_event) {
            out.emplace_back(Defeat{n});
            saved().ended = Defeat{n};
            return;
        }

        state(n).answer.reset();
        state(n).odd_answer.reset();
        if (x.start_battle_with != 0) {
            world.start_battle(x.start_battle_with);
            // Makes run stop after this event, so no other event is picked as the battle begins.
            engine.battle_halt = true;
        }
        const bool cast = x.cast_spell != 0;
        if (cast) world.apply_spell(x.cast_spell);
        const std::uint16_t next = x.chained_event;
        if (x.delay_hours != 0) {
            world.delay_player(std::uint32_t{x.delay_hours} * 60);
            // With a spell or something shown, the chain is queued even though time is passed. A
            // plain delay sets the halt instead, and the chained event is not opened.
            if (cast || shown) {
                engine.chained = next;
            } else {
                engine.delay_halt = true;
            }
        } else if (cast || shown) {
            // Leaves the link to the run loop, which opens it at depth 1, so the nesting count
            // starts afresh.
            engine.chained = next;
        } else if (depth > MAX_CHAIN_DEPTH) {
            // Links opened in place are nested calls. From a picked event at depth 0 they go down
            // to depth 32, whose own link is cut.
            if (in_range(next)) out.emplace_back(ChainCut{next});
        } else if (in_range(next)) {
            // Tells resume that the chain was already followed here, so it need not start a new
            // pick.
            engine.chain_opened = true;
            open(next, depth + 1);
        }
    }

    // The event's edit records with operation 1 (add), 2 (set) or negative.
    void apply_edits(std::uint16_t n) {
        for (int k = 0; k < 2; ++k) {
            // Read again for the second record, because the first edit may have changed this same
            // event.
            const ka::kam::Event& e = event(n);
            const auto& c = e.conditions;
            const auto& x = e.results;
            // The first record lies among the results, the second among the conditions; the fields
            // serve as plain numbers here.
            const EditRecord r =
                k == 0 ? EditRecord{x.patrol_delta, x.experience, x.gold, x.mana}
                       : EditRecord{signed8(c.squad_count), c.gold, c.level, c.holiness_mana};
            if (!(r.operation == 1 || r.operation == 2 || r.operation < 0)) continue;
            // Treats the events as one run of 171-byte records, so a field outside its record
            // reaches into a neighbour. Event 3 with target 0 and field -1 gives 2 * 171 - 1 =
            // 341, which is byte 170 of event 2.
            const std::int32_t a =
                (std::int32_t{n} - 1 + r.target) * std::int32_t{RECORD_SIZE} + r.field;
            // Floor division keeps addresses before the first event out: -1 gives target 0, which
            // is skipped, where plain division would give event 1.
            const std::int32_t target = floor_div(a, RECORD_SIZE) + 1;
            if (target <= 0 || target > 65535 ||
                static_cast<std::size_t>(target) > engine.count()) {
                continue;
            }
            const auto y = static_cast<std::uint16_t>(target);
            const auto b = static_cast<std::uint16_t>(floor_mod(a, RECORD_SIZE));
            const std::optional<std::uint8_t> current = engine.record_byte(y, b);
            if (!current) continue;
            // Setting starts from 0, adding from the present byte. The sum wraps at 256: 250 plus
            // 10 stores 4, and adding -1 takes one off.
            const std::uint8_t base = r.operation == 2 ? 0 : *current;
            const auto value = static_cast<std::uint8_t>(base + static_cast<std::uint8_t>(r.value));
            engine.write_record_byte(y, b, value);
        }
    }

    void extended(std::uint16_t n, std::int8_t op) {
        const auto& x = event(n).results;
        const std::uint16_t a1 = x.experience;
        const std::uint16_t a2 = x.gold;
        const std::uint16_t a3 = x.mana;
        // Empty when the first operand names no army; most cases below then do nothing.
        const std::optional<ArmyRef> ref = army_ref(signed16(a1));
        // These operations have no case of their own; they work wholly through the edit records.
        if ((op >= 1 && op <= 5) || (op >= 23) || op < 0) {
            apply_edits(n);
            return;
        }
        switch (op) {
            case 6:
                if (a2 < 256 && ref) {
                    const auto& add = x.artifacts_add;
                    // First artifact in the lowest byte: 1, 2, 0, 0 pack to 513.
                    const std::uint32_t packed =
                        std::uint32_t{add[0]} | std::uint32_t{add[1]} << 8 |
                        std::uint32_t{add[2]} << 16 | std::uint32_t{add[3]} << 24;
                    world.equip_unit(*ref, static_cast<std::uint8_t>(a2), packed);
                }
                break;
            case 7:
                if (ref && a2 <= 255 && a3 <= 255) {
                    world.replace_unit(*ref, static_cast<std::uint8_t>(a2),
                                       static_cast<std::uint8_t>(a3));
                }
                break;
            case 8:
                if (ref) {
                    const std::int16_t v = signed16(a2);
                    std::int32_t speed = 0;
                    // Operand to speed: 1 to 5 give 5 down to 1, 6 to 104 give -1 down to -99,
                    // anything higher -100, and zero or less 0.
                    if (v <= 0) {
                        speed = 0;
                    } else if (v <= 5) {
                        speed = 6 - v;
                    } else if (v <= 104) {
                        speed = 5 - v;
                    } else {
                        speed = -100;
                    }
                    world.set_army_speed(*ref, speed);
                }
                break;
            case 9:
                if (ref && a2 >= 1 && a2 <= 4)
                    world.set_faction(*ref, static_cast<std::uint8_t>(a2));
                break;
            case 10:
                if (ref && a2 <= 3) world.set_relation(*ref, static_cast<std::uint8_t>(a2), a3);
                break;
            case 11:
                if (ref) world.set_spells(*ref, unit_slot(signed16(a2)), x.spells_learned);
                break;
            case 12:
                if (ref && a2 <= 255 && a3 <= 255) {
                    const auto& codes = engine.named_codes;
                    // a3 counts from 1 into named_codes; 0 or a number past the end passes code 0.
                    const std::uint8_t code = a3 >= 1 && a3 <= codes.size() ? codes[a3 - 1u] : 0;
                    world.set_named_unit(*ref, static_cast<std::uint8_t>(a2),
                                         static_cast<std::uint8_t>(a3), code);
                }
                break;
            case 13:
                if (ref) world.give_unit_xp(*ref, unit_slot(signed16(a2)), signed16(a3));
                break;
            case 15:
                // Only stores the two operands in the saved state; nothing is done to the world
                // here.
                saved().branch = std::pair{signed16(a1), signed16(a2)};
                break;
            case 16:
                for (const std::uint8_t s : x.spells_learned) {
                    if (s != 0) world.forget_spell(s);
                }
                break;
            case 17:
                // Unlike its neighbours, this one also refuses a negative first operand, even when
                // army_ref accepts it.
                if (a2 < 256 && ref && signed16(a1) >= 0) {
                    world.set_army_model(*ref, static_cast<std::uint8_t>(a2));
                }
                break;
            case 19:
                // Takes the operand as a plain army number instead of a reference, so it must be 1
                // to 255.
                if (a1 >= 1 && a1 <= 255) {
                    world.set_army_target(static_cast<std::uint8_t>(a1), signed16(a2),
                                          signed16(a3));
                }
                break;
            case 20:
                world.teleport_player(signed16(a1), signed16(a2));
                break;
            default:  // 14 and 21 are conditions, 18 draws a digit, 22 does nothing
                break;
        }
    }

    // After an answer, a closed window, a taken or forced event.
    void resume() {
        // Both flags are copied and cleared first, so a later call does not see them. A delay
        // stops here; so does a chain opened in place, unless it queued another link.
        const bool delayed = engine.delay_halt;
        const bool opened = engine.chain_opened;
        engine.delay_halt = false;
        engine.chain_opened = false;
        if (delayed || (opened && !engine.chained)) return;
        run();
    }

    void open_now(std::uint16_t n) {
        const ka::kam::Event& e = event(n);
        // Same rule as in run: a question without any text is not asked.
        if (e.conditions.confirm_question != 0 && e.question.empty() && e.message.empty()) {
            engine.set_event_field(n, 76, 0);
        }
        // Cleared so that resume sees just the chain opened by this event.
        engine.chain_opened = false;
        open(n, 0);
        resume();
    }
};

}  // namespace

std::vector<EventOutcome> EventEngine::tick(EventWorld& world) {
    std::vector<EventOutcome> out;
    const std::optional<Place> p = world.place();
    if (!p) {
        // Forgetting the place makes a return to the same one count as a new visit.
        saved.last_place.reset();
    } else if (saved.last_place != p) {
        saved.last_place = p;
        // Set on arrival at a building and kept until a run completes, so a question in between
        // does not lose it.
        saved.fresh_visit = std::holds_alternative<Building>(*p);
    }
    Run{*this, world, out}.run();
    return out;
}

std::vector<EventOutcome> EventEngine::answer(EventWorld& world, bool yes) {
    std::vector<EventOutcome> out;
    // A pending number beyond the events (a record not yet restored) is left alone.
    if (!saved.pending || *saved.pending == 0 || *saved.pending > count()) return out;
    const std::uint16_t n = *saved.pending;
    // Cleared before anything opens, since a chained event may set a new question that must not be
    // wiped.
    saved.pending.reset();
    chain_opened = false;
    Run r{*this, world, out};
    if (yes) {
        set_event_field(n, 76, 0);
        // Field 141 is once: repeat_after_yes 0 makes it 1 and the event fires no more than once,
        // while 1 makes it 0.
        set_event_field(n, 141, events[n - 1u].results.repeat_after_yes ^ 1);
        set_event_field(n, 76, 1);
        if (!events[n - 1u].message.empty()) {
            // Opens the message window; finish then runs from window_closed.
            r.show(n);
        } else {
            out.emplace_back(Fired{n, false});
            r.finish(n, 0);
        }
    } else {
        EventState& s = saved.state[n - 1u];
        s.answer = Answer::No;
        s.odd_answer.reset();
        // A refusal stamps and counts the event as finish does, but applies no results and follows
        // no chain.
        s.last_fired = world.now() + 1;
        s.times += 1;
        out.emplace_back(Declined{n});
    }
    r.resume();
    return out;
}

std::vector<EventOutcome> EventEngine::window_closed(EventWorld& world) {
    std::vector<EventOutcome> out;
    if (!saved.window || *saved.window == 0 || *saved.window > count()) return out;
    const std::uint16_t n = *saved.window;
    // Cleared before finish, which may open a chained event with a window of its own.
    saved.window.reset();
    chain_opened = false;
    Run r{*this, world, out};
    if (!saved.ended) r.finish(n, 0);
    r.resume();
    return out;
}

std::vector<EventOutcome> EventEngine::take(EventWorld& world, std::uint16_t event) {
    std::vector<EventOutcome> out;
    if (saved.pending || saved.ended || saved.window) return out;
    // Accepts just an event that hall offers at this moment; anything else, or a call while the
    // player is being waited for, returns no outcomes.
    const std::vector<std::uint16_t> entries = hall(world);
    if (std::find(entries.begin(), entries.end(), event) == entries.end()) return out;
    Run{*this, world, out}.open_now(event);
    return out;
}

std::vector<EventOutcome> EventEngine::force(EventWorld& world, std::uint16_t event) {
    std::vector<EventOutcome> out;
    // Checks the number and that nothing is waiting, but not whether the event would qualify by
    // itself.
    if (event == 0 || event > count() || saved.pending || saved.ended || saved.window) return out;
    Run{*this, world, out}.open_now(event);
    return out;
}

}  // namespace rules::events
