/*
 * Converts story state to and from records and supplies the story's random draws. Variable values
 * are tagged by hand, while dialogs and the trigger state go through key tables. Each draw
 * function advances the caller's state through story_draw exactly once, so the order and number of
 * calls decide every later result.
 */
#include "rules/records/trigger_state.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "record/record.h"

namespace pack::triggers {

namespace {
constexpr std::array<std::string_view, 2> VAR_NAMES = {"Int", "Bool"};
}

void to_json(record::Writer& out, const VarValue& v) {
    out.begin_object();
    if (const auto* i = std::get_if<std::int64_t>(&v.value)) {
        out.key("Int");
        out.write_i64(*i);
    } else {
        out.key("Bool");
        out.write_bool(std::get<bool>(v.value));
    }
    out.end_object();
}

// The value is stored before the check for a second key, so {"Int": 5, "Bool": true} sets v to 5
// and then fails. Callers must not use v after a false return.
bool from_json(record::Reader& in, VarValue& v) {
    // A bare string names a variant without its value: for a known name that
    // is a wrong type, for any other an unknown variant.
    if (in.peek() == record::Reader::Kind::String) {
        std::string name;
        if (!in.read_string(name)) return false;
        if (std::find(VAR_NAMES.begin(), VAR_NAMES.end(), name) == VAR_NAMES.end()) {
            return in.unknown_variant(name, VAR_NAMES);
        }
        return in.fail("invalid type: unit variant, expected newtype variant");
    }
    if (in.peek() != record::Reader::Kind::Object) {
        return in.invalid_type(record::detail::enum_text());
    }
    if (!in.begin_object({})) return false;
    std::string_view name;
    if (!in.next_key(name)) {
        // next_key also returns false after a read error; testing ok() first keeps that error from
        // being replaced by this message.
        return in.ok() && in.fail("invalid value: map, expected map with a single key");
    }
    if (name == "Int") {
        std::int64_t i = 0;
        if (!in.read(i)) return false;
        v.value = i;
    } else if (name == "Bool") {
        bool b = false;
        if (!in.read(b)) return false;
        v.value = b;
    } else {
        return in.fail_at_key(record::unknown_variant_text(name, VAR_NAMES));
    }
    if (in.next_key(name)) {
        return in.fail_at_key("invalid value: map, expected map with a single key");
    }
    return in.ok();
}

}  // namespace pack::triggers

namespace rules::triggers {

namespace {

constexpr auto PENDING_DIALOG =
    record::table<PendingDialog>("PendingDialog", record::key("id", &PendingDialog::id),
                                 record::key("choices", &PendingDialog::choices));

constexpr auto TRIGGER_STATE = record::table<TriggerState>(
    "TriggerState", record::key("vars", &TriggerState::vars).or_default(),
    record::key("fired", &TriggerState::fired).or_default(),
    record::key("rng", &TriggerState::rng).or_default(),
    record::key("dialogs", &TriggerState::dialogs).or_default(),
    record::key("spawned", &TriggerState::spawned).or_default(),
    record::key("ended", &TriggerState::ended).or_default());

}  // namespace

// Has to test the same fields as TRIGGER_STATE: one saved there but missed here could be lost when
// the rest is empty.
bool TriggerState::saved_empty() const {
    return vars.empty() && fired.empty() && rng == 0 && dialogs.empty() && spawned.empty() &&
           !ended.has_value();
}

void to_json(record::Writer& out, const PendingDialog& v) {
    PENDING_DIALOG.write(out, v);
}

bool from_json(record::Reader& in, PendingDialog& v) {
    return PENDING_DIALOG.read(in, v);
}

void to_json(record::Writer& out, const TriggerState& v) {
    TRIGGER_STATE.write(out, v);
}

bool from_json(record::Reader& in, TriggerState& v) {
    return TRIGGER_STATE.read(in, v);
}

std::uint32_t story_draw(std::uint32_t& rng) {
    // Unsigned overflow supplies the mod 2^32. A state of 1 becomes 1103527590.
    rng = rng * 1103515245u + 12345u;
    return rng;
}

std::uint32_t percent_roll(std::uint32_t& rng) {
    // Held in 64 bits so that s * 100 can't wrap. A draw of 2^31 gives 50, and the largest draw
    // gives 99.
    const std::uint64_t s = story_draw(rng);
    return static_cast<std::uint32_t>((s * 100u) >> 32);
}

bool chance_holds(std::uint32_t& rng, std::uint32_t percent) {
    // A percent of 0 never holds and 100 or more always does, yet both still use up a draw.
    return percent_roll(rng) < percent;
}

std::int64_t range_draw(std::uint32_t& rng, std::int64_t min, std::int64_t max) {
    // Drawn before the bounds are tested, so an empty range advances the state as well. For -2 to
    // 3, n is 6, and a draw of 2^31 gives offset 3 and result 1.
    const std::uint32_t s = story_draw(rng);
    if (max <= min) return min;
    // n lies in 2..2^64 and s * n below 2^96: neither fits 64 bits.
    using u128 = unsigned __int128;
    const u128 n =
        static_cast<u128>(static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min)) + 1;
    const auto offset = static_cast<std::uint64_t>((static_cast<u128>(s) * n) >> 32);
    // offset < n, so min + offset lies in min..max; the sum wraps in unsigned
    // arithmetic to the right two's-complement value.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(min) + offset);
}

std::uint32_t attached_rng(std::uint32_t rng, std::uint32_t seed) {
    if (rng != 0) return rng;
    // A seed of 0 becomes 1 because a zero state counts as empty in saved_empty and would be
    // seeded again on the next attach.
    return seed == 0 ? 1 : seed;
}

}  // namespace rules::triggers
