/*
 * Turns a finished battle into an upload and puts it in the hub's queue. pack() cuts the record,
 * describes it in a BattleUpload with its hash and length, and validates that. submit() takes the
 * result, checks consent and the upload again, and queues the record's bytes with a release time
 * from hold_until(). Nothing is sent here: the hub holds the queue.
 */
#include "telemetry/battles.h"

#include <cstdio>

#include "net/cloud_http/http.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "rules/recording/file.h"
#include "wire/ids.h"

namespace telemetry::battles {
namespace {

std::string hex16(std::uint64_t v) {
    // Sixteen digits and the closing zero. Padding keeps the width fixed: 255 becomes
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

base::Result<Packed, std::string> pack(const rules::recording::header::ReplayHeader& header,
                                       const rules::recording::battle_start::BattleStart& start,
                                       std::span<const rules::recording::stream::Entry> entries,
                                       const Facts& facts) {
    // Both optionals are read without a further test below, so a header lacking either must be
    // turned away here.
    if (!header.map) return base::err(std::string("a battle with no map is not recorded"));
    if (!header.map_hash)
        return base::err(std::string("a battle with no map hash is not recorded"));
    auto excerpt = rules::recording::file::cut_bytes(header, start, entries);
    if (!excerpt) return base::err(excerpt.error());
    // Hash and length describe the cut excerpt, not the full entries, and are taken before it is
    // moved into the packed record.
    const std::string digest = update::sha256_hex(*excerpt);
    if (auto id = morvek_wire::ids::InstallId::parse(facts.install_id); !id) {
        return base::err(morvek_wire::error::text(id.error()));
    }
    Packed packed;
    wire::BattleUpload& u = packed.upload;
    u.install_id = facts.install_id;
    u.morvek = std::string(cloud::http::VERSION);
    u.platform = rules::recording::header::platform();
    u.game = facts.game;
    u.map = *header.map;
    u.map_hash = hex16(*header.map_hash);
    u.mod_hash = facts.mod_hash;
    u.rules = header.rules;
    u.experiments = facts.experiments;
    u.tags = facts.tags;
    u.outcome = facts.outcome;
    u.started_at = facts.started_at;
    u.ended_at = facts.ended_at;
    u.record_sha256 = digest;
    u.record_len = excerpt->size();
    // Taken by position: the second pair of build_headers() supplies the commit, so the order of
    // that list matters here.
    u.commit = std::string(cloud::http::build_headers()[1].second);
    u.ai = wire::BattleAi{header.settings.improved_ai, header.settings.max_ai,
                          header.settings.max_guard};
    if (auto checked = u.validate(); !checked)
        return base::err(morvek_wire::error::text(checked.error()));
    packed.record = std::move(*excerpt);
    return packed;
}

std::uint64_t hold_until(Hub& hub, std::uint64_t now) {
    // The start of the next full hour, also when now is exactly on one: 7300 and 7200 both give 2
    // * 3600 + 3600 = 10800. The offset is then asked for hour number 3, with a seed made from the
    // install id.
    const std::uint64_t hour = now / 3600 * 3600 + 3600;
    const std::uint64_t seed = fnv1a64(hub.install_id());
    const auto offset = hub.battle_offset(static_cast<std::int64_t>(hour / 3600), seed);
    return hour + static_cast<std::uint64_t>(offset);
}

base::Result<std::uint64_t, Refused> submit(Hub& hub, const Packed& packed, std::uint64_t now) {
    if (hub.consent() != Consent::Yes) return base::err(Refused{refused::NoConsent{}});
    // The fields of Packed can be changed after pack(), so the upload is validated again and its
    // length compared with the bytes it goes with.
    if (auto checked = packed.upload.validate(); !checked) {
        return base::err(Refused{refused::Invalid{morvek_wire::error::text(checked.error())}});
    }
    if (packed.upload.record_len != packed.record.size()) {
        return base::err(Refused{refused::Invalid{"the record's length is not the header's"}});
    }
    const std::uint64_t not_before = hold_until(hub, now);
    // Counted with the same release time the new battle would get, so the cap applies to that slot
    // and not to the queue as a whole.
    if (hub.count_queued("/v1/battles", not_before) >= SLOT_CAP) {
        return base::err(Refused{refused::BattleCap{}});
    }
    return hub.enqueue_bytes("/v1/battles", queue::Class::Consent, packed.record,
                             morvek_wire::analytics::to_value(packed.upload), std::nullopt,
                             std::nullopt, not_before);
}

}  // namespace telemetry::battles
