// The player's inputs as they are recorded: one action per input method of the
// game, one battle act per input of a battle, their compact form inside the
// entry stream, and their application to a game or a battle in a replay.
//
// Payload numbers are cut to their field when read; flags and slot rows are
// single raw bytes when written and checked when read.
#pragma once

#include "base/result.h"
#include "rules/content/formation.h"
#include "rules/game/rule_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rules::battle {
class Battle;
}
namespace rules::game {
struct Game;
}

namespace rules::recording::stream {
class Reader;
}

namespace rules::recording::actions {

using formation::Slot;

// --- Battle acts, in kind order ---

struct MoveCard {
    Slot from;
    Slot to;
    bool operator==(const MoveCard&) const = default;
};
struct MoveActive {
    Slot slot;
    bool operator==(const MoveActive&) const = default;
};
struct Pass {
    bool operator==(const Pass&) const = default;
};
struct Act {
    std::uint32_t target = 0;
    bool operator==(const Act&) const = default;
};
struct ActWith {
    std::uint32_t target = 0;
    std::uint8_t way = 0;
    bool operator==(const ActWith&) const = default;
};
struct AutoStep {
    bool operator==(const AutoStep&) const = default;
};
struct HeroAutoStep {
    bool operator==(const HeroAutoStep&) const = default;
};
struct HeroAutoPlayToEnd {
    bool operator==(const HeroAutoPlayToEnd&) const = default;
};
struct MaxPlayToEnd {
    bool operator==(const MaxPlayToEnd&) const = default;
};
struct ForceEnd {
    bool flag = false;  // the enemy wins
    bool operator==(const ForceEnd&) const = default;
};
struct OwnCell {
    bool operator==(const OwnCell&) const = default;
};
struct Begin {
    bool operator==(const Begin&) const = default;
};
struct SitOut {
    std::uint32_t unit = 0;
    bool flag = false;
    bool operator==(const SitOut&) const = default;
};

// The variant index is the act's kind; its code byte is the kind plus one,
// but for act_with (11) and the three after auto steps.
using BattleAct = std::variant<MoveCard, MoveActive, Pass, Act, ActWith, AutoStep, HeroAutoStep,
                               HeroAutoPlayToEnd, MaxPlayToEnd, ForceEnd, OwnCell, Begin, SitOut>;

// --- Player actions, in code order ---

struct SetDestination {  // 1
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const SetDestination&) const = default;
};
struct BeginWait {  // 2
    std::uint32_t hours = 0;
    bool operator==(const BeginWait&) const = default;
};
struct BeginEndlessWait {  // 3
    bool operator==(const BeginEndlessWait&) const = default;
};
struct EndEndlessWait {  // 4
    bool operator==(const EndEndlessWait&) const = default;
};
struct LookAround {  // 5
    bool operator==(const LookAround&) const = default;
};
struct AnswerQuestion {  // 6
    bool answer = false;
    bool operator==(const AnswerQuestion&) const = default;
};
struct EventWindowClosed {  // 7
    bool operator==(const EventWindowClosed&) const = default;
};
struct ReleaseUnshownWindow {  // 8
    bool flag = false;
    bool operator==(const ReleaseUnshownWindow&) const = default;
};
struct ForceEvent {  // 9
    std::uint16_t event = 0;
    bool operator==(const ForceEvent&) const = default;
};
struct TakeHallEntry {  // 10
    std::uint16_t entry = 0;
    bool operator==(const TakeHallEntry&) const = default;
};
struct ReenterBuilding {  // 11
    bool operator==(const ReenterBuilding&) const = default;
};
struct EnterWaitingBuilding {  // 12
    bool operator==(const EnterWaitingBuilding&) const = default;
};
struct BeginCast {  // 13
    std::uint32_t spell = 0;
    std::optional<std::uint32_t> target;
    bool operator==(const BeginCast&) const = default;
};
struct Cast {  // 14
    std::uint32_t spell = 0;
    std::optional<std::uint32_t> target;
    bool operator==(const Cast&) const = default;
};
struct ArmyWindowOpened {  // 15
    bool operator==(const ArmyWindowOpened&) const = default;
};
struct PressPack {  // 16
    std::uint32_t cell = 0;
    bool operator==(const PressPack&) const = default;
};
struct PressWorn {  // 17
    std::uint32_t squad = 0;
    std::uint32_t cell = 0;
    bool operator==(const PressWorn&) const = default;
};
struct GiveHeld {  // 18
    std::uint32_t squad = 0;
    bool operator==(const GiveHeld&) const = default;
};
struct DropHeld {  // 19
    bool operator==(const DropHeld&) const = default;
};
struct Drink {  // 20
    std::uint32_t squad = 0;
    std::uint32_t cell = 0;
    bool operator==(const Drink&) const = default;
};
struct Equip {  // 21
    std::uint32_t squad = 0;
    std::uint32_t cell = 0;
    bool operator==(const Equip&) const = default;
};
struct Unequip {  // 22
    std::uint32_t squad = 0;
    std::uint32_t worn = 0;
    bool operator==(const Unequip&) const = default;
};
struct Buy {  // 23
    std::uint32_t good = 0;
    bool operator==(const Buy&) const = default;
};
struct Sell {  // 24
    std::uint32_t cell = 0;
    bool operator==(const Sell&) const = default;
};
struct Hire {  // 25
    std::uint32_t unit = 0;
    bool operator==(const Hire&) const = default;
};
struct Heal {  // 26
    std::uint32_t unit = 0;
    bool operator==(const Heal&) const = default;
};
struct Resurrect {  // 27
    std::uint32_t unit = 0;
    bool operator==(const Resurrect&) const = default;
};
struct LearnSpell {  // 28
    std::uint32_t spell = 0;
    bool operator==(const LearnSpell&) const = default;
};
struct OpenGarrison {  // 29
    bool operator==(const OpenGarrison&) const = default;
};
struct LeaveInGarrison {  // 30
    std::uint32_t unit = 0;
    std::optional<Slot> slot;
    bool operator==(const LeaveInGarrison&) const = default;
};
struct TakeFromStore {  // 31
    std::uint32_t unit = 0;
    bool operator==(const TakeFromStore&) const = default;
};
struct TakeFromGarrison {  // 32
    std::uint32_t unit = 0;
    std::optional<Slot> slot;
    bool flag = false;
    bool operator==(const TakeFromGarrison&) const = default;
};
struct SwapWithGarrison {  // 33
    std::uint32_t squad = 0;
    std::uint32_t guard = 0;
    bool flag = false;
    bool operator==(const SwapWithGarrison&) const = default;
};
struct MoveGuard {  // 34
    std::uint32_t unit = 0;
    Slot slot;
    bool operator==(const MoveGuard&) const = default;
};
struct Dismiss {  // 35
    std::uint32_t unit = 0;
    bool operator==(const Dismiss&) const = default;
};
struct AcceptOffer {  // 36
    bool operator==(const AcceptOffer&) const = default;
};
struct DeclineOffer {  // 37
    bool operator==(const DeclineOffer&) const = default;
};
struct FinishOffer {  // 38
    bool operator==(const FinishOffer&) const = default;
};
struct CollectTribute {  // 39
    bool operator==(const CollectTribute&) const = default;
};
struct RentShip {  // 40
    bool operator==(const RentShip&) const = default;
};
struct SetUnitBattleDisabled {  // 41
    std::uint32_t squad = 0;
    bool disabled = false;
    bool operator==(const SetUnitBattleDisabled&) const = default;
};
struct SetFormation {  // 42
    bool three_rows = false;
    std::uint8_t cols = 0;
    bool operator==(const SetFormation&) const = default;
};
struct SetHeroName {   // 43
    std::string text;  // untrimmed
    bool operator==(const SetHeroName&) const = default;
};
struct MoveUnit {  // 44
    std::uint32_t squad = 0;
    Slot slot;
    bool operator==(const MoveUnit&) const = default;
};
struct Promote {  // 45
    std::uint32_t squad = 0;
    std::uint32_t unit = 0;
    bool operator==(const Promote&) const = default;
};
struct StartBattle {  // 46
    bool operator==(const StartBattle&) const = default;
};
struct ResolveBattle {  // 47
    bool operator==(const ResolveBattle&) const = default;
};
struct SetRuleSettings {  // 48
    game::RuleSettings settings;
    bool operator==(const SetRuleSettings&) const = default;
};
struct Battle {  // 50
    BattleAct act;
    bool operator==(const Battle&) const = default;
};
struct EventChord {  // 51
    bool operator==(const EventChord&) const = default;
};
struct WindowClosed {  // 52
    bool operator==(const WindowClosed&) const = default;
};
struct DrainEvents {  // 53
    bool operator==(const DrainEvents&) const = default;
};
struct RetreatBattle {  // 54
    bool operator==(const RetreatBattle&) const = default;
};

using PlayerAction =
    std::variant<SetDestination, BeginWait, BeginEndlessWait, EndEndlessWait, LookAround,
                 AnswerQuestion, EventWindowClosed, ReleaseUnshownWindow, ForceEvent, TakeHallEntry,
                 ReenterBuilding, EnterWaitingBuilding, BeginCast, Cast, ArmyWindowOpened,
                 PressPack, PressWorn, GiveHeld, DropHeld, Drink, Equip, Unequip, Buy, Sell, Hire,
                 Heal, Resurrect, LearnSpell, OpenGarrison, LeaveInGarrison, TakeFromStore,
                 TakeFromGarrison, SwapWithGarrison, MoveGuard, Dismiss, AcceptOffer, DeclineOffer,
                 FinishOffer, CollectTribute, RentShip, SetUnitBattleDisabled, SetFormation,
                 SetHeroName, MoveUnit, Promote, StartBattle, ResolveBattle, SetRuleSettings,
                 Battle, EventChord, WindowClosed, DrainEvents, RetreatBattle>;

// The stream code of an action and of a battle act.
std::uint8_t code(const PlayerAction& action);
std::uint8_t code(const BattleAct& act);

// --- The stream form ---

using Bytes = std::vector<std::uint8_t>;
template <class T>
using Read = base::Result<T, std::string>;  // the value or an error text

void put_action(Bytes& out, const PlayerAction& action);
void put_battle_act(Bytes& out, const BattleAct& act);
void put_slot(Bytes& out, Slot slot);
void put_opt_slot(Bytes& out, const std::optional<Slot>& slot);

// Each gives the value, or the text of the first fault met.
Read<PlayerAction> get_action(stream::Reader& in);
Read<BattleAct> get_battle_act(stream::Reader& in);
Read<Slot> get_slot(stream::Reader& in);
Read<std::optional<Slot>> get_opt_slot(stream::Reader& in);
Read<std::optional<std::uint32_t>> get_target(stream::Reader& in);
Read<bool> get_flag(stream::Reader& in);

// --- Applying in a replay ---

// Applies a non-battle action through its game method; what the method gives
// is dropped. Battle starts and ends, battle acts and the actions of services
// this build has no method for change nothing; the latter give false.
bool apply_game(game::Game& game, const PlayerAction& action);
// Applies one battle act through its battle method; what it gives is dropped.
void apply_battle(battle::Battle& battle, const BattleAct& act);

// --- Recording scopes of the battle acts ---

// Held by a battle operation while it runs: raises the hook's action depth
// and records the act when it is the outermost one; dropping it lowers the
// depth again, never below zero.
class Scope {
  public:
    Scope() = default;
    ~Scope() {
        if (depth_ && *depth_ > 0) *depth_ -= 1;
    }
    Scope(Scope&& other) noexcept : depth_(other.depth_) { other.depth_ = nullptr; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Scope& operator=(Scope&&) = delete;

  private:
    friend Scope battle_scope(const BattleAct& act);
    // The action depth of this thread's hook, which outlives every scope on
    // the thread's stack; none once moved from.
    std::uint32_t* depth_ = nullptr;
};

// Opens the recording scope of the act (one per battle operation).
[[nodiscard]] Scope battle_scope(const BattleAct& act);

}  // namespace rules::recording::actions
