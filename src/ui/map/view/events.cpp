/*
 * Reads each event of a batch three times over: log_line words it for the play log, describe words
 * it for the player, and a branch of handle_events turns it into dialogs, a window or effects. Log
 * wording is fixed, while describe's own phrases go through i18n::tr. Dialogs and the message
 * leave through the caller's references as the loop runs. The building window is held until the
 * batch ends, so that a tribute from before or after the arrival can be written into it. Between
 * calls only the note of the settings file that already holds the tutorial flag is kept.
 */
#include "ui/map/view/events.h"

#include <fmt/format.h>

#include <filesystem>
#include <utility>

#include "rules/day/casting.h"
#include "rules/economy/offers.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "runtime/diag.h"
#include "runtime/diag/text.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/dialogs/story.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/spell_fx.h"
#include "ui/text/language.h"
#include "ui/windows/spellbook_cast.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/village.h"

namespace ui::world_view {

namespace {

namespace g = rules::game;
namespace ev = rules::events;
using diag::text::escaped;

// --- the debug form of the events the log tells only so ------------------------

std::string debug(const rules::magic::CastTarget& t) {
    // Doubled braces in a format string print as single ones, so uid 7 gives "Army { uid: 7 }". A
    // target that is not an army prints as "Own".
    if (const auto* a = std::get_if<rules::magic::ArmyTarget>(&t))
        return fmt::format("Army {{ uid: {} }}", a->uid);
    return "Own";
}

std::string debug(const rules::magic::CastOutcome& o) {
    if (const auto* d = std::get_if<rules::magic::Done>(&o))
        return fmt::format("Done {{ hits: {}, killed: {}, destroyed: {} }}", d->hits, d->killed,
                           d->destroyed);
    return std::holds_alternative<rules::magic::Interrupted>(o) ? "Interrupted" : "TargetLost";
}

// Elements 3 and 8 give "[3, 8]", and an empty vector gives "[]". The element type must be one
// that std::to_string accepts.
template <class T>
std::string list(const std::vector<T>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(v[i]);
    }
    return out + "]";
}

// The chain is resolved at compile time for each alternative, which lets a branch name fields that
// the other types lack. The last else takes whatever is left as ChainCut: a new alternative with
// an `event` field would be logged under that name unless it gets a branch of its own.
std::string debug(const ev::EventOutcome& o) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ev::Fired>)
                return fmt::format("Fired {{ event: {}, message: {} }}", v.event, v.message);
            else if constexpr (std::is_same_v<T, ev::ItemsLost>)
                return fmt::format("ItemsLost {{ event: {}, items: {} }}", v.event, list(v.items));
            else if constexpr (std::is_same_v<T, ev::UnitsLost>)
                return fmt::format("UnitsLost {{ event: {}, units: {} }}", v.event, list(v.units));
            else if constexpr (std::is_same_v<T, ev::MeetingArmy>)
                return fmt::format("MeetingArmy {{ event: {}, army: {} }}", v.event, v.army);
            else if constexpr (std::is_same_v<T, ev::Question>)
                return fmt::format("Question {{ event: {} }}", v.event);
            else if constexpr (std::is_same_v<T, ev::Declined>)
                return fmt::format("Declined {{ event: {} }}", v.event);
            else if constexpr (std::is_same_v<T, ev::QuestAdded>)
                return fmt::format("QuestAdded {{ event: {} }}", v.event);
            else if constexpr (std::is_same_v<T, ev::QuestCompleted>)
                return fmt::format("QuestCompleted {{ quest: {}, by: {} }}", v.quest, v.by);
            else if constexpr (std::is_same_v<T, ev::Victory>)
                return fmt::format("Victory {{ event: {} }}", v.event);
            else if constexpr (std::is_same_v<T, ev::Defeat>)
                return fmt::format("Defeat {{ event: {} }}", v.event);
            else if constexpr (std::is_same_v<T, ev::LoopGuard>)
                return "LoopGuard";
            else
                return fmt::format("ChainCut {{ event: {} }}", v.event);
        },
        o);
}

// Serves the kinds that log_line has no wording for. The printed names are not always the type
// names: AiNews is logged as Battle, Tributed as Tribute and PendingDialog as Package.
std::string debug(const g::Event& e) {
    if (const auto* b = std::get_if<rules::ai::AiNews>(&e))
        return fmt::format("Battle {{ text: {}, tile: ({}, {}), at: {} }}",
                           diag::text::quoted(b->text), b->tile.first, b->tile.second, b->at);
    if (const auto* l = std::get_if<g::LevelUp>(&e))
        return fmt::format("LevelUp {{ squad: {}, level: {} }}", l->squad, l->level);
    if (const auto* t = std::get_if<g::Tributed>(&e))
        return fmt::format("Tribute {{ at: {}, paid: {}, mana: {} }}", t->at, g::debug(t->paid),
                           t->mana);
    if (const auto* s = std::get_if<g::SpellCast>(&e))
        return fmt::format("SpellCast {{ spell: {}, target: {}, outcome: {} }}", s->spell,
                           debug(s->target), debug(s->outcome));
    if (const auto* s = std::get_if<g::EventSpell>(&e))
        return fmt::format("EventSpell {{ spell: {} }}", s->spell);
    if (const auto* p = std::get_if<rules::triggers::PendingDialog>(&e)) {
        std::string choices;
        for (std::size_t i = 0; i < p->choices.size(); ++i) {
            if (i > 0) choices += ", ";
            choices += diag::text::quoted(p->choices[i]);
        }
        return fmt::format("Package {{ id: {}, choices: [{}] }}", diag::text::quoted(p->id),
                           choices);
    }
    return "?";  // the other variants have their own lines
}

// --- names ------------------------------------------------------------------------

const rules::world::Army* army_at(const g::Game& game, std::uint64_t i) {
    // Null for an index past the end. The pointer leads into the world's vector, so it must not be
    // kept across a change to that vector.
    return i < game.world.armies.size() ? &game.world.armies[i] : nullptr;
}

const rules::world::Location* location_at(const g::Game& game, std::uint64_t i) {
    return i < game.world.locations.size() ? &game.world.locations[i] : nullptr;
}

// Still gives a line when the index is bad, with id 0 and no name: "CAPTURED building 0 «»".
std::string building(std::string_view what, const g::Game& game, std::uint64_t i) {
    const auto* l = location_at(game, i);
    return fmt::format("{} building {} «{}»", what, l ? l->id : 0, escaped(l ? l->name : ""));
}

// Logs the army's `name`, whereas the player's messages use shown_name().
std::string army(std::string_view what, const g::Game& game, std::uint64_t i) {
    const auto* a = army_at(game, i);
    return fmt::format("{} army {} «{}»", what, a ? a->id : 0, escaped(a ? a->name : ""));
}

// Quests are numbered by events, so the same title lookup serves both. Outcomes without a branch
// here fall through to their debug form.
std::string script_line(const ev::EventOutcome& o, const g::Game& game) {
    const auto title = [&](std::uint16_t n) { return escaped(story::event_title(game, n)); };
    if (const auto* f = std::get_if<ev::Fired>(&o))
        return fmt::format("EVENT {} «{}» fired{}", f->event, title(f->event),
                           f->message ? " (message)" : "");
    if (const auto* q = std::get_if<ev::Question>(&o))
        return fmt::format("EVENT {} «{}» asks", q->event, title(q->event));
    if (const auto* d = std::get_if<ev::Declined>(&o))
        return fmt::format("EVENT {} «{}» declined", d->event, title(d->event));
    if (const auto* a = std::get_if<ev::QuestAdded>(&o))
        return fmt::format("QUEST {} «{}» added", a->event, title(a->event));
    if (const auto* c = std::get_if<ev::QuestCompleted>(&o))
        return fmt::format("QUEST {} «{}» completed", c->quest, title(c->quest));
    return "EVENT " + debug(o);
}

// A shown name, or "An army" for a missing army or one without.
std::string who(const g::Game& game, std::uint64_t i) {
    const auto* a = army_at(game, i);
    if (a && !a->shown_name().empty()) return std::string(a->shown_name());
    return std::string(i18n::tr("An army"));
}

// The settings file known to hold the tutorial as completed: later batches
// skip reading it.
thread_local std::optional<std::filesystem::path> TUTORIAL_STORED;

}  // namespace

// Tries the kinds with their own wording first and leaves the rest to debug(), so an event always
// gets a line.
std::string log_line(const g::Event& event, const g::Game& game) {
    if (const auto* a = std::get_if<g::Arrived>(&event))
        return building("ARRIVED at", game, a->location);
    if (const auto* e = std::get_if<g::Encounter>(&event)) {
        // The tile is the hero's when the line is written, not one carried by the event.
        const rules::map::Tile at = g::tile(game);
        return fmt::format("{} at ({}, {})", army("ENCOUNTER", game, e->army), at.x, at.y);
    }
    if (const auto* m = std::get_if<g::Met>(&event)) return army("MET", game, m->army);
    if (const auto* c = std::get_if<g::Captured>(&event))
        return building("CAPTURED", game, c->location);
    if (const auto* d = std::get_if<g::DayReport>(&event))
        return fmt::format("NOON income {} wages {} unpaid {} deserted {} gold {}", d->income,
                           d->wages, d->unpaid, d->deserted.size(), d->gold);
    if (const auto* o = std::get_if<ev::EventOutcome>(&event)) return script_line(*o, game);
    return debug(event);
}

// No text means that the caller's message stays as it was, not that it is cleared.
std::optional<std::string> describe(const g::Event& event, const g::Game& game) {
    if (const auto* a = std::get_if<g::Arrived>(&event)) {
        // An arrival speaks only while a foe is set, the same case in which handle_events opens
        // neither offer nor window.
        if (!game.foe) return std::nullopt;
        const auto* l = location_at(game, a->location);
        return i18n::fill(i18n::tr("{place}: the garrison bars your way!"),
                          {{"place", l ? l->name : std::string()}});
    }
    if (const auto* e = std::get_if<g::Encounter>(&event)) {
        const auto* a = army_at(game, e->army);
        if (a && !a->shown_name().empty())
            return i18n::fill(i18n::tr("{name} attacks!"),
                              {{"name", std::string(a->shown_name())}});
        return std::string(i18n::tr("An army attacks!"));
    }
    if (const auto* m = std::get_if<g::Met>(&event))
        return i18n::fill(i18n::tr("A meeting on the road: {who} lets you pass."),
                          {{"who", who(game, m->army)}});
    if (const auto* b = std::get_if<rules::ai::AiNews>(&event)) return b->text;
    if (const auto* l = std::get_if<g::LevelUp>(&event)) {
        // The name is looked up through the content, so both a valid squad index and loaded
        // content are needed.
        if (l->squad >= game.squad.size() || !game.content) return std::nullopt;
        return i18n::fill(i18n::tr("{name} reaches level {level}!"),
                          {{"name", std::string(game.squad[l->squad].name(*game.content))},
                           {"level", std::to_string(l->level)}});
    }
    if (const auto* t = std::get_if<g::Tributed>(&event)) {
        if (const auto* gold = std::get_if<g::Gold>(&t->paid))
            return i18n::fill(
                i18n::tr("The village pays its tribute: {g} gold and {mana} mana."),
                {{"g", std::to_string(gold->amount)}, {"mana", std::to_string(t->mana)}});
        // std::get throws std::bad_variant_access on anything but an Item, so another kind of
        // payment would need its branch before this line.
        const auto& item = std::get<g::Item>(t->paid);
        // Without content, or with an unknown id, the message is still given but the item's name
        // is empty.
        const auto* def =
            game.content ? game.content->try_item(rules::content::ItemId(item.id)) : nullptr;
        return i18n::fill(
            i18n::tr("The village pays with a {item} and {mana} mana."),
            {{"item", def ? def->name : std::string()}, {"mana", std::to_string(t->mana)}});
    }
    if (const auto* s = std::get_if<g::SpellCast>(&event)) {
        const auto* def = rules::magic::spell(game, s->spell);
        if (!def) return std::nullopt;
        // The outcome is passed on whatever it is, so the wording of a failed cast is decided
        // there and not here.
        return spellbook::landed(*def, std::holds_alternative<rules::magic::ArmyTarget>(s->target),
                                 s->outcome);
    }
    return std::nullopt;
}

// Takes the events in order, and the order shows: the last event with a text sets the message, and
// a later arrival's window replaces an earlier one.
std::optional<Screen> handle_events(g::Game& game, std::vector<g::Event> events,
                                    std::optional<std::string>& message,
                                    std::deque<dialog::Dialog>& dialogs) {
    std::optional<building_view::BuildingView> window;
    std::optional<std::pair<std::int32_t, std::int32_t>> tribute;  // (gold, mana)
    for (const g::Event& event : events) {
        diag::play(game.clock.label(), log_line(event, game));
        // Must come before the branches below, as an arrival that opens a dialog or window clears
        // the message again.
        if (auto text = describe(event, game)) message = std::move(*text);
        if (const auto* a = std::get_if<g::Arrived>(&event)) {
            // Leaves the garrison's message from describe in place and opens nothing.
            if (game.foe) continue;
            // An offer takes precedence over the window: when there is one, this arrival only
            // queues its dialog.
            if (const auto offer = rules::economy::village_offer(game)) {
                message.reset();
                dialogs.push_back(building_view::offer_dialog(game, *offer, false));
            } else if (auto view = building_view::new_view(game, a->location)) {
                // Drops the texts of earlier events in the batch too, not just this one's.
                message.reset();
                window = std::move(*view);
            }
        } else if (const auto* d = std::get_if<g::DayReport>(&event)) {
            dialogs.push_back(dialog::Dialog::day_report(game, *d));
        } else if (const auto* o = std::get_if<ev::EventOutcome>(&event)) {
            story::show(game, *o, dialogs);
        } else if (const auto* p = std::get_if<rules::triggers::PendingDialog>(&event)) {
            if (auto shown = story::package_dialog(game, p->id))
                dialogs.push_back(std::move(*shown));
        } else if (const auto* t = std::get_if<g::Tributed>(&event)) {
            const auto* gold = std::get_if<g::Gold>(&t->paid);
            // A later tribute replaces an earlier one, they are not summed. A payment in kind
            // counts as 0 gold, and its mana is kept.
            tribute = {gold ? gold->amount : 0, t->mana};
        } else if (const auto* s = std::get_if<g::SpellCast>(&event)) {
            const auto* def = rules::magic::spell(game, s->spell);
            // Only a completed cast of a known spell has an effect on the map. Interrupted casts
            // and lost targets end here, already logged and described.
            if (!def || !std::holds_alternative<rules::magic::Done>(s->outcome)) continue;
            const auto* army = std::get_if<rules::magic::ArmyTarget>(&s->target);
            // The glide is for army targets alone. A cast on the hero's own side passes false and
            // uid 0 to the effect.
            if (army) spell_glide(army->uid);
            spell_effect(*def, army != nullptr, army ? army->uid : 0);
        } else if (const auto* e = std::get_if<g::EventSpell>(&event)) {
            const auto* def = rules::magic::spell(game, e->spell);
            if (!def) continue;
            // The cue follows the spell's target: either enemy kind sounds evil, the rest good.
            // The effect is played without an army, since the event names only the spell.
            const bool evil = def->target == ka::data::SpellTarget::Enemy ||
                              def->target == ka::data::SpellTarget::OneEnemy;
            audio::cue(evil ? audio::Cue::Kind::SpellEvil : audio::Cue::Kind::SpellGood);
            spell_effect(*def, false, 0);
        }
    }
    std::optional<Screen> next;
    if (window) {
        // A tribute of 50 gold and 3 mana followed by an arrival loses its message to the reset
        // above, but the window receives the 50 and 3. Without a window the figures are not used
        // here, and the text from describe is what tells of them.
        if (tribute) {
            window->tribute_gold = tribute->first;
            window->tribute_mana = tribute->second;
        }
        next = Screen(screens::Building{std::move(*window)});
    }
    // Runs after the loop, even for an empty batch.
    note_tutorial(game);
    return next;
}

void note_tutorial(const g::Game& game) {
    if (!game.script || !(*game.script)->saved.tutorial_done) return;
    const auto file = language::file_path();
    // The note is empty at first and so differs from any path, which lets the first call through.
    // A different settings path later is let through as well.
    if (!file || TUTORIAL_STORED == file) return;
    // The callback answers whether it changed the settings: false when the flag was already set.
    language::update([](language::Settings& s) {
        if (s.tutorial_completed) return false;
        s.tutorial_completed = true;
        return true;
    });
    // Noted in both cases, flag just set or found set, so later calls on this thread return early
    // for the same file.
    TUTORIAL_STORED = file;
}

}  // namespace ui::world_view
