/*
 * Encodes player actions and battle acts as bytes, decodes them again, and carries them out on a
 * game or a battle. An action is a code for its variant alternative followed by its fields; one
 * field list per type drives both put_fields and get_fields, so writing and reading keep the same
 * order. Decoding stops at the first fault and hands back its text. apply_game and
 * apply_game_events visit an action and call the matching rule function, while apply_battle does
 * so for battle acts. battle_scope counts nested acts in the hook, so that only an outermost one
 * is recorded.
 */
#include "rules/recording/actions.h"

#include "base/utf8.h"
#include "rules/battle/ai.h"
#include "rules/battle/battle.h"
#include "rules/battle/max_ai/search.h"
#include "rules/day/actions.h"
#include "rules/day/battle.h"
#include "rules/day/buildings.h"
#include "rules/day/casting.h"
#include "rules/day/wait.h"
#include "rules/economy/offers.h"
#include "rules/economy/town.h"
#include "rules/economy/tribute.h"
#include "rules/game/contacts.h"
#include "rules/game/game.h"
#include "rules/game/hero_pack.h"
#include "rules/game/routes.h"
#include "rules/game/settings.h"
#include "rules/game/ships.h"
#include "rules/hook/hook.h"
#include "rules/hook/read_try.h"
#include "rules/hook/stream.h"
#include "rules/recording/apply_events.h"
#include "rules/script/run.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace rules::recording::actions {

// The codes in code(), get_action and ACT_CODES are tied to these counts and to the order of the
// alternatives. A new action or act needs its code there before these numbers are raised.
static_assert(std::variant_size_v<PlayerAction> == 53);
static_assert(std::variant_size_v<BattleAct> == 13);

namespace {

using stream::put_u;
using stream::Reader;

// The code byte of each battle act kind.
constexpr std::array<std::uint8_t, 13> ACT_CODES{1, 2, 3, 4, 11, 5, 6, 7, 8, 9, 10, 12, 13};

// --- Payload fields in stream order ---

#define RECORDING_FIELDS(T, ...)               \
    [[maybe_unused]] auto fields(T& v) {       \
        return std::tie(__VA_ARGS__);          \
    }                                          \
    [[maybe_unused]] auto fields(const T& v) { \
        return std::tie(__VA_ARGS__);          \
    }
// An empty tuple lets put_fields and get_fields treat such a type like the others: nothing follows
// the code byte.
#define RECORDING_NO_FIELDS(T)                       \
    [[maybe_unused]] std::tuple<> fields(T&) {       \
        return {};                                   \
    }                                                \
    [[maybe_unused]] std::tuple<> fields(const T&) { \
        return {};                                   \
    }

// The order given here is the order in the stream. Moving a field would make bytes already written
// decode into the wrong fields, and a field left out would come back with its default value.
RECORDING_FIELDS(MoveCard, v.from, v.to)
RECORDING_FIELDS(MoveActive, v.slot)
RECORDING_NO_FIELDS(Pass)
RECORDING_FIELDS(Act, v.target)
RECORDING_FIELDS(ActWith, v.target, v.way)
RECORDING_NO_FIELDS(AutoStep)
RECORDING_NO_FIELDS(HeroAutoStep)
RECORDING_NO_FIELDS(HeroAutoPlayToEnd)
RECORDING_NO_FIELDS(MaxPlayToEnd)
RECORDING_FIELDS(ForceEnd, v.flag)
RECORDING_NO_FIELDS(OwnCell)
RECORDING_NO_FIELDS(Begin)
RECORDING_FIELDS(SitOut, v.unit, v.flag)

RECORDING_FIELDS(SetDestination, v.x, v.y)
RECORDING_FIELDS(BeginWait, v.hours)
RECORDING_NO_FIELDS(BeginEndlessWait)
RECORDING_NO_FIELDS(EndEndlessWait)
RECORDING_NO_FIELDS(LookAround)
RECORDING_FIELDS(AnswerQuestion, v.answer)
RECORDING_NO_FIELDS(EventWindowClosed)
RECORDING_FIELDS(ReleaseUnshownWindow, v.flag)
RECORDING_FIELDS(ForceEvent, v.event)
RECORDING_FIELDS(TakeHallEntry, v.entry)
RECORDING_NO_FIELDS(ReenterBuilding)
RECORDING_NO_FIELDS(EnterWaitingBuilding)
RECORDING_FIELDS(BeginCast, v.spell, v.target)
RECORDING_FIELDS(Cast, v.spell, v.target)
RECORDING_NO_FIELDS(ArmyWindowOpened)
RECORDING_FIELDS(PressPack, v.cell)
RECORDING_FIELDS(PressWorn, v.squad, v.cell)
RECORDING_FIELDS(GiveHeld, v.squad)
RECORDING_NO_FIELDS(DropHeld)
RECORDING_FIELDS(Drink, v.squad, v.cell)
RECORDING_FIELDS(Equip, v.squad, v.cell)
RECORDING_FIELDS(Unequip, v.squad, v.worn)
RECORDING_FIELDS(Buy, v.good)
RECORDING_FIELDS(Sell, v.cell)
RECORDING_FIELDS(Hire, v.unit)
RECORDING_FIELDS(Heal, v.unit)
RECORDING_FIELDS(Resurrect, v.unit)
RECORDING_FIELDS(LearnSpell, v.spell)
RECORDING_NO_FIELDS(OpenGarrison)
RECORDING_FIELDS(LeaveInGarrison, v.unit, v.slot)
RECORDING_FIELDS(TakeFromStore, v.unit)
RECORDING_FIELDS(TakeFromGarrison, v.unit, v.slot, v.flag)
RECORDING_FIELDS(SwapWithGarrison, v.squad, v.guard, v.flag)
RECORDING_FIELDS(MoveGuard, v.unit, v.slot)
RECORDING_FIELDS(Dismiss, v.unit)
RECORDING_NO_FIELDS(AcceptOffer)
RECORDING_NO_FIELDS(DeclineOffer)
RECORDING_NO_FIELDS(FinishOffer)
RECORDING_NO_FIELDS(CollectTribute)
RECORDING_NO_FIELDS(RentShip)
RECORDING_FIELDS(SetUnitBattleDisabled, v.squad, v.disabled)
RECORDING_FIELDS(SetFormation, v.cols, v.three_rows)
RECORDING_FIELDS(SetHeroName, v.text)
RECORDING_FIELDS(MoveUnit, v.squad, v.slot)
RECORDING_FIELDS(Promote, v.squad, v.unit)
RECORDING_NO_FIELDS(StartBattle)
RECORDING_NO_FIELDS(ResolveBattle)
RECORDING_FIELDS(SetRuleSettings, v.settings)
RECORDING_FIELDS(Battle, v.act)
RECORDING_NO_FIELDS(EventChord)
RECORDING_NO_FIELDS(WindowClosed)
RECORDING_NO_FIELDS(DrainEvents)
RECORDING_NO_FIELDS(RetreatBattle)

#undef RECORDING_FIELDS
#undef RECORDING_NO_FIELDS

// --- Writing one field ---

void put(Bytes& out, std::int32_t v) {
    stream::put_i(out, v);
}
void put(Bytes& out, std::uint32_t v) {
    put_u(out, v);
}
void put(Bytes& out, std::uint16_t v) {
    put_u(out, v);
}
void put(Bytes& out, std::uint8_t v) {
    put_u(out, v);
}
void put(Bytes& out, bool v) {
    out.push_back(v ? 1 : 0);
}
// One byte says whether a value follows, so an absent target and a target of 0 stay distinct.
// get_target reads this form.
void put(Bytes& out, const std::optional<std::uint32_t>& v) {
    out.push_back(v ? 1 : 0);
    if (v) put_u(out, *v);
}
void put(Bytes& out, Slot v) {
    put_slot(out, v);
}
void put(Bytes& out, const std::optional<Slot>& v) {
    put_opt_slot(out, v);
}
// The length counts bytes, not characters, and comes first so the reader knows how much to take.
void put(Bytes& out, const std::string& v) {
    put_u(out, v.size());
    out.insert(out.end(), v.begin(), v.end());
}
void put(Bytes& out, const game::RuleSettings& s) {
    // This order must match the one in the reader below, since the seven flags carry no names in
    // the stream.
    for (bool f : {s.improved_ai, s.max_ai, s.max_guard, s.keep_xp_on_promotion, s.keep_formation,
                   s.allow_unit_benching, s.pursue})
        put(out, f);
    // The float travels as its bit pattern, so it comes back exactly, without rounding through
    // text.
    put_u(out, std::bit_cast<std::uint32_t>(s.walk_pace));
}
// A Battle action holds a whole act, so the act's own code byte and fields are nested after the
// action's code.
void put(Bytes& out, const BattleAct& v) {
    put_battle_act(out, v);
}

// --- Reading one field; an error text, or none ---

using Fault = base::Result<void, std::string>;

Fault get(Reader& in, std::int32_t& v) {
    RECORDING_TRY(x, in.i());
    // Keeps the low 32 bits and reads them as signed, so 4294967295 becomes -1 rather than a
    // fault.
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)));
    return {};
}
// Serves the unsigned widths alike and keeps the low bits that fit: 300 read into an 8-bit field
// gives 44. bool is left out because flags have their own reader, which refuses values above 1.
template <class U>
requires std::is_unsigned_v<U> &&(!std::is_same_v<U, bool>)Fault get(Reader& in, U& v) {
    RECORDING_TRY(x, in.u());
    v = static_cast<U>(x);
    return {};
}
Fault get(Reader& in, bool& v) {
    RECORDING_TRY(x, get_flag(in));
    v = x;
    return {};
}
Fault get(Reader& in, std::optional<std::uint32_t>& v) {
    RECORDING_TRY(x, get_target(in));
    v = x;
    return {};
}
Fault get(Reader& in, Slot& v) {
    RECORDING_TRY(x, get_slot(in));
    v = x;
    return {};
}
Fault get(Reader& in, std::optional<Slot>& v) {
    RECORDING_TRY(x, get_opt_slot(in));
    v = x;
    return {};
}

// The decoder's description of the first fault in bytes that are not UTF-8.
std::string utf8_fault(const Bytes& b) {
    // Skips whole sequences until one does not decode. The bytes must have failed is_valid, as in
    // the string reader; otherwise i would run to the end and there would be no b[i] to read.
    std::size_t i = 0;
    while (i < b.size()) {
        const std::size_t n = base::unicode::sequence_length(b.data() + i, b.size() - i);
        if (n == 0) break;
        i += n;
    }
    // A lead byte whose sequence the input cuts short.
    const std::uint8_t lead = b[i];
    const std::size_t want = lead >= 0xF0 && lead <= 0xF4   ? 4
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                                                            : 0;
    // Too few bytes remain, but those present may still be a fitting start. For the bytes 41 E2
    // 82, i is 1, the lead wants 3 bytes and 2 remain; 82 is a continuation byte, so the text says
    // incomplete from index 1.
    if (want > b.size() - i) {
        bool prefix = true;
        for (std::size_t k = i + 1; k < b.size(); ++k)
            if ((b[k] & 0xC0) != 0x80) prefix = false;
        if (prefix) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
    }
    return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
}

Fault get(Reader& in, std::string& v) {
    RECORDING_TRY(length, in.u());
    RECORDING_TRY(bytes, in.bytes(length));
    std::string text(bytes.begin(), bytes.end());
    // v is assigned only after this check, so a fault leaves it as it was.
    if (!base::unicode::is_valid(text)) return base::err(utf8_fault(bytes));
    v = std::move(text);
    return {};
}
Fault get(Reader& in, game::RuleSettings& s) {
    // A fault on the way leaves s half filled. get_kind reads into a value of its own and drops it
    // on a fault, so its caller never sees that state.
    for (bool* f : {&s.improved_ai, &s.max_ai, &s.max_guard, &s.keep_xp_on_promotion,
                    &s.keep_formation, &s.allow_unit_benching, &s.pursue}) {
        RECORDING_TRY(x, get_flag(in));
        *f = x;
    }
    RECORDING_TRY(bits, in.u());
    s.walk_pace = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    return {};
}
Fault get(Reader& in, BattleAct& v) {
    RECORDING_TRY(x, get_battle_act(in));
    v = x;
    return {};
}

template <class T>
void put_fields(Bytes& out, const T& v) {
    // Writes the fields from left to right, each by the put overload for its type; an empty tuple
    // writes nothing.
    std::apply([&out](const auto&... f) { (put(out, f), ...); }, fields(v));
}

template <class T>
Fault get_fields(Reader& in, T& v) {
    Fault fault;
    // After the first fault the remaining fields are not read, and that fault is kept. A Fault
    // tests true when reading went well.
    std::apply([&](auto&... f) { ((fault = fault ? get(in, f) : fault), ...); }, fields(v));
    return fault;
}

template <class Variant, std::size_t I = 0>
Fault get_kind(Reader& in, std::size_t kind, Variant& out) {
    if constexpr (I < std::variant_size_v<Variant>) {
        if (kind == I) {
            std::variant_alternative_t<I, Variant> v{};
            Fault f = get_fields(in, v);
            if (f) out = std::move(v);
            return f;
        }
        return get_kind<Variant, I + 1>(in, kind, out);
    }
    return base::err(std::string("unreachable"));
}

}  // namespace

// Index 0 to 47 gives codes 1 to 48 and index 48 to 52 gives 50 to 54; 49 is skipped. get_action
// reverses this, so the two must change together.
std::uint8_t code(const PlayerAction& action) {
    const std::size_t i = action.index();
    return static_cast<std::uint8_t>(i < 48 ? i + 1 : i + 2);
}

// Looked up in a table because the codes do not follow the variant's order: index 4 has code 11
// and index 5 has code 5.
std::uint8_t code(const BattleAct& act) {
    return ACT_CODES[act.index()];
}

// The code goes out as one raw byte, while get_action reads it with in.u(), so codes must stay
// small enough for u() to take from a single byte.
void put_action(Bytes& out, const PlayerAction& action) {
    out.push_back(code(action));
    std::visit([&out](const auto& v) { put_fields(out, v); }, action);
}

void put_battle_act(Bytes& out, const BattleAct& act) {
    out.push_back(code(act));
    std::visit([&out](const auto& v) { put_fields(out, v); }, act);
}

// The row is written as it is, with no check, yet get_slot refuses rows above 2. In battle_scope,
// rows_in_grid keeps acts with such rows out of the recording.
void put_slot(Bytes& out, Slot slot) {
    out.push_back(static_cast<std::uint8_t>(slot.row));
    put_u(out, slot.col);
}

void put_opt_slot(Bytes& out, const std::optional<Slot>& slot) {
    out.push_back(slot ? 1 : 0);
    if (slot) put_slot(out, *slot);
}

Read<PlayerAction> get_action(Reader& in) {
    RECORDING_TRY(c, in.u());
    if (c < 1 || c > 54 || c == 49) return base::err(fmt::format("an action of {}", c));
    // Code 48 gives index 47 and code 50 gives index 48, so the gap closes again. The range test
    // above must come first: code 0 would wrap round to a huge index.
    const std::size_t kind = c < 49 ? c - 1 : c - 2;
    PlayerAction out;
    if (Fault f = get_kind(in, kind, out); !f) return base::err(std::move(f.error()));
    return out;
}

Read<BattleAct> get_battle_act(Reader& in) {
    RECORDING_TRY(c, in.u());
    // The table's size stands for no match, as no act has that index.
    std::size_t kind = ACT_CODES.size();
    for (std::size_t k = 0; k < ACT_CODES.size(); ++k)
        if (ACT_CODES[k] == c) kind = k;
    if (kind == ACT_CODES.size()) return base::err(fmt::format("a battle action of {}", c));
    BattleAct out;
    if (Fault f = get_kind(in, kind, out); !f) return base::err(std::move(f.error()));
    return out;
}

Read<Slot> get_slot(Reader& in) {
    RECORDING_TRY(row, in.u());
    // Checked before the cast, so the Row made below is one of 0 to 2.
    if (row > 2) return base::err(fmt::format("a row of {}", row));
    RECORDING_TRY(col, in.u());
    return Slot{static_cast<formation::Row>(row), static_cast<std::uint8_t>(col)};
}

Read<std::optional<Slot>> get_opt_slot(Reader& in) {
    RECORDING_TRY(present, get_flag(in));
    if (!present) return std::optional<Slot>();
    RECORDING_TRY(slot, get_slot(in));
    return std::optional<Slot>(slot);
}

Read<std::optional<std::uint32_t>> get_target(Reader& in) {
    RECORDING_TRY(sel, in.u());
    if (sel > 1) return base::err(fmt::format("a target of {}", sel));
    if (sel == 0) return std::optional<std::uint32_t>();
    RECORDING_TRY(target, in.u());
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(target));
}

Read<bool> get_flag(Reader& in) {
    RECORDING_TRY(v, in.u());
    // A higher value is a fault, not true, so a reader out of step with the fields can show up
    // here.
    if (v > 1) return base::err(fmt::format("a flag of {}", v));
    return v == 1;
}

// --- Applying ---

namespace {

// Each plain overload answers true once its kind is handled, whether or not the game accepted the
// action: results such as those of drink or buy are dropped. These overloads win over the template
// at the end, which takes the types that have none.
struct ApplyGame {
    game::Game& g;
    bool operator()(const SetDestination& a) const {
        game::set_destination(g, map::Tile{a.x, a.y});
        return true;
    }
    bool operator()(const BeginWait& a) const {
        game::begin_wait(g, a.hours);
        return true;
    }
    bool operator()(const BeginEndlessWait&) const {
        game::begin_endless_wait(g);
        return true;
    }
    bool operator()(const EndEndlessWait&) const {
        game::end_endless_wait(g);
        return true;
    }
    bool operator()(const LookAround&) const {
        game::look_around(g);
        return true;
    }
    bool operator()(const EventChord&) const {
        game::event_chord(g);
        return true;
    }
    bool operator()(const ReenterBuilding&) const {
        game::reenter_building(g);
        return true;
    }
    bool operator()(const EnterWaitingBuilding&) const {
        game::enter_waiting_building(g);
        return true;
    }
    bool operator()(const ArmyWindowOpened&) const {
        game::army_window_opened(g);
        return true;
    }
    bool operator()(const PressPack& a) const {
        items::press_pack(g, a.cell);
        return true;
    }
    bool operator()(const PressWorn& a) const {
        items::press_worn(g, a.squad, a.cell);
        return true;
    }
    bool operator()(const GiveHeld& a) const {
        items::give_held(g, a.squad);
        return true;
    }
    bool operator()(const DropHeld&) const {
        items::drop_held(g);
        return true;
    }
    bool operator()(const Drink& a) const {
        (void)game::drink(g, a.squad, a.cell);
        return true;
    }
    bool operator()(const Equip& a) const {
        (void)game::equip(g, a.squad, a.cell);
        return true;
    }
    bool operator()(const Unequip& a) const {
        (void)game::unequip(g, a.squad, a.worn);
        return true;
    }
    bool operator()(const Buy& a) const {
        (void)game::buy(g, a.good);
        return true;
    }
    bool operator()(const Sell& a) const {
        (void)game::sell(g, a.cell);
        return true;
    }
    bool operator()(const Hire& a) const {
        (void)game::hire(g, content::UnitId{a.unit});
        return true;
    }
    bool operator()(const CollectTribute&) const {
        economy::collect_tribute(g);
        return true;
    }
    bool operator()(const RentShip&) const {
        ships::rent_ship(g);
        return true;
    }
    bool operator()(const SetUnitBattleDisabled& a) const {
        game::set_unit_battle_disabled(g, a.squad, a.disabled);
        return true;
    }
    bool operator()(const SetFormation& a) const {
        // set_formation takes the rows flag first, the reverse of the field order in the stream.
        game::set_formation(g, a.three_rows, a.cols);
        return true;
    }
    bool operator()(const SetHeroName& a) const {
        game::set_hero_name(g, a.text);
        return true;
    }
    bool operator()(const MoveUnit& a) const {
        game::move_unit(g, a.squad, a.slot.row, a.slot.col);
        return true;
    }
    bool operator()(const Promote& a) const {
        game::promote(g, a.squad, content::UnitId{a.unit});
        return true;
    }
    bool operator()(const SetRuleSettings& a) const {
        game::set_rule_settings(g, a.settings);
        return true;
    }
    // The replay player starts, ends and plays battles itself.
    bool operator()(const StartBattle&) const { return true; }
    bool operator()(const ResolveBattle&) const { return true; }
    bool operator()(const RetreatBattle&) const { return true; }
    bool operator()(const Battle&) const { return true; }
    // Presence decides, not the value: a target of 0 still gives an ArmyTarget, and only a missing
    // one gives Own.
    static magic::CastTarget cast_target(const std::optional<std::uint32_t>& uid) {
        if (uid) return magic::ArmyTarget{*uid};
        return magic::Own{};
    }
    bool operator()(const BeginCast& a) const {
        (void)magic::begin_cast(g, a.spell, cast_target(a.target));
        return true;
    }
    bool operator()(const Cast& a) const {
        (void)magic::cast(g, a.spell, cast_target(a.target));
        return true;
    }
    bool operator()(const Heal& a) const {
        (void)town::heal(g, a.unit);
        return true;
    }
    bool operator()(const Resurrect& a) const {
        (void)town::resurrect(g, a.unit);
        return true;
    }
    bool operator()(const LearnSpell& a) const {
        (void)town::learn_spell(g, a.spell);
        return true;
    }
    bool operator()(const OpenGarrison&) const {
        town::open_garrison(g);
        return true;
    }
    bool operator()(const LeaveInGarrison& a) const {
        (void)town::leave_in_garrison(g, a.unit, a.slot);
        return true;
    }
    bool operator()(const TakeFromStore& a) const {
        (void)town::take_from_store(g, a.unit);
        return true;
    }
    bool operator()(const TakeFromGarrison& a) const {
        (void)town::take_from_garrison(g, a.unit, a.slot, a.flag);
        return true;
    }
    bool operator()(const SwapWithGarrison& a) const {
        (void)town::swap_with_garrison(g, a.squad, a.guard, a.flag);
        return true;
    }
    bool operator()(const MoveGuard& a) const {
        (void)town::move_guard(g, a.unit, a.slot);
        return true;
    }
    bool operator()(const Dismiss& a) const {
        (void)town::dismiss(g, a.unit);
        return true;
    }
    bool operator()(const AcceptOffer&) const {
        (void)economy::accept_offer(g);
        return true;
    }
    bool operator()(const DeclineOffer&) const {
        (void)economy::decline_offer(g);
        return true;
    }
    bool operator()(const FinishOffer&) const {
        economy::finish_offer(g);
        return true;
    }
    // Inputs of services without a game method in this build.
    template <class T>
    bool operator()(const T&) const {
        return false;
    }
};

// The event window methods with the events they give; none for others.
struct ApplyEvents {
    game::Game& g;
    std::vector<game::Event> operator()(const AnswerQuestion& a) const {
        return script::answer_question(g, a.answer);
    }
    std::vector<game::Event> operator()(const EventWindowClosed&) const {
        return script::event_window_closed(g);
    }
    std::vector<game::Event> operator()(const ReleaseUnshownWindow& a) const {
        return script::release_unshown_window(g, a.flag);
    }
    std::vector<game::Event> operator()(const ForceEvent& a) const {
        return script::force_event(g, a.event);
    }
    std::vector<game::Event> operator()(const TakeHallEntry& a) const {
        // An answer without a value becomes an empty list, so the caller cannot tell it from an
        // entry that gave no events.
        return script::take_hall_entry(g, a.entry).value_or(std::vector<game::Event>{});
    }
    std::vector<game::Event> operator()(const WindowClosed&) const {
        return script::window_closed(g);
    }
    std::vector<game::Event> operator()(const DrainEvents&) const {
        return script::drain_events(g);
    }
    // Other kinds are applied through ApplyGame, whose answer is dropped, so an empty list can
    // mean no events or an action that gives none by its kind.
    template <class T>
    std::vector<game::Event> operator()(const T& a) const {
        ApplyGame{g}(a);
        return {};
    }
};

// Must name the same types as the plain overloads of ApplyEvents. A type missing here would go to
// ApplyGame's template in apply_game, which answers false and does nothing.
template <class T>
constexpr bool EVENT_WINDOW_INPUT =
    std::is_same_v<T, AnswerQuestion> || std::is_same_v<T, EventWindowClosed> ||
    std::is_same_v<T, ReleaseUnshownWindow> || std::is_same_v<T, ForceEvent> ||
    std::is_same_v<T, TakeHallEntry> || std::is_same_v<T, WindowClosed> ||
    std::is_same_v<T, DrainEvents>;

}  // namespace

bool apply_game(game::Game& g, const PlayerAction& action) {
    return std::visit(
        [&g](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (EVENT_WINDOW_INPUT<T>) {
                // The events are made and thrown away; a caller that needs them uses
                // apply_game_events.
                ApplyEvents{g}(a);
                return true;
            } else {
                return ApplyGame{g}(a);
            }
        },
        action);
}

std::vector<game::Event> apply_game_events(game::Game& g, const PlayerAction& action) {
    return std::visit(ApplyEvents{g}, action);
}

// Carries out one act. The results of act and act_with are dropped, so the caller is not told
// whether they took effect.
void apply_battle(battle::Battle& b, const BattleAct& act) {
    struct Apply {
        battle::Battle& b;
        static std::uint8_t row(Slot s) { return static_cast<std::uint8_t>(s.row); }
        void operator()(const MoveCard& a) const {
            b.move_card(row(a.from), a.from.col, row(a.to), a.to.col);
        }
        void operator()(const MoveActive& a) const { b.move_active(row(a.slot), a.slot.col); }
        void operator()(const Pass&) const { b.pass(); }
        void operator()(const Act& a) const { (void)b.act(a.target); }
        void operator()(const ActWith& a) const {
            // A way for which act_kind gives no kind leaves the battle untouched.
            if (const auto kind = battle::act_kind(a.way)) (void)b.act_with(a.target, *kind);
        }
        void operator()(const AutoStep&) const {
            // The scope must be a named local that lives until the step is done: while it is open
            // the depth is above 0, so a battle_scope opened inside the step records nothing and
            // the recording holds the one AutoStep.
            const Scope scope = battle_scope(AutoStep{});
            battle::auto_step_by(b, false);
        }
        void operator()(const HeroAutoStep&) const {
            const Scope scope = battle_scope(HeroAutoStep{});
            battle::auto_step_by(b, true);
        }
        void operator()(const HeroAutoPlayToEnd&) const { battle::hero_auto_play_to_end(b); }
        void operator()(const MaxPlayToEnd&) const {
            battle::max_ai::max_play_to_end(b, battle::max_ai::MaxOptions::quick());
        }
        void operator()(const ForceEnd& a) const {
            b.force_end(a.flag ? battle::Team::Enemy : battle::Team::Player);
        }
        void operator()(const OwnCell&) const { b.own_cell(); }
        void operator()(const Begin&) const { b.start_play(); }
        void operator()(const SitOut& a) const { b.sit_out(a.unit, a.flag); }
    };
    std::visit(Apply{b}, act);
}

// --- Scopes ---

namespace {

// Whether every slot of the act names a row of the grid. An act with another
// row is refused by the battle and changes nothing; it is not recorded, since
// a stream cannot hold it.
bool rows_in_grid(const BattleAct& act) {
    // The same limit as in get_slot. Only MoveCard and MoveActive carry slots; a new act with one
    // needs its own line, since the last return lets the other kinds through.
    const auto ok = [](Slot s) { return static_cast<std::uint8_t>(s.row) <= 2; };
    if (const auto* m = std::get_if<MoveCard>(&act)) return ok(m->from) && ok(m->to);
    if (const auto* m = std::get_if<MoveActive>(&act)) return ok(m->slot);
    return true;
}

}  // namespace

Scope battle_scope(const BattleAct& act) {
    Scope scope;
    hook::Hook& h = hook::HOOK.slot();
    // The scope keeps the counter's address, so the hook slot must outlive it.
    scope.depth_ = &h.action_depth;
    // Read before the count goes up. A first act sees 0 and raises it to 1; one opened inside it
    // sees 1, raises it to 2 and is not recorded. The count goes up even when nothing is recorded.
    const bool outermost = h.action_depth == 0;
    h.action_depth += 1;
    if (outermost && h.engine_depth == 0 && h.listening() && rows_in_grid(act))
        hook::record_input(std::nullopt, stream::Action{Battle{act}});
    return scope;
}

}  // namespace rules::recording::actions
