/*
 * Holds the lab switches in process-wide atomics, so any thread can read one without a lock.
 * `from_env` turns environment variables into a `Flags` value and changes nothing global; `set`
 * spreads such a value over the atomics and `current` gathers it back. The fields are stored and
 * loaded one by one, so a reader running beside `set` can see a mix of old and new switches.
 */
#include "lab.h"

#include <atomic>
#include <cstdlib>

#include "base/text_case.h"
#include "diag/text.h"

namespace lab {
namespace {

std::atomic<bool> REPLAY_FLOOR{false};
std::atomic<bool> GPU_FINISH{false};
std::atomic<bool> CLEAR_TARGETS{false};
std::atomic<bool> STATIC_DRAW{false};
std::atomic<std::int32_t> SWAP{1};
std::atomic<bool> SWAP_CHANGED{false};

constexpr auto RELAXED = std::memory_order_relaxed;

std::optional<std::string_view> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string_view(v);
}

}  // namespace

bool on_from(std::optional<std::string_view> value) {
    if (!value || !diag::text::valid_utf8(*value)) return false;
    const std::string v = base::ascii::lower(diag::text::trim(*value));
    // " Off " becomes "off" and counts as off, while a word not listed here, such as "no", counts
    // as on.
    return !(v.empty() || v == "0" || v == "false" || v == "off");
}

std::optional<std::int32_t> swap_from(std::optional<std::string_view> value) {
    if (!value || !diag::text::valid_utf8(*value)) return std::nullopt;
    std::string_view v = diag::text::trim(*value);
    if (v == "0") return 0;
    if (v == "1") return 1;
    return std::nullopt;
}

Flags Flags::from_env() {
    Flags f;
    f.replay_floor = on_from(env("MORVEK_REPLAY_FLOOR"));
    f.gpu_finish = on_from(env("MORVEK_GPU_FINISH"));
    f.clear_targets = on_from(env("MORVEK_CLEAR_TARGETS"));
    f.swap_interval = swap_from(env("MORVEK_SWAP_INTERVAL"));
    f.static_draw = on_from(env("MORVEK_STATIC_DRAW"));
    return f;
}

std::string Flags::describe() const {
    std::string out;
    auto add = [&out](std::string_view name) {
        if (!out.empty()) out += ',';
        out += name;
    };
    if (replay_floor) add("replay-floor");
    if (gpu_finish) add("gpu-finish");
    if (swap_interval) add("swap-interval" + std::to_string(*swap_interval));
    if (clear_targets) add("clear-targets");
    if (static_draw) add("static-draw");
    return out;
}

void set(const Flags& flags) {
    REPLAY_FLOOR.store(flags.replay_floor, RELAXED);
    GPU_FINISH.store(flags.gpu_finish, RELAXED);
    CLEAR_TARGETS.store(flags.clear_targets, RELAXED);
    STATIC_DRAW.store(flags.static_draw, RELAXED);
    std::int32_t wanted = flags.swap_interval.value_or(1);
    // The interval is exchanged before the flag goes up; the release here pairs with the acquire
    // in `take_swap`, so whoever takes the flag reads this interval or a later one. Installing 1
    // over the initial 1 raises nothing.
    if (SWAP.exchange(wanted) != wanted) SWAP_CHANGED.store(true, std::memory_order_release);
}

Flags current() {
    Flags f;
    f.replay_floor = REPLAY_FLOOR.load(RELAXED);
    f.gpu_finish = GPU_FINISH.load(RELAXED);
    f.clear_targets = CLEAR_TARGETS.load(RELAXED);
    f.static_draw = STATIC_DRAW.load(RELAXED);
    std::int32_t swap = SWAP.load();
    // An explicit 1 reads back as none, so the result can compare unequal to the `Flags` that was
    // set.
    if (swap != 1) f.swap_interval = swap;
    return f;
}

std::optional<std::int32_t> take_swap() {
    // The flag is cleared before the interval is read: a `set` landing in between raises it again,
    // so its value may be handed out twice but is not lost.
    if (!SWAP_CHANGED.exchange(false, std::memory_order_acquire)) return std::nullopt;
    return SWAP.load();
}

bool replay_floor() {
    return REPLAY_FLOOR.load(RELAXED);
}
bool gpu_finish() {
    return GPU_FINISH.load(RELAXED);
}
bool clear_targets() {
    return CLEAR_TARGETS.load(RELAXED);
}
bool static_draw() {
    return STATIC_DRAW.load(RELAXED);
}

}  // namespace lab
