/*
 * Replays a recorded game from its segments, each a starting snapshot, a list of entries and some
 * keyframes. A pump applies entries one after another until its budget runs out, a seek target is
 * reached, a battle is handed out for viewing or the record ends. The position names the next
 * entry to apply, and a keyframe at index n holds the game as it stands before entry n. Playback
 * tables, language and read-only guard are thread-wide, so they are put in place around each step
 * and taken away after it. A battle handed out must come back through return_battle before pumping
 * goes on.
 */
#include "rules/recording/watch.h"

#include "rules/content/content.h"
#include "rules/game/settings.h"
#include "rules/recording/snapshot.h"
#include "runtime/i18n.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <set>

namespace rules::recording::watch {

namespace {

using actions::PlayerAction;

const PlayerAction* action_of(const stream::Entry& e) {
    const auto* a = std::get_if<stream::Action>(&e.item);
    return a ? &a->action : nullptr;
}

bool is_start(const stream::Entry& e) {
    const auto* a = action_of(e);
    return a && std::holds_alternative<actions::StartBattle>(*a);
}

// A start also closes the battle before it, so a battle recorded without a resolve or retreat ends
// where the next one begins.
bool closes_battle(const stream::Entry& e) {
    const auto* a = action_of(e);
    return a && (std::holds_alternative<actions::StartBattle>(*a) ||
                 std::holds_alternative<actions::ResolveBattle>(*a) ||
                 std::holds_alternative<actions::RetreatBattle>(*a));
}

const actions::BattleAct* act_of(const stream::Entry& e) {
    const auto* a = action_of(e);
    if (!a) return nullptr;
    const auto* b = std::get_if<actions::Battle>(a);
    return b ? &b->act : nullptr;
}

// The next battle act after `i`, up to the next start, resolve or retreat.
std::optional<actions::BattleAct> next_act_after(const std::vector<stream::Entry>& entries,
                                                 std::size_t i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
        if (closes_battle(entries[j])) return std::nullopt;
        if (const auto* act = act_of(entries[j])) return *act;
    }
    return std::nullopt;
}

// Looks only at entries before i, nearest first: for i = 5 it reads entries 4 down to 0. An i past
// the end is clamped to the size. Track 1 is the answer when no music entry precedes.
std::uint64_t last_track_before(const std::vector<stream::Entry>& entries, std::size_t i) {
    for (std::size_t j = std::min(i, entries.size()); j > 0; --j) {
        if (const auto* m = std::get_if<stream::Music>(&entries[j - 1].item)) return m->track;
    }
    return 1;
}

// Backslash and quote get a backslash in front, and a newline becomes the two characters \n, so
// the result stays on one line. Other control characters pass through unchanged.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Language codes of the saved override: 0 English, 1 Russian, 2 none set.
std::uint8_t code_of(const std::optional<i18n::Lang>& lang) {
    if (!lang) return 2;
    return *lang == i18n::Lang::Ru ? 1 : 0;
}
std::optional<i18n::Lang> lang_of(std::uint8_t code) {
    if (code == 0) return i18n::Lang::En;
    if (code == 1) return i18n::Lang::Ru;
    return std::nullopt;
}

// Keeps the thread's battle patch across restores made only for checking.
class PatchKeeper {
  public:
    // Each successful restore overwrites this thread's battle patch. Without the keeper, a restore
    // made for comparison would leave the running game working with the patch of another snapshot.
    PatchKeeper() : saved_(battle::patch_globals()) {}
    ~PatchKeeper() { battle::set_patch_globals(saved_); }
    PatchKeeper(const PatchKeeper&) = delete;
    PatchKeeper& operator=(const PatchKeeper&) = delete;

  private:
    battle::PatchGlobals saved_;
};

}  // namespace

std::string shown(const Place& place) {
    return fmt::format("Place {{ seg: {}, index: {} }}", place.seg, place.index);
}

std::string shown(const Drift& d) {
    return fmt::format("Drift {{ day: {}, version: {}, at: {}, reason: {} }}", d.day,
                       debug_quoted(d.version), shown(d.at), debug_quoted(d.reason));
}

// Pairs each start with the index of the entry that closes it, or with the entry count when
// nothing does. A start at 3 resolved at 7 gives (3, 7).
std::vector<Span> battle_spans(const std::vector<stream::Entry>& entries) {
    std::vector<Span> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!is_start(entries[i])) continue;
        std::size_t end = entries.size();
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (closes_battle(entries[j])) {
                end = j;
                break;
            }
        }
        out.emplace_back(i, end);
    }
    return out;
}

// The start is excluded and the end included, because a checkpoint at n lies before entry n. For
// the span (3, 7), index 3 is still before the battle, 4 to 7 fall within it, and 8 is the first
// place after the resolve.
bool inside_battle(const std::vector<Span>& spans, std::size_t at) {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& s) { return s.first < at && at <= s.second; });
}

// Integer division by the 1440 minutes of a day, counting from 0: minute 1439 is day 0, minute
// 1440 is day 1 and minute 3000 is day 2.
std::uint64_t day_of(const game::Game& game) {
    return clock::whole_minutes(game.clock.minutes) / 1440;
}

base::Result<ReplayPlayer, std::string> ReplayPlayer::open(
    const std::filesystem::path& path, Content content,
    std::optional<std::filesystem::path> install, MapBytes map_bytes) {
    auto file = file::read(path);
    if (!file) return base::err(std::move(file.error()));
    return ReplayPlayer(std::move(*file), std::move(content), std::move(install),
                        std::move(map_bytes));
}

ReplayPlayer::ReplayPlayer(file::ReplayFile file, Content c,
                           std::optional<std::filesystem::path> inst, MapBytes map)
    : install(std::move(inst)),
      content(std::move(c)),
      map_bytes(std::move(map)),
      head(std::move(file.head)),
      segments(std::move(file.segments)) {
    spans.reserve(segments.size());
    for (const auto& seg : segments) spans.push_back(battle_spans(seg.entries));
    tables_.resize(segments.size());
    // Must stay last: the pass restores every checkpoint through this object and so needs install,
    // content, map_bytes and segments already set. It also makes opening a long recording cost one
    // restore per checkpoint.
    marks = marks_pass(*this);
}

ReplayPlayer::ReplayPlayer(ReplayPlayer&&) noexcept = default;
ReplayPlayer& ReplayPlayer::operator=(ReplayPlayer&&) noexcept = default;
ReplayPlayer::~ReplayPlayer() {
    if (read_only || saved_language != NO_LANGUAGE) disarm();
}

// Built from the segment's entries on first use and kept, so repeated arming does not scan the
// entries again. The reference points into tables_, which is sized once in the constructor.
const hook::Playback& ReplayPlayer::tables(std::size_t seg) {
    auto& slot = tables_[seg];
    if (!slot) slot = hook::Playback::from_entries(segments[seg].entries);
    return *slot;
}

void ReplayPlayer::install_tables(std::size_t seg) {
    hook::HOOK.slot().playback = tables(seg);
}

// Reads 0 while no game is loaded, as between two segments, so a drift reported there carries day
// 0.
std::uint64_t ReplayPlayer::running_day() const {
    return player ? day_of(player->game) : 0;
}

Drift ReplayPlayer::drift_at(Place at, std::string reason) const {
    return Drift{running_day(), head.morvek, at, std::move(reason)};
}

Drift ReplayPlayer::fail(std::size_t seg, std::string reason) const {
    return drift_at(Place{seg, 0}, std::move(reason));
}

// Calling it twice is harmless: the language is saved only while none is held, so a second call
// cannot mistake the replay's own override for the user's, and the guard is created once. A
// language code that is not recognised leaves the override alone.
void ReplayPlayer::arm() {
    if (player && pos.seg < segments.size()) install_tables(pos.seg);
    if (const auto lang = i18n::Lang::from_code(head.language);
        lang && saved_language == NO_LANGUAGE) {
        auto& slot = i18n::OVERRIDE.slot();
        saved_language = code_of(slot);
        slot = *lang;
    }
    if (!read_only) read_only = std::make_unique<hook::ReadOnly>();
}

void ReplayPlayer::disarm() {
    hook::HOOK.try_with([](hook::Hook& h) { h.playback.reset(); });
    read_only.reset();
    // Code 2 stands for a user who had no override and puts back an empty one, while NO_LANGUAGE
    // means that nothing was saved and nothing may be touched.
    if (saved_language != NO_LANGUAGE) {
        i18n::OVERRIDE.slot() = lang_of(saved_language);
        saved_language = NO_LANGUAGE;
    }
}

base::Result<game::Game, std::string> ReplayPlayer::restore(const file::Bytes& bytes) const {
    // Held for this call alone, so restoring is covered even when the player is not armed, as
    // during the marks pass.
    const hook::ReadOnly quiet;
    std::optional<snapshot::Install> from;
    if (install) from = snapshot::Install{*install, content};
    return snapshot::Snapshot::restore(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), content, from,
        map_bytes);
}

// The restore comes first, so a failure leaves the old game, position and drift as they were.
// Success forgets a stored drift and the entries kept from a watched battle. The tables it
// installs stay on the thread, so callers outside pump must disarm afterwards.
std::optional<Drift> ReplayPlayer::start_at(std::size_t seg, std::size_t index,
                                            const file::Bytes& bytes) {
    auto game = restore(bytes);
    if (!game) return drift_at(Place{seg, index}, std::move(game.error()));
    install_tables(seg);
    player.reset();
    player.emplace(std::move(*game), last_track_before(segments[seg].entries, index));
    pos = Place{seg, index};
    last_applied = pos;
    drift.reset();
    pending.clear();
    return std::nullopt;
}

// With healing off, the drift is stored and every later step returns it until a new start clears
// it. With healing on, it becomes a note and replay resumes at the next usable keyframe, else at
// the next segment, else it ends.
base::Result<Status, Drift> ReplayPlayer::heal_from(std::size_t seg, std::size_t index,
                                                    std::string reason) {
    Drift d = drift_at(Place{seg, index}, std::move(reason));
    if (!heal) {
        drift = d;
        return base::err(std::move(d));
    }
    notes.push_back(std::move(d));
    if (seg < segments.size()) {
        for (const auto& kf : segments[seg].keyframes) {
            // Only a keyframe past the failed entry helps. If entry 10 failed, a keyframe at 10
            // would run into it again, and 11 is the first that skips it. Keyframes inside a
            // battle are passed over, since replay would resume among acts whose start was never
            // applied.
            if (kf.at <= index || inside_battle(spans[seg], kf.at)) continue;
            if (auto failed = start_at(seg, kf.at, kf.snapshot)) {
                drift = *failed;
                return base::err(std::move(*failed));
            }
            return Status::Applied;
        }
    }
    if (seg + 1 < segments.size()) {
        player.reset();
        pos = Place{seg + 1, 0};
        return Status::Applied;
    }
    pos.seg = segments.size();
    return Status::Ended;
}

// A failed entry: a state hash whose keyframe reproduces the running game
// still counts as matched; anything else drifts.
base::Result<Status, Drift> ReplayPlayer::mismatch(std::string reason) {
    const auto& seg = segments[pos.seg];
    const auto* sh = std::get_if<stream::StateHash>(&seg.entries[pos.index].item);
    if (sh && player) {
        for (const auto& kf : seg.keyframes) {
            // The keyframe taken straight after a hash entry at index n sits at n + 1, and only
            // that one describes the same moment.
            if (kf.at != pos.index + 1) continue;
            base::Result<game::Game, std::string> back = [&] {
                const PatchKeeper keep;
                return restore(kf.snapshot);
            }();
            // Both comparisons are needed: the first shows that the keyframe is the state the
            // recording hashed, the second that the running game equals it in the state form,
            // which leaves out the music wait and idle offsets. The running game is kept and the
            // entry is stepped over.
            if (back && player && snapshot::recorded_state_hash(*back) == sh->hash &&
                snapshot::state_hash(*back) == snapshot::state_hash(player->game)) {
                pos.index += 1;
                last_applied = pos;
                return Status::Applied;
            }
            break;
        }
    }
    return heal_from(pos.seg, pos.index, std::move(reason));
}

// Applies at most one entry. The loop before it only finds that entry: it restores a segment's
// start when no game is loaded and moves on past finished segments, including empty ones.
base::Result<Status, Drift> ReplayPlayer::step(float& budget, bool watch) {
    if (drift) return base::err(*drift);
    for (;;) {
        if (pos.seg >= segments.size()) return Status::Ended;
        const auto& seg = segments[pos.seg];
        if (!player) {
            if (auto failed = start_at(pos.seg, 0, seg.snapshot)) return base::err(*failed);
            const auto now = snapshot::state_hash(player->game);
            // Either hash form is accepted. A mismatch in both is fatal only with healing off;
            // otherwise it is noted and replay continues from the restored start.
            if (now != seg.hash && snapshot::recorded_state_hash(player->game) != seg.hash) {
                std::string reason = i18n::fill(
                    i18n::tr("the segment's start restores to {hash}, recorded {rechash}"),
                    {{"hash", play::hex16(now)}, {"rechash", play::hex16(seg.hash)}});
                if (!heal) return base::err(fail(pos.seg, std::move(reason)));
                notes.push_back(drift_at(Place{pos.seg, 0}, std::move(reason)));
            }
        }
        if (pos.index >= seg.entries.size()) {
            if (pos.seg + 1 >= segments.size()) {
                // A segment number equal to the count marks the end. The last game stays loaded,
                // so its final state can still be shown.
                pos.seg = segments.size();
                return Status::Ended;
            }
            player.reset();
            pos = Place{pos.seg + 1, 0};
            hook::HOOK.slot().playback.reset();
            continue;
        }
        break;
    }
    const auto& entries = segments[pos.seg].entries;
    const stream::Entry& entry = entries[pos.index];
    std::optional<actions::BattleAct> next;
    // Starts and acts are applied with knowledge of the act that follows in the same battle. For
    // other entries this stays empty, which also clears the value left by the entry before.
    if (is_start(entry) || act_of(entry)) next = next_act_after(entries, pos.index);

    if (watch && is_start(entry)) {
        auto started = player->start_battle_for_view(entry, budget);
        if (!started) return heal_from(pos.seg, pos.index, std::move(started.error()));
        // The position has not moved, so the next pump tries the same start again with a new
        // budget.
        if (!*started) return Status::Waiting;
        battle = std::move(**started);
        pos.index += 1;
        last_applied = pos;
        return Status::BattleReady;
    }
    player->next_act = next;
    auto applied = player->apply_budget(entry, budget);
    if (!applied) return mismatch(std::move(applied.error()));
    if (*applied == play::Progress::NotYet) return Status::Waiting;
    pos.index += 1;
    last_applied = pos;
    return Status::Applied;
}

base::Result<Pumped, Drift> ReplayPlayer::pump(float budget, bool watch) {
    for (;;) {
        // The target is tested before each entry, so a seek stops at the first place that meets
        // it. A day target cannot be met between segments, when no game is loaded, and waits for
        // the next start to be restored.
        if (seek) {
            bool reached = false;
            if (const auto* p = std::get_if<SeekPlace>(&*seek)) {
                reached = pos >= p->place;
            } else if (const auto* d = std::get_if<SeekDay>(&*seek)) {
                reached = player && day_of(player->game) >= d->day;
            }
            if (reached) {
                seek.reset();
                return Pumped::Idle;
            }
        }
        if (budget <= 0) return Pumped::Idle;
        arm();
        // Battles met while seeking are applied like other entries and not handed out, even when
        // the caller is watching. The budget is passed by reference, so the check above sees what
        // each step has left.
        auto r = step(budget, !seek && watch);
        disarm();
        if (!r) return base::err(std::move(r.error()));
        switch (*r) {
            case Status::Applied:
                continue;
            case Status::Waiting:
                return Pumped::Idle;
            case Status::BattleReady:
                return Pumped::BattleReady;
            case Status::Ended:
                // A target that lies beyond the recording is dropped here, so it does not linger
                // after the end.
                seek.reset();
                return Pumped::Ended;
        }
    }
}

std::optional<StartPoint> ReplayPlayer::checkpoint_before(std::size_t s, std::size_t i) const {
    if (segments.empty()) return std::nullopt;
    // A segment past the end is clamped to the last one, and then k differs from s and the index
    // limit no longer applies. With 3 segments and s = 5, k is 2 and its last keyframe outside a
    // battle wins.
    const std::size_t k = std::min(s, segments.size() - 1);
    const auto& seg = segments[k];
    StartPoint out{k, 0, seg.snapshot};
    for (const auto& kf : seg.keyframes) {
        if (inside_battle(spans[k], kf.at) || (k == s && kf.at > i)) continue;
        out = StartPoint{k, kf.at, kf.snapshot};
    }
    return out;
}

// The last match in recorded order wins. With checkpoints on days 1, 3 and 5, asking for day 4
// gives the one on day 3, and asking for day 0 gives nothing.
std::optional<StartPoint> ReplayPlayer::checkpoint_before_day(std::uint64_t day) const {
    std::optional<StartPoint> out;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const auto& seg = segments[k];
        if (seg.day <= day) out = StartPoint{k, 0, seg.snapshot};
        for (const auto& kf : seg.keyframes) {
            if (kf.day <= day && !inside_battle(spans[k], kf.at)) {
                out = StartPoint{k, kf.at, kf.snapshot};
            }
        }
    }
    return out;
}

std::optional<Drift> ReplayPlayer::begin_seek_day(std::uint64_t day) {
    const auto point = checkpoint_before_day(day);
    if (!point) return drift_at(Place{0, 0}, std::string(i18n::tr("no checkpoint")));
    auto failed = start_at(point->seg, point->index, point->snapshot);
    disarm();
    if (failed) return failed;
    seek.reset();
    // A checkpoint already on the wanted day needs no further replay. Otherwise only the target is
    // set here, and later pumps do the work.
    if (player && day_of(player->game) < day) seek = SeekDay{day};
    return std::nullopt;
}

std::optional<Drift> ReplayPlayer::begin_seek_place(std::size_t seg, std::size_t index) {
    const auto point = checkpoint_before(seg, index);
    if (!point)
        return drift_at(Place{seg, index}, std::string(i18n::tr("no checkpoint before the place")));
    auto failed = start_at(point->seg, point->index, point->snapshot);
    disarm();
    if (failed) return failed;
    seek.reset();
    if (pos < Place{seg, index}) seek = SeekPlace{Place{seg, index}};
    return std::nullopt;
}

// Expects the position just after a start that was handed out. It collects the acts for the viewer
// and leaves the position on the entry that closes the battle, where return_battle looks for it.
// Decisions, battle marks and state hashes are dropped; the remaining entries wait in pending
// until the battle is given back.
std::vector<actions::BattleAct> ReplayPlayer::take_battle_actions() {
    pending.clear();
    std::vector<actions::BattleAct> out;
    if (pos.seg >= segments.size()) {
        pos.index = 0;
        return out;
    }
    const auto& entries = segments[pos.seg].entries;
    std::size_t i = pos.index;
    for (; i < entries.size() && !closes_battle(entries[i]); ++i) {
        const auto& e = entries[i];
        if (std::holds_alternative<stream::Decision>(e.item) ||
            std::holds_alternative<stream::BattleMark>(e.item) ||
            std::holds_alternative<stream::StateHash>(e.item)) {
            continue;
        }
        if (const auto* act = act_of(e)) {
            out.push_back(*act);
        } else {
            pending.push_back(e);
        }
    }
    pos.index = i;
    return out;
}

// The fought battle is accepted only if the position is on a resolve or retreat. Entries kept from
// inside the battle are applied first, then the battle is given back, and only then does the
// position pass the closing entry. Any failure goes through healing, so an empty result can also
// mean that replay has moved to a later place.
std::optional<Drift> ReplayPlayer::return_battle(const battle::Battle& fought,
                                                 const std::vector<actions::BattleAct>& acts) {
    // Healing may restore a keyframe, which installs its tables: they go
    // again, as after every pump.
    const auto healed = [&](std::string reason) -> std::optional<Drift> {
        auto r = heal_from(pos.seg, pos.index, std::move(reason));
        disarm();
        if (!r) return std::move(r.error());
        return std::nullopt;
    };
    const stream::Entry* entry = nullptr;
    if (pos.seg < segments.size() && pos.index < segments[pos.seg].entries.size()) {
        entry = &segments[pos.seg].entries[pos.index];
    }
    const PlayerAction* action = entry ? action_of(*entry) : nullptr;
    if (!action || !(std::holds_alternative<actions::ResolveBattle>(*action) ||
                     std::holds_alternative<actions::RetreatBattle>(*action))) {
        return healed(std::string(i18n::tr("the battle's resolve is not at its place")));
    }
    const bool retreat = std::holds_alternative<actions::RetreatBattle>(*action);
    std::vector<stream::Entry> inside = std::move(pending);
    pending.clear();
    if (!acts.empty() && fought.outcome() != battle::Outcome::Ongoing) {
        return healed(std::string(i18n::tr("the battle ended before its recorded actions")));
    }
    arm();
    std::optional<std::string> reason;
    if (!player) {
        reason = std::string(i18n::tr("no game to give the battle back to"));
    } else {
        // The kept entries belong to a battle already watched to its close, so no frame budget
        // limits them.
        float unlimited = std::numeric_limits<float>::infinity();
        for (const auto& e : inside) {
            auto r = player->apply_budget(e, unlimited);
            if (!r) {
                reason = std::move(r.error());
                break;
            }
        }
        if (!reason) {
            if (auto r = player->give_back(fought, acts, retreat); !r)
                reason = std::move(r.error());
        }
    }
    disarm();
    if (reason) return healed(std::move(*reason));
    pos.index += 1;
    last_applied = pos;
    return std::nullopt;
}

std::uint64_t ReplayPlayer::first_day() const {
    return segments.empty() ? 0 : segments.front().day;
}

std::uint64_t ReplayPlayer::last_day() const {
    if (marks.empty()) return first_day();
    std::uint64_t out = 0;
    // Marks are sorted by place, not by day, so the largest day is searched for and not taken from
    // the last mark.
    for (const auto& m : marks) out = std::max(out, m.day);
    return out;
}

// Restores every checkpoint in order and compares each with the last one that could be restored.
// Changes are therefore dated to the checkpoint where they first show, not to the entry that
// caused them.
std::vector<Mark> marks_pass(const ReplayPlayer& viewer) {
    const PatchKeeper keep;
    std::vector<Mark> out;
    std::optional<std::set<std::uint16_t>> held;  // at the last restored point
    bool fell = false;
    bool won = false;
    const auto held_ids = [](const game::Game& g) {
        std::set<std::uint16_t> ids;
        for (const auto& l : g.world.locations) {
            if (std::holds_alternative<world::PlayerOwner>(l.owner)) ids.insert(l.id);
        }
        return ids;
    };
    const auto name_of = [&](const units::Unit& u) -> std::string {
        const auto* def = viewer.content ? viewer.content->try_unit(u.def) : nullptr;
        return def ? def->name : std::string("?");
    };
    for (std::size_t k = 0; k < viewer.segments.size(); ++k) {
        const auto& seg = viewer.segments[k];
        const auto point = [&](std::size_t index, std::uint64_t day, const file::Bytes& snap) {
            const Place at{k, index};
            out.push_back(Mark{Checkpoint{}, day, at});
            auto g = viewer.restore(snap);
            // A checkpoint that fails to restore still has its mark, but held keeps the older set,
            // so the next good one is compared across the gap.
            if (!g) return;
            // The first restored point has nothing to compare with and only fills held. Later, a
            // location the player owns now but not at the previous point is marked as taken, so
            // one lost and won back can be marked twice.
            if (held) {
                for (const auto& l : g->world.locations) {
                    if (std::holds_alternative<world::PlayerOwner>(l.owner) &&
                        !held->contains(l.id)) {
                        out.push_back(Mark{Taken{l.name}, day, at});
                    }
                }
                // Marked once per recording, at the first compared checkpoint where no squad unit
                // has hp above 0; an empty squad counts as well.
                if (!fell && std::none_of(g->squad.begin(), g->squad.end(),
                                          [](const units::Unit& u) { return u.hp > 0; })) {
                    fell = true;
                    out.push_back(Mark{HeroFell{}, day, at});
                }
                if (!won && game::won(*g)) {
                    won = true;
                    out.push_back(Mark{Victory{}, day, at});
                }
            }
            held = held_ids(*g);
        };
        point(0, seg.day, seg.snapshot);
        for (const auto& kf : seg.keyframes) point(kf.at, kf.day, kf.snapshot);

        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < seg.entries.size(); ++i) {
            if (is_start(seg.entries[i])) starts.push_back(i);
        }
        for (std::size_t b = 0; b < seg.battles.size(); ++b) {
            const auto& [index, start] = seg.battles[b];
            BattleMark mark;
            for (const auto& [slot, unit] : start.player) mark.player.push_back(name_of(unit));
            for (const auto& unit : start.enemy) mark.enemy.push_back(name_of(unit));
            mark.attacker = start.attacker;
            // The b-th battle record is paired with the b-th start entry of the segment. When
            // there are fewer starts than records, the record's own index gives the place.
            out.push_back(
                Mark{std::move(mark), start.day, Place{k, b < starts.size() ? starts[b] : index}});
        }
    }
    // Stability matters for marks at one place: a checkpoint stays ahead of the changes found at
    // it, and both stay ahead of a battle starting there.
    std::stable_sort(out.begin(), out.end(),
                     [](const Mark& a, const Mark& b) { return a.at < b.at; });
    return out;
}

}  // namespace rules::recording::watch
