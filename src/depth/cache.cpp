/*
 * Stores the cards of one sprite as a JSON record in a folder and loads them again. Writing goes
 * from the cards through entry_text and the outgoing structs to the atomic writer. Reading parses
 * the text into EntryIn, compares model and size, then puts each raw card through
 * ka::cards::checked. Both entry structs are mapped by key tables that have to agree on the key
 * names, or stored entries would no longer load. No state is kept between calls.
 */
#include "depth/cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "record/record.h"

namespace depth::cache {
namespace fs = std::filesystem;

namespace {

// Flat form of a card for writing: verts holds x and y in turn, so two points (1, 2) and (3, 4)
// become 1, 2, 3, 4.
struct CardOut {
    std::array<float, 2> foot{};
    std::vector<float> verts;
    std::vector<std::uint16_t> tris;
};

struct EntryOut {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::string model;
    std::vector<CardOut> cards;
};

// Takes the cards as RawCard rather than Card, so that parsed values have to go through
// ka::cards::checked before anything uses them.
struct EntryIn {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::string model;
    std::vector<ka::cards::RawCard> cards;
};

constexpr auto CARD_OUT = record::table<CardOut>("CardOut", record::key("foot", &CardOut::foot),
                                                 record::key("verts", &CardOut::verts),
                                                 record::key("tris", &CardOut::tris));
constexpr auto ENTRY_OUT = record::table<EntryOut>(
    "EntryOut", record::key("w", &EntryOut::w), record::key("h", &EntryOut::h),
    record::key("model", &EntryOut::model), record::key("cards", &EntryOut::cards));
constexpr auto ENTRY_IN = record::table<EntryIn>(
    "EntryIn", record::key("w", &EntryIn::w), record::key("h", &EntryIn::h),
    record::key("model", &EntryIn::model), record::key("cards", &EntryIn::cards));

[[maybe_unused]] void to_json(record::Writer& out, const CardOut& v) {
    CARD_OUT.write(out, v);
}
[[maybe_unused]] bool from_json(record::Reader& in, CardOut& v) {
    return CARD_OUT.read(in, v);
}
[[maybe_unused]] void to_json(record::Writer& out, const EntryOut& v) {
    ENTRY_OUT.write(out, v);
}
[[maybe_unused]] bool from_json(record::Reader& in, EntryOut& v) {
    return ENTRY_OUT.read(in, v);
}
[[maybe_unused]] void to_json(record::Writer& out, const EntryIn& v) {
    ENTRY_IN.write(out, v);
}
[[maybe_unused]] bool from_json(record::Reader& in, EntryIn& v) {
    return ENTRY_IN.read(in, v);
}

// The most an entry is read up to: the cards of one picture, far below it.
constexpr std::uint64_t ENTRY_CAP = std::uint64_t{64} << 20;

}  // namespace

// The padding gives each key a name of the same length: 255 becomes 00000000000000ff.json.
std::string file_name(std::uint64_t key) {
    return fmt::format("{:016x}.json", key);
}

std::string entry_text(std::uint32_t w, std::uint32_t h, std::span<const ka::cards::Card> cards) {
    EntryOut entry{w, h, std::string(MODEL_TAG), {}};
    entry.cards.reserve(cards.size());
    for (const auto& card : cards) {
        CardOut out{{card.foot.first, card.foot.second}, {}, card.tris};
        out.verts.reserve(card.verts.size() * 2);
        for (const auto& [x, y] : card.verts) {
            out.verts.push_back(x);
            out.verts.push_back(y);
        }
        entry.cards.push_back(std::move(out));
    }
    return record::to_text(entry);
}

std::optional<std::vector<ka::cards::Card>> read(const fs::path& folder, std::uint64_t key,
                                                 std::uint32_t w, std::uint32_t h) {
    const auto text = base::read_text(folder / file_name(key), ENTRY_CAP);
    if (!text) return std::nullopt;
    auto entry = record::from_text<EntryIn>(*text);
    // Width and height are compared as well as the key, so an entry made for another picture size
    // counts as a miss.
    if (!entry || entry->model != MODEL_TAG || entry->w != w || entry->h != h) return std::nullopt;
    // An entry without cards yields an empty vector, not nullopt, so callers can tell "computed,
    // no cards" from "not cached".
    std::vector<ka::cards::Card> cards;
    cards.reserve(entry->cards.size());
    for (const auto& raw : entry->cards) {
        auto card = ka::cards::checked(raw);
        // One bad card rejects the whole entry; a partial set is never returned.
        if (!card) return std::nullopt;
        cards.push_back(std::move(*card));
    }
    return cards;
}

base::Result<void, std::error_code> write(const fs::path& folder, std::uint64_t key,
                                          std::uint32_t w, std::uint32_t h,
                                          std::span<const ka::cards::Card> cards) {
    const std::string text = entry_text(w, h, cards);
    std::error_code ec;
    // An existing folder is not an error here, so this can run before each write.
    fs::create_directories(folder, ec);
    if (ec) return base::err(ec);
    // A cache entry is checked when read, and a lost one is computed again:
    // replaced atomically, not flushed to disk.
    const auto written = base::write_atomically(folder / file_name(key), text, {.sync = false});
    if (!written) {
        const int code = written.error().code;
        // An error_code holding 0 would read as success, so a failure without a code is reported
        // as EINVAL.
        return base::err(std::error_code(code != 0 ? code : EINVAL, std::generic_category()));
    }
    return {};
}

}  // namespace depth::cache
