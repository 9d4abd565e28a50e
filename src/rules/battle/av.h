// What a battle action sounds and looks like, apart from any screen, and the
// log of sound, music and animation cues that the harness writes out: the
// battle screen and the harness share these rules, so their cues agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/fwd.h"
#include "record/names.h"

namespace rules::battle {
class Battle;
struct ActReport;
}  // namespace rules::battle

namespace av {

// One of the six battle sounds; the screen's cue kind is 11 plus the value.
class BattleSound {
  public:
    enum Value : std::uint8_t { Fight, Shoot, Strike, Cure, Bless, Sorcery };

    constexpr BattleSound() = default;
    constexpr BattleSound(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // The sound of an action of the given kind byte by the acting fighter.
    static BattleSound of(const rules::battle::Battle& battle, std::size_t actor,
                          std::uint8_t kind);
    // The older game's sound name: "Battle-Fight", "Battle-Shoot", ...
    std::string_view name() const;

  private:
    Value value_ = Fight;
};

// What the echo rule reads of an action.
struct ActionRecord {
    bool effect = false;     // a blessing or a cure, not an attack
    std::size_t target = 0;  // fighter index
    std::uint8_t form = 0;   // 1: a blow (melee)
    std::uint8_t kind = 0;   // the action kind byte
    bool operator==(const ActionRecord&) const = default;
};
ActionRecord action_record(const rules::battle::ActReport& report);

// The follow-up of an action on its target: 1 when the acting fighter, who
// fell delivering a blow, is struck back by magic (a hidden or cursed
// target), else 2; 0 for an effect.
std::uint8_t echo(const rules::battle::Battle& battle, std::size_t actor,
                  const ActionRecord& action);

enum class AvKind : std::uint8_t { Sfx, Music, Anim };
constexpr auto record_names(const AvKind*) {
    return record::names("AvKind", "sfx", "music", "anim");
}

struct AvEvent {
    std::string name;
    std::optional<std::string> text;
    AvKind kind = AvKind::Sfx;
    bool operator==(const AvEvent&) const = default;
};

// Appended to only.
struct AvLog {
    std::vector<AvEvent> events;

    void push(AvKind kind, std::string_view name, std::optional<std::string> text = std::nullopt);
    bool operator==(const AvLog&) const = default;
};

// The kind's string.
void to_json(record::Writer& out, AvKind v);
// {"k":…,"n":…,"t":…}, "t" only with a text.
void to_json(record::Writer& out, const AvEvent& v);

}  // namespace av
