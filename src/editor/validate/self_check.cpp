#include "editor/validate/self_check.h"

#include <algorithm>

#include "runtime/i18n.h"

namespace editor::validate {

namespace {

// Where the payload header keeps the start of the text block and the length
// of the scenario picture that follows the texts.
constexpr std::size_t TEXTS_OFFSET_AT = 24;
constexpr std::size_t PICTURE_BYTES_AT = 284;
constexpr std::size_t SHORTEST = 288;

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Each building, army and event owns three texts, each named character one,
// the scenario four.
std::uint64_t texts_needed(const ka::kam::Scenario& s) {
    return (std::uint64_t{s.buildings.size()} + s.events.size() + s.armies.size()) * 3 +
           s.named_characters.size() + 4;
}

// The NUL bytes of the text block, which ends where the scenario picture and
// the events' own pictures (as `read` holds them) begin; none when the
// payload's offsets do not fit together.
std::optional<std::uint64_t> texts_written(std::span<const std::uint8_t> payload,
                                           const ka::kam::Scenario& read) {
    if (payload.size() < SHORTEST) return std::nullopt;
    const std::uint64_t start = u32_at(payload, TEXTS_OFFSET_AT);
    std::uint64_t after = u32_at(payload, PICTURE_BYTES_AT);
    for (const ka::kam::Event& e : read.events) {
        if (e.picture) after += e.picture->size();
    }
    if (after > payload.size()) return std::nullopt;
    const std::uint64_t end = payload.size() - after;
    if (end < start) return std::nullopt;
    const auto block = payload.subspan(start, end - start);
    return static_cast<std::uint64_t>(std::count(block.begin(), block.end(), std::uint8_t{0}));
}

}  // namespace

Codec Codec::standard() {
    return {[](const ka::kam::Scenario& s) { return s.to_payload(); },
            [](std::span<const std::uint8_t> p) { return ka::kam::Scenario::parse_payload(p); }};
}

base::Result<ka::kam::Bytes, std::string> self_check(const ka::kam::Scenario& scenario) {
    return self_check(scenario, Codec::standard());
}

base::Result<ka::kam::Bytes, std::string> self_check(const ka::kam::Scenario& scenario,
                                                     const Codec& codec) {
    using i18n::tr;
    auto bytes = codec.write(scenario);
    if (!bytes) {
        return base::err(
            i18n::fill(tr("the map cannot be written: {e}"), {{"e", bytes.error().message()}}));
    }
    auto read = codec.read(*bytes);
    if (!read) {
        return base::err(i18n::fill(tr("the written map does not read back: {e}"),
                                    {{"e", read.error().message()}}));
    }
    if (read->buildings.size() != scenario.buildings.size() ||
        read->events.size() != scenario.events.size() ||
        read->armies.size() != scenario.armies.size() ||
        read->points.size() != scenario.points.size()) {
        return base::err(std::string(tr("the written map has a different number of records")));
    }
    if (texts_written(*bytes, *read) != texts_needed(scenario)) {
        return base::err(std::string(
            tr("the written map has a different number of texts than its records need")));
    }
    const auto again = codec.write(*read);
    if (!again || *again != *bytes) {
        return base::err(
            std::string(tr("the written map does not serialise back to the same bytes")));
    }
    return std::move(*bytes);
}

}  // namespace editor::validate
