/*
 * Guards the stored telemetry record and the send queue, and turns requests into checked JSON
 * items on that queue. A change to the record loads it from disk, edits it and writes it back
 * under the state lock, so the file is the truth and not a copy in memory. Items pass through
 * enqueue_bytes(), which refuses consent items without a yes and raises the wake flag for the
 * sender. The free functions keep the published hub and the game id, and start the daily ping and
 * the crash check. The state lock is released before the queue lock is taken, since the sender
 * nests them the other way round.
 */
#include "telemetry/hub.h"

#include <chrono>

#include "net/cloud_http/http.h"
#include "record/record.h"
#include "rules/recording/header.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "wire/analytics.h"
#include "wire/ids.h"

namespace telemetry {
namespace {

namespace wire = morvek_wire;
using queue::Class;

// The published hub is never destroyed: the detached sender uses it until
// the process ends.
std::mutex PUBLISH_LOCK;
std::atomic<Hub*> PUBLISHED_HUB{nullptr};

std::mutex GAME_ID_LOCK;
std::optional<std::string> GAME_ID;
// Set by the first set_context() that finds a hub, cleared by unpublish().
std::atomic<bool> CRASH_CHECKED{false};

std::mutex LOOKUP_LOCK;
std::function<std::optional<std::string>()> ACTIVE_MOD;

Refused invalid(const wire::WireError& error) {
    return refused::Invalid{wire::error::text(error)};
}

// The message's checks, then its compact JSON.
template <class M>
base::Result<std::string, Refused> checked_json(const M& message) {
    if (auto checked = message.validate(); !checked) return base::err(invalid(checked.error()));
    return record::to_text(message);
}

// A view, not a copy: the text must outlive the call that uses the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

const std::string_view CONSENT_VERSION = cloud::http::VERSION;

// The visitor needs one overload per alternative, so a new kind of refusal does not compile until
// it has a text here.
std::string describe(const Refused& why) {
    struct {
        std::string operator()(const refused::NoConsent&) const { return "NoConsent"; }
        std::string operator()(const refused::Invalid& r) const {
            return "Invalid(\"" + r.text + "\")";
        }
        std::string operator()(const refused::Queue& r) const {
            return "Queue(" + queue::describe(r.error) + ")";
        }
        std::string operator()(const refused::BattleCap&) const { return "BattleCap"; }
    } form;
    return std::visit(form, why);
}

// Unsigned wrap-around is part of the arithmetic. Each step can be undone, so different inputs
// give different results. battle_offset() depends on the exact constants: other ones would move
// the offsets.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // The cast matters where char is signed: byte 0xE9 would otherwise widen to
        // 0xFFFFFFFFFFFFFFE9 and flip the upper bits of the hash too.
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

base::Result<std::unique_ptr<Hub>, std::string> Hub::open(const std::filesystem::path& folder,
                                                          std::uint64_t cap) {
    auto opened = queue::Queue::open(folder / "queue", cap);
    if (!opened) return base::err(opened.error());
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Hub> made(new Hub(folder, std::move(*opened)));
    // Consent items left in the queue folder are dropped before anyone can send them. No lock is
    // needed while the hub is still unshared.
    if (state::load(folder).consent != Consent::Yes) made->queue_.purge_consent();
    return made;
}

// Call with the state lock held, which also guards unsaved_. A successful write clears the
// remembered failure, so the same error is logged again if it returns.
bool Hub::store(const state::State& record) {
    auto saved = state::save(folder_, record);
    if (saved) {
        unsaved_.reset();
        return true;
    }
    // The record is written back on every operation, several a frame: a
    // folder that stays unwritable says so once, not every time.
    if (unsaved_ != saved.error().text) {
        diag::log("telemetry: the state is not saved: " + saved.error().text);
        unsaved_ = saved.error().text;
    }
    return false;
}

// The look and the creation happen under one lock, so two threads asking at once do not each make
// an id.
std::string Hub::install_id() {
    return with_state([](state::State& record) {
        if (!record.install_id) record.install_id = state::new_install_id();
        return *record.install_id;
    });
}

Consent Hub::consent() {
    return with_state([](state::State& record) { return record.consent; });
}

Consent Hub::consent_now() const {
    return state::load(folder_).consent;
}

bool Hub::set_consent(Consent consent, std::string_view version) {
    bool stored = false;
    {
        // This scope ends the state lock before the queue lock is taken. The answer is stored
        // before the purge, so an enqueue that reads consent in between already meets the new
        // answer. The purge runs even when the store failed.
        std::lock_guard lock(state_lock_);
        state::State record = state::load(folder_);
        record.consent = consent;
        record.asked_version = std::string(version);
        stored = store(record);
    }
    if (consent != Consent::Yes) {
        std::lock_guard lock(queue_lock_);
        queue_.purge_consent();
    }
    return stored;
}

bool Hub::question_due() {
    return with_state([](state::State& record) { return record.consent == Consent::Unknown; });
}

base::Result<bool, Refused> Hub::ping_if_due(std::uint64_t day, std::string_view game,
                                             std::string_view lang) {
    const auto id = with_state([&](state::State& record) -> std::optional<std::string> {
        // The day is claimed under the lock before the ping is built, so two callers cannot both
        // queue one; a ping refused further down is not tried again that day. The test is for
        // equality, so a clock set back to another day pings again.
        if (record.last_ping_day == day) return std::nullopt;
        if (!record.install_id) record.install_id = state::new_install_id();
        record.last_ping_day = day;
        return record.install_id;
    });
    if (!id) return false;
    if (auto parsed = wire::ids::InstallId::parse(*id); !parsed)
        return base::err(invalid(parsed.error()));
    wire::analytics::Ping ping;
    ping.install_id = *id;
    ping.morvek = std::string(cloud::http::VERSION);
    ping.platform = rules::recording::header::platform();
    ping.game = std::string(game);
    ping.lang = std::string(lang);
    ping.day = static_cast<std::int64_t>(day);
    auto json = checked_json(ping);
    if (!json) return base::err(json.error());
    auto queued = enqueue_bytes("/v1/ping", Class::Always, bytes_of(*json), std::nullopt,
                                std::nullopt, std::nullopt, 0);
    if (!queued) return base::err(queued.error());
    return true;
}

base::Result<std::uint64_t, Refused> Hub::enqueue_bytes(std::string_view path, Class klass,
                                                        std::span<const std::uint8_t> body,
                                                        std::optional<record::Value> header,
                                                        std::optional<std::string> token,
                                                        std::optional<std::string> after,
                                                        std::uint64_t not_before) {
    // consent() takes and releases the state lock, so it has to run before the queue lock below.
    // Class::Always items skip the question.
    if (klass == Class::Consent && consent() != Consent::Yes) {
        return base::err(Refused{refused::NoConsent{}});
    }
    queue::Meta meta;
    meta.path = std::string(path);
    meta.klass = klass;
    meta.header = std::move(header);
    meta.token = std::move(token);
    meta.after = std::move(after);
    meta.not_before = not_before;
    std::lock_guard lock(queue_lock_);
    auto pushed = queue_.push(std::move(meta), body);
    if (!pushed) return base::err(Refused{refused::Queue{pushed.error()}});
    // Raised only after the push worked, so a woken sender finds the item in place.
    wake_.store(true);
    return *pushed;
}

base::Result<std::uint64_t, Refused> Hub::enqueue_json(std::string_view path, Class klass,
                                                       std::string_view json,
                                                       std::optional<std::string> token) {
    return enqueue_bytes(path, klass, bytes_of(json), std::nullopt, std::move(token), std::nullopt,
                         0);
}

// The message is checked before consent, so a malformed one is refused as Invalid even where
// consent is missing too.
base::Result<std::uint64_t, Refused> Hub::enqueue_token(std::string_view path, Class klass,
                                                        const wire::analytics::EventBatch& message,
                                                        std::optional<std::string> token) {
    auto json = checked_json(message);
    if (!json) return base::err(json.error());
    return enqueue_json(path, klass, *json, std::move(token));
}

base::Result<std::uint64_t, Refused> Hub::enqueue_token(std::string_view path, Class klass,
                                                        const wire::analytics::CrashReport& message,
                                                        std::optional<std::string> token) {
    auto json = checked_json(message);
    if (!json) return base::err(json.error());
    return enqueue_json(path, klass, *json, std::move(token));
}

base::Result<std::uint64_t, Refused> Hub::enqueue_token(std::string_view path, Class klass,
                                                        const wire::analytics::PerfReport& message,
                                                        std::optional<std::string> token) {
    auto json = checked_json(message);
    if (!json) return base::err(json.error());
    return enqueue_json(path, klass, *json, std::move(token));
}

// A known token gets the new id. The wake flag follows the write, so a sender it rouses can
// already read the id.
void Hub::remember_crash_id(const std::string& token, const std::string& id) {
    with_state([&](state::State& record) { record.crash_ids[token] = id; });
    wake_.store(true);
}

std::map<std::string, std::string> Hub::crash_ids() {
    return with_state([](state::State& record) { return record.crash_ids; });
}

base::Result<void, Refused> Hub::link_out(std::string_view link, std::string_view place,
                                          std::uint64_t day) {
    // insert() reports whether the link was new: the first call for a link gives true, later ones
    // false. It counts as seen even if the report is then refused.
    const bool first = with_state(
        [&](state::State& record) { return record.links_out.insert(std::string(link)).second; });
    wire::analytics::LinkOut message;
    message.link = std::string(link);
    message.from = std::string(place);
    message.first = first;
    message.day = static_cast<std::int64_t>(day);
    auto json = checked_json(message);
    if (!json) return base::err(json.error());
    auto queued = enqueue_bytes("/v1/out", Class::Always, bytes_of(*json), std::nullopt,
                                std::nullopt, std::nullopt, 0);
    if (!queued) return base::err(queued.error());
    return {};
}

// Consent items queued under the old id are dropped before the id changes. Clearing the ping day
// lets the new id ping on the same day. The crash ids stay, unlike in delete_my_data().
std::string Hub::new_install_id() {
    {
        std::lock_guard lock(queue_lock_);
        queue_.purge_consent();
    }
    with_state([](state::State& record) {
        record.install_id = state::new_install_id();
        record.last_ping_day.reset();
    });
    return install_id();
}

// The order carries the meaning. The old id is read first, the queue is emptied before the request
// goes in so that the purge cannot take the request with it, and the id is replaced only once the
// request is queued. If queuing fails, the old id stays and the call can be repeated for it.
base::Result<std::string, Refused> Hub::delete_my_data() {
    const std::string old_id = install_id();
    {
        std::lock_guard lock(queue_lock_);
        queue_.purge_all();
    }
    if (auto parsed = wire::ids::InstallId::parse(old_id); !parsed) {
        return base::err(invalid(parsed.error()));
    }
    wire::analytics::InstallDelete message;
    message.install_id = old_id;
    auto json = checked_json(message);
    if (!json) return base::err(json.error());
    auto queued = enqueue_bytes("/v1/install/delete", Class::Always, bytes_of(*json), std::nullopt,
                                std::nullopt, std::nullopt, 0);
    if (!queued) return base::err(queued.error());
    with_state([](state::State& record) {
        record.install_id = state::new_install_id();
        record.last_ping_day.reset();
        record.crash_ids.clear();
    });
    return old_id;
}

// The remainder by 901 gives 0 to 900 seconds, up to 15 minutes: a mixed value of 10000 gives 89.
// The result is stored with its slot, so later calls for that slot return it whatever the seed,
// and another slot replaces it. A steady offset keeps the moments of one slot equal, as
// count_queued() matches them exactly.
std::int64_t Hub::battle_offset(std::int64_t slot, std::uint64_t seed) {
    return with_state([&](state::State& record) {
        if (record.battle_offset && record.battle_offset->slot == slot)
            return record.battle_offset->secs;
        const auto secs =
            static_cast<std::int64_t>(mix(mix(static_cast<std::uint64_t>(slot)) ^ seed) % 901);
        record.battle_offset = state::SlotOffset{slot, secs};
        return secs;
    });
}

std::size_t Hub::count_queued(std::string_view path, std::uint64_t not_before) {
    std::lock_guard lock(queue_lock_);
    std::size_t n = 0;
    for (const auto& item : queue_.items()) {
        if (item.meta.path == path && item.meta.not_before == not_before) ++n;
    }
    return n;
}

Hub* hub() {
    // Pairs with the release in publish(), so a caller that sees the pointer also sees the
    // finished hub.
    return PUBLISHED_HUB.load(std::memory_order_acquire);
}

bool publish(std::unique_ptr<Hub> made) {
    std::lock_guard lock(PUBLISH_LOCK);
    // A refused hub is destroyed on return, as `made` still owns it.
    if (PUBLISHED_HUB.load()) return false;
    PUBLISHED_HUB.store(made.release(), std::memory_order_release);
    return true;
}

// Ownership goes back to the caller, null if nothing was published. Pointers taken earlier from
// hub() are good only while that owner lives.
std::unique_ptr<Hub> unpublish() {
    std::lock_guard lock(PUBLISH_LOCK);
    CRASH_CHECKED.store(false);
    return std::unique_ptr<Hub>(PUBLISHED_HUB.exchange(nullptr, std::memory_order_acq_rel));
}

void set_active_mod_lookup(std::function<std::optional<std::string>()> lookup) {
    std::lock_guard lock(LOOKUP_LOCK);
    ACTIVE_MOD = std::move(lookup);
}

void install_loaded(bool loaded) {
    std::string game = "ka";
    if (loaded) {
        std::function<std::optional<std::string>()> lookup;
        {
            std::lock_guard lock(LOOKUP_LOCK);
            // Copied out so that the lookup runs without the lock; one that called
            // set_active_mod_lookup() would otherwise block on itself.
            lookup = ACTIVE_MOD;
        }
        if (lookup) {
            if (auto mod = lookup()) game = std::move(*mod);
        }
    }
    set_context(std::move(game), std::string(i18n::lang().code()));
}

void set_context(std::string game, std::string lang) {
    {
        std::lock_guard lock(GAME_ID_LOCK);
        // Stored before the hub is looked for, so game_id() answers correctly without one.
        GAME_ID = game;
    }
    Hub* published = hub();
    if (!published) return;
    // Days change at midnight UTC: 1700000000 seconds fall on day 19675.
    const std::uint64_t day = now_secs() / 86400;
    if (auto pinged = published->ping_if_due(day, game, lang); !pinged) {
        diag::log("telemetry: no ping: " + describe(pinged.error()));
    }
    // exchange() lets one caller through. It comes after the hub test, so a call without a hub
    // does not use up the check.
    if (!CRASH_CHECKED.exchange(true)) crash_check(*published, game);
}

std::string game_id() {
    std::lock_guard lock(GAME_ID_LOCK);
    return GAME_ID.value_or("ka");
}

std::uint64_t now_secs() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // A negative count cast to unsigned would become a date in the far future.
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

}  // namespace telemetry
