/*
 * Carries saves, marks, settings, hub lists and benchmark reports between the device's `Local`
 * store and the server. `push` lists the server once, then keeps `Rows` and `Tally` in step with
 * its own deletions and uploads instead of listing again. `pull` builds on `refresh` and merges
 * what the server holds into the local store, while `download` brings in a single save. All of
 * them use `hold` to learn what content is here, matching saves by the digest of their unpacked
 * bytes. An error that ends a call does not undo the steps already done.
 */
#include "cloud/sync.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "cloud/merge.h"
#include "cloud/pack.h"
#include "net/http/sha256.h"

namespace cloud::sync {
namespace {

namespace wire = morvek_wire::cloud;
using api::CloudError;
using api::Reply;

constexpr std::uint64_t QUOTA_BYTES = select::QUOTA_BYTES;
// Signed, so that the time zone arithmetic in `session_title` can go below zero.
constexpr std::int64_t DAY = 86400;

std::uint64_t less_by(std::uint64_t value, std::uint64_t taken) {
    return value > taken ? value - taken : 0;
}

// A version that does not parse counts as not newer, so such a save is handled like one of this
// version.
bool newer(const wire::SaveMeta& meta) {
    return merge::newer_version(meta.morvek, VERSION);
}

std::unordered_set<std::string> digests_of(const std::vector<Held>& held) {
    std::unordered_set<std::string> out;
    out.reserve(held.size());
    for (const Held& h : held) out.insert(h.raw_sha256);
    return out;
}

// The offers and the too-new saves of a server list, in its order.
void offer_lists(Report& report, const wire::SaveList& list, std::string_view id,
                 const std::unordered_set<std::string>& local_digests) {
    // A save of a newer program is listed as too new even when it is this device's own. Of the
    // rest, other devices' saves are offered unless their content is already here; one without a
    // raw digest cannot be matched, so it is offered.
    for (const wire::SaveEntry& entry : list.saves) {
        if (newer(entry.meta)) {
            report.too_new.push_back(entry);
        } else if (entry.meta.device_id != id && (entry.meta.raw_sha256.empty() ||
                                                  !local_digests.contains(entry.meta.raw_sha256))) {
            report.offers.push_back(entry);
        }
    }
}

wire::SaveMeta meta_of(const Held& held, const std::string& id, const std::string& device) {
    wire::SaveMeta meta;
    meta.schema = 1;
    meta.game = held.save.game;
    meta.map = held.save.map;
    meta.kind = held.save.kind;
    meta.device_id = id;
    meta.device = device;
    meta.name = held.save.name;
    meta.saved_at = held.save.saved_at;
    meta.morvek = std::string(VERSION);
    // `size` and `sha256` describe the packed body that travels, `raw_sha256` the save file
    // itself. `get_save` checks the first two, `download` the third.
    meta.size = held.body.size();
    meta.sha256 = held.sha256;
    meta.raw_sha256 = held.raw_sha256;
    meta.pinned = held.save.pinned;
    return meta;
}

// The counts a push keeps of the server as it changes it.
struct Tally {
    std::uint64_t used_bytes = 0;
    std::uint64_t all_saves = 0;
    std::uint64_t own_saves = 0;

    // Takes one of this device's saves off all three counts, each stopping at 0.
    void gone(std::uint64_t size) {
        used_bytes = less_by(used_bytes, size);
        all_saves = less_by(all_saves, 1);
        own_saves = less_by(own_saves, 1);
    }
};

// Rows from this device's current-version server saves (`mine`, in server
// order). Nothing is doomed while a local save is out of reach.
Rows rows_of(const std::vector<const wire::SaveEntry*>& mine, const Holding& holding,
             const std::unordered_set<std::string>& local_digests,
             const std::unordered_set<std::string>& chosen_digests) {
    Rows rows;
    // A local save that could not be read or packed looks the same as one the user deleted. So
    // every digest is kept, and with `spares` empty `make_room` has nothing to delete either.
    if (!holding.whole) {
        for (const wire::SaveEntry* entry : mine) rows.kept.insert(entry->meta.raw_sha256);
        return rows;
    }
    for (const wire::SaveEntry* entry : mine) {
        const std::string& digest = entry->meta.raw_sha256;
        // Doomed are saves whose content is no longer here and repeated copies of the same
        // content. With server digests A, B, A and only A held locally, the first A is kept while
        // B and the second A go.
        if (local_digests.empty() || !local_digests.contains(digest) ||
            rows.kept.contains(digest)) {
            rows.doomed.push_back(*entry);
            continue;
        }
        rows.kept.insert(digest);
        // Its content is still held locally but was not chosen, so it may be given up when an
        // upload needs room.
        if (!chosen_digests.contains(digest)) {
            rows.spares.push_back({entry->id, digest, entry->meta.saved_at, entry->meta.size});
        }
    }
    return rows;
}

}  // namespace

// Reads, packs and digests each local save, holding all the packed bodies in memory at once. A
// save that fails to read or pack is left out without an error, and `whole` records that something
// is missing.
Holding hold(Local& local) {
    Holding out;
    auto saves = local.saves();
    if (!saves) return out;
    out.held.reserve(saves->size());
    for (LocalSave& save : *saves) {
        auto bytes = local.read(save.path);
        if (!bytes) continue;
        auto body = pack::pack(*bytes);
        if (!body) continue;
        Held held{std::move(save), std::move(*body), update::sha256_hex(*bytes), {}};
        // Digested from `held.body`, since `body` has been moved from by now.
        held.sha256 = update::sha256_hex(held.body);
        out.held.push_back(std::move(held));
    }
    // Moving elements out does not change the size of `saves`, so 5 listed and 4 held gives false.
    out.whole = out.held.size() == saves->size();
    return out;
}

// Sorts errors into those about a single save, which are noted in `errors` so the work can go on,
// and the rest (Offline, Busy, Full, Unauthorized), which are returned for the caller to stop
// with.
std::optional<CloudError> one_save(std::vector<std::string>& errors, CloudError error) {
    const bool recorded = std::holds_alternative<api::Conflict>(error) ||
                          std::holds_alternative<api::NotFound>(error) ||
                          std::holds_alternative<api::Refused>(error) ||
                          std::holds_alternative<api::BadAnswer>(error);
    if (!recorded) return error;
    errors.push_back(api::display(error));
    return std::nullopt;
}

std::string session_title(std::string_view device, std::uint64_t saved_at,
                          std::int64_t offset_secs) {
    const std::int64_t day = static_cast<std::int64_t>(saved_at % DAY);
    // `%` keeps the sign of a negative value, hence the added DAY and second remainder. Saved at
    // 3600 with an offset of -7200, the sum is -3600, which becomes 82800, shown as 23:00.
    const std::int64_t t = ((day + offset_secs % DAY) % DAY + DAY) % DAY;
    return fmt::format("Продолжить ({}, {:02}:{:02})", device, t / 3600, (t / 60) % 60);
}

// Deletes before it uploads, so that freed slots and bytes are available to the chosen saves, and
// sends the marks and settings last. `mine` points into `list` and `by_path` into `holding`, so
// neither may be changed or moved while the push runs.
Reply<Report> push(api::Api& api, Local& local) {
    // 1-3: the id, the server's list, the local saves.
    const std::string id = local.device_id();
    if (id.empty()) return base::err(api::Refused{std::string(NO_ID)});
    auto list = api.list_saves();
    if (!list) return base::err(std::move(list.error()));
    Report report;
    const Holding holding = hold(local);

    // 4: this device's saves of this version, and the counts.
    std::vector<const wire::SaveEntry*> mine;
    std::uint64_t newer_mine = 0;
    std::uint64_t others_bytes = 0;
    Tally tally{list->used_bytes, list->saves.size(), 0};
    for (const wire::SaveEntry& entry : list->saves) {
        const bool own = entry.meta.device_id == id;
        const bool is_newer = newer(entry.meta);
        // Own saves of a newer version count here too, as they take up places under the per-device
        // limit.
        if (own) ++tally.own_saves;
        if (own && is_newer) ++newer_mine;
        if (own && !is_newer) {
            mine.push_back(&entry);
        } else {
            // Everything this push will not delete lands here, including this device's own newer
            // saves.
            others_bytes += entry.meta.size;
        }
    }

    // 5-6: the choice within what this device may still fill.
    const std::uint64_t per_device = local.saves_per_device();
    std::vector<select::Candidate> candidates;
    candidates.reserve(holding.held.size());
    for (const Held& h : holding.held) {
        candidates.push_back({h.save.path, h.raw_sha256, h.save.saved_at, h.body.size(),
                              h.save.pinned, h.save.kind});
    }
    // With 10 saves per device, 2 of them newer, and 5242880 bytes held by others, the choice is
    // limited to 8 saves and 15728640 bytes.
    const std::vector<std::string> chosen = select::choose(
        candidates, less_by(per_device, newer_mine), less_by(QUOTA_BYTES, others_bytes));
    const std::unordered_set<std::string> chosen_paths(chosen.begin(), chosen.end());
    std::unordered_set<std::string> chosen_digests;
    for (const Held& h : holding.held) {
        if (chosen_paths.contains(h.save.path)) chosen_digests.insert(h.raw_sha256);
    }
    const std::unordered_set<std::string> local_digests = digests_of(holding.held);

    // 7-8: the rows, and the doomed saves deleted.
    Rows rows = rows_of(mine, holding, local_digests, chosen_digests);
    for (const wire::SaveEntry& entry : rows.doomed) {
        auto deleted = api.delete_save(entry.id);
        if (deleted) ++report.deleted;
        // NotFound means the save is already gone, so the counts drop as well, but
        // `report.deleted` counts only deletions made here. After any other recorded error the
        // save still takes its place in the tally.
        if (deleted || std::holds_alternative<api::NotFound>(deleted.error())) {
            tally.gone(entry.meta.size);
        } else if (auto failed = one_save(report.errors, std::move(deleted.error()))) {
            return base::err(std::move(*failed));
        }
    }

    // 9: the chosen saves uploaded, making room where needed.
    std::unordered_map<std::string, const Held*> by_path;
    by_path.reserve(holding.held.size());
    for (const Held& h : holding.held) by_path.emplace(h.save.path, &h);
    const std::string device = local.device();
    bool uploading = true;
    for (const std::string& path : chosen) {
        if (!uploading) break;
        // `at` cannot throw, because the chosen paths come from candidates built from this same
        // `holding`.
        const Held& held = *by_path.at(path);
        // The content is already on the server under this device, so nothing is sent.
        if (rows.kept.contains(held.raw_sha256)) continue;

        // Built anew for each save, since every deletion and upload before it changes the tally.
        select::Limits limits;
        limits.own_saves = tally.own_saves;
        limits.per_device = per_device;
        limits.all_saves = tally.all_saves;
        limits.max_saves = select::MAX_SAVES;
        limits.used_bytes = tally.used_bytes;
        limits.quota_bytes = QUOTA_BYTES;
        const auto room = select::make_room(rows.spares, limits, held.body.size());
        if (!room) {
            // The first save that cannot fit ends the uploads, even if a later one is smaller.
            // `full` also holds back the marks, settings, hub list and reports below.
            report.full = true;
            break;
        }
        for (const select::Spare& spare : *room) {
            auto deleted = api.delete_save(spare.id);
            if (deleted) ++report.deleted;
            if (deleted || std::holds_alternative<api::NotFound>(deleted.error())) {
                // Dropping the digest keeps the final marks from showing this save as InCloud, and
                // dropping the spare keeps it from being picked again. `room` holds copies, so
                // erasing from `rows.spares` does not disturb this loop.
                rows.kept.erase(spare.raw_sha256);
                std::erase_if(rows.spares,
                              [&](const select::Spare& s) { return s.id == spare.id; });
                tally.gone(spare.size);
            } else if (auto failed = one_save(report.errors, std::move(deleted.error()))) {
                return base::err(std::move(*failed));
            } else {
                // The error was recorded but the spare is still there, so the room counted on is
                // missing. Uploading stops without setting `full`, and the marks and settings are
                // still sent.
                uploading = false;
                break;
            }
        }
        if (!uploading) break;

        auto put = api.put_save(meta_of(held, id, device), held.body);
        if (put) {
            ++report.uploaded;
            // The server's own figure replaces the local estimate of bytes, while the two counts
            // are advanced by hand.
            tally.used_bytes = put->used_bytes;
            rows.kept.insert(held.raw_sha256);
            ++tally.all_saves;
            ++tally.own_saves;
        } else if (std::holds_alternative<api::Full>(put.error())) {
            // The server can report itself full even when the local counts left room; this ends
            // the uploads in the same way.
            report.full = true;
            break;
        } else if (auto failed = one_save(report.errors, std::move(put.error()))) {
            return base::err(std::move(*failed));
        }
    }

    // 10: marks, settings, hub list and benchmark reports, unless full.
    report.used_bytes = tally.used_bytes;
    if (!report.full) {
        auto marks = api.put_marks(local.marks());
        if (!marks) return base::err(std::move(marks.error()));
        // The server's answer to the write replaces the local marks, as it does for the settings
        // below.
        local.set_marks(*marks);
        auto settings = api.put_settings(local.settings());
        if (!settings) return base::err(std::move(settings.error()));
        local.set_settings(*settings);
        const wire::HubList hub = local.hub();
        // A hub list with a zero `updated_at` is not sent.
        if (hub.updated_at != 0) {
            if (auto sent = api.put_hub(hub); !sent) return base::err(std::move(sent.error()));
        }
        for (const wire::BenchReport& bench : local.bench_pending()) {
            if (auto sent = api.post_bench(bench); !sent) {
                return base::err(std::move(sent.error()));
            }
            // Marked as sent only after the post succeeded, so a failure leaves this report and
            // those after it unmarked.
            local.bench_sent(bench.at);
        }
    }

    // 11: the marks of the local saves, and the offers.
    for (const Held& h : holding.held) {
        select::SaveState state = select::SaveState::LocalOnly;
        // Tested before the choice, so a spare left on the server shows as InCloud though it was
        // not chosen. When two files share content that was not uploaded, only the chosen path is
        // Waiting and its twin is LocalOnly.
        if (rows.kept.contains(h.raw_sha256)) {
            state = select::SaveState::InCloud;
        } else if (chosen_paths.contains(h.save.path)) {
            state = select::SaveState::Waiting;
        }
        report.marks.emplace(h.save.path, state);
    }
    offer_lists(report, *list, id, local_digests);
    return report;
}

// Changes nothing on the server or in the local store; the local saves are packed and digested
// just to leave out offers whose content is already here.
Reply<Report> refresh(api::Api& api, Local& local) {
    auto list = api.list_saves();
    if (!list) return base::err(std::move(list.error()));
    const std::string id = local.device_id();
    const Holding holding = hold(local);
    Report report;
    offer_lists(report, *list, id, digests_of(holding.held));
    report.used_bytes = list->used_bytes;
    return report;
}

// Each merged part is stored as soon as it arrives, so an error in a later request leaves the
// earlier ones in place. The merged result is not sent back here; a later `push` does that.
Reply<Report> pull(api::Api& api, Local& local, std::uint64_t now) {
    auto report = refresh(api, local);
    if (!report) return report;
    auto marks = api.get_marks();
    if (!marks) return base::err(std::move(marks.error()));
    local.set_marks(merge::merge_marks(local.marks(), *marks, now));
    auto settings = api.get_settings();
    if (!settings) return base::err(std::move(settings.error()));
    local.set_settings(merge::merge_settings(local.settings(), *settings));
    auto hub = api.get_hub();
    if (!hub) return base::err(std::move(hub.error()));
    // The hub list is not merged but handed over as an offer, and an empty one is ignored.
    if (!hub->items.empty()) local.set_hub_offer(*hub);
    return report;
}

Reply<std::string> download(api::Api& api, Local& local, std::string_view save_id) {
    const std::string id = local.device_id();
    auto save = api.get_save(save_id);
    if (!save) return base::err(std::move(save.error()));
    const wire::SaveMeta& meta = save->meta;
    // A save of a newer program and one of this device's own are both turned away before anything
    // is unpacked or stored.
    if (newer(meta)) return base::err(api::Refused{std::string(NEWER_SAVE)});
    if (!id.empty() && id == meta.device_id) return base::err(api::Refused{std::string(OWN_SAVE)});
    auto bytes = pack::unpack(save->body);
    if (!bytes) return base::err(api::BadAnswer{std::move(bytes.error())});
    // Without a raw digest there is nothing to compare, so both the content check and the search
    // for an existing copy are skipped.
    if (!meta.raw_sha256.empty()) {
        if (update::sha256_hex(*bytes) != meta.raw_sha256) {
            return base::err(api::BadAnswer{std::string(RAW_DIFFERS)});
        }
        const Holding holding = hold(local);
        for (const Held& h : holding.held) {
            // The same content is already here, so its path is returned and no second copy is
            // stored.
            if (h.raw_sha256 == meta.raw_sha256) return h.save.path;
        }
    }

    LocalSave stored;
    stored.game = meta.game;
    stored.map = meta.map;
    stored.name = meta.name;
    stored.device = meta.device;
    stored.saved_at = meta.saved_at;
    stored.pinned = meta.pinned;
    stored.kind = meta.kind;
    // Another device's session save becomes an ordinary manual one, titled with that device and
    // the local time of saving.
    if (meta.kind == wire::SaveKind::Session) {
        stored.name = session_title(meta.device, meta.saved_at, local.offset_secs());
        stored.kind = wire::SaveKind::Manual;
    }
    auto path = local.store(stored, *bytes);
    if (!path) return base::err(api::Refused{std::move(path.error())});
    return std::move(*path);
}

}  // namespace cloud::sync
