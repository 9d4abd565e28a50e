// Battle uploads: a finished battle's facts with a replay excerpt of that
// one battle, queued for "/v1/battles" with consent and held to a moment of
// the next full hour chosen per install; at most 60 wait for one moment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "rules/hook/battle_start.h"
#include "rules/hook/stream.h"
#include "rules/recording/header.h"
#include "telemetry/hub.h"
#include "wire/analytics.h"

namespace telemetry::battles {

namespace wire = morvek_wire::analytics;

inline constexpr std::size_t SLOT_CAP = 60;

struct Facts {
    std::vector<std::string> experiments;
    std::vector<wire::BattleTag> tags;
    std::optional<std::string> mod_hash;
    wire::BattleOutcome outcome;
    std::string install_id;
    std::string game;
    std::uint64_t started_at = 0;
    std::uint64_t ended_at = 0;
};

struct Packed {
    wire::BattleUpload upload;
    std::vector<std::uint8_t> record;  // the excerpt
};

base::Result<Packed, std::string> pack(const rules::recording::header::ReplayHeader& header,
                                       const rules::recording::battle_start::BattleStart& start,
                                       std::span<const rules::recording::stream::Entry> entries,
                                       const Facts& facts);

// The hour slot's moment: the next full hour plus the install's offset.
std::uint64_t hold_until(Hub& hub, std::uint64_t now);

base::Result<std::uint64_t, Refused> submit(Hub& hub, const Packed& packed, std::uint64_t now);

}  // namespace telemetry::battles
