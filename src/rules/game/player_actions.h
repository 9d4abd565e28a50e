// The player's actions as a recording keeps them, one per input method of
// the game; a battle act is one of them.
#pragma once

#include "rules/battle/acts.h"
#include "rules/game/rule_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rules::recording::actions {

// --- Player actions, in code order ---

struct SetDestination {  // 1
    // A default-constructed PlayerAction holds this alternative with x = 0 and y = 0, because it
    // comes first in the variant. Code that needs "no action" must say so separately, for instance
    // with an optional.
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const SetDestination&) const = default;
};
// 0 is the value of an unset count, so a default BeginWait asks for 0 hours; the endless wait is a
// type of its own and not a special number here.
struct BeginWait {  // 2
    std::uint32_t hours = 0;
    bool operator==(const BeginWait&) const = default;
};
// Has no fields, so two of these are equal by definition; inside a PlayerAction the variant
// compares the held alternative first, which keeps this one apart from the other empty structs.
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
// The event number is 16 bits wide, 0 to 65535; brace initialisation from a wider variable does
// not compile without a cast.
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
// An empty target differs from target 0, so a cast without a target must leave the optional unset
// and not pass 0.
struct BeginCast {  // 13
    std::uint32_t spell = 0;
    std::optional<std::uint32_t> target;
    bool operator==(const BeginCast&) const = default;
};
// Has the same fields as BeginCast but must stay a separate type: the variant tells the two steps
// apart by type alone.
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
// Both fields have the same type and are filled by position, so PressWorn{2, 5} means squad 2,
// cell 5; exchanging the order of the fields would still compile and silently change the meaning.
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
// The slot may be left unset here, while MoveGuard and MoveUnit always carry one.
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
// Each side is named by its own number: squad = 1, guard = 3 pairs entry 1 of one side with entry
// 3 of the other, so the order of the two matters.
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
// Carries the wanted state and not a toggle, so applying the same action twice asks for the same
// result.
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
// The text is kept as entered, and equality compares it exactly: "Ann" and "Ann " are two
// different actions.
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
// Carries the whole settings record and not just the changed entry. A default one is not all
// zeros: it has a walk pace of 1.0, with unit benching and pursuit switched on.
struct SetRuleSettings {  // 48
    game::RuleSettings settings;
    bool operator==(const SetRuleSettings&) const = default;
};
// Code 49 is not used, so from here on the code is the variant index plus 2 (this one has index 48
// and code 50), while up to SetRuleSettings it is the index plus 1 (index 47, code 48). A code
// must therefore not be computed from index() with a single offset.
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
// Being the last alternative, it has index 52 and code 54. A new action belongs after it in the
// variant, since inserting one earlier would shift the index of those behind it.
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

}  // namespace rules::recording::actions
