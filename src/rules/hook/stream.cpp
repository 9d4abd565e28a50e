/*
 * Packs recorded entries into a compact byte stream and reads them back, mostly as variable-length
 * numbers. The stream is a version byte, an entry count and then, per entry, the change in
 * stretch, the ask, a kind (0 for a player action, 1 for another record) and the payload. encode
 * and decode mirror each other, as do the put and get helpers under them, so a change to the order
 * or width of a field has to be made on both sides. Reading stops at the first error, which
 * RECORDING_TRY hands up through each caller to decode.
 */
#include "rules/hook/stream.h"

#include "rules/battle/battle.h"
#include "rules/hook/read_try.h"

#include <fmt/format.h>

#include <utility>

namespace rules::recording::stream {

namespace {

constexpr std::uint8_t VERSION = 0x01;
// The record codes are written as single raw bytes but read by Reader::u, which works only while
// they stay below 0x80.
constexpr std::uint8_t START = 32;
constexpr std::uint8_t MUSIC = 33;
constexpr std::uint8_t DECISION = 34;
constexpr std::uint8_t BATTLE_MARK = 35;
constexpr std::uint8_t STATE_HASH = 36;

std::string out_of_range() {
    return "a number out of range";
}

void put_patch(Bytes& out, const PatchWords& p) {
    put_u(out, p.hunger_counter);
    put_u(out, p.hunger_seen);
    put_u(out, p.screen_living);
    put_u(out, p.side_blocks[0]);
    put_u(out, p.side_blocks[1]);
}

void put_flag(Bytes& out, bool v) {
    out.push_back(v ? 1 : 0);
}

// An Action matches no branch and would write nothing; encode handles actions itself and sends
// only the other items here.
void put_record(Bytes& out, const Item& item) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Start>) {
                out.push_back(START);
                put_flag(out, v.restored);
                put_u(out, v.seed);
                put_patch(out, v.patch);
            } else if constexpr (std::is_same_v<T, Music>) {
                out.push_back(MUSIC);
                put_u(out, v.track);
            } else if constexpr (std::is_same_v<T, Decision>) {
                out.push_back(DECISION);
                put_u(out, v.ordinal);
                put_u(out, v.index);
                put_u(out, v.code.kind);
                // Only kinds 1 and 2 carry operands, and each writes just the fields it uses;
                // get_record must branch the same way.
                if (v.code.kind == 1) {
                    put_u(out, v.code.n);
                    put_u(out, v.code.a);
                } else if (v.code.kind == 2) {
                    put_u(out, v.code.a);
                    put_u(out, v.code.b);
                }
            } else if constexpr (std::is_same_v<T, BattleMark>) {
                out.push_back(BATTLE_MARK);
                put_u(out, v.ordinal);
                put_patch(out, v.patch);
            } else if constexpr (std::is_same_v<T, StateHash>) {
                out.push_back(STATE_HASH);
                // Split into halves, low one first, because get_record reads each half back with
                // the 32-bit reader.
                put_u(out, static_cast<std::uint32_t>(v.hash));
                put_u(out, static_cast<std::uint32_t>(v.hash >> 32));
            }
        },
        item);
}

Read<Item> get_record(Reader& in) {
    RECORDING_TRY(code, in.u());
    switch (code) {
        case START: {
            RECORDING_TRY(restored, actions::get_flag(in));
            RECORDING_TRY(seed, in.u32());
            // A Start has no ordinal of its own, so 0 is passed and only the patch of the result
            // is used.
            RECORDING_TRY(patch, get_patch(in, 0));
            return Start{restored, seed, patch.patch};
        }
        case MUSIC: {
            RECORDING_TRY(track, in.u8());
            return Music{track};
        }
        case DECISION: {
            RECORDING_TRY(ordinal, in.u32());
            RECORDING_TRY(index, in.u32());
            RECORDING_TRY(kind, in.u());
            MaxCode c;
            // The cast may cut a large kind, but the unnarrowed value is tested below and anything
            // above 3 is refused. Kinds 0 and 3 pass with n, a and b at their defaults.
            c.kind = static_cast<std::uint8_t>(kind);
            if (kind == 1) {
                RECORDING_TRY(n, in.u32());
                RECORDING_TRY(a, in.u8());
                c.n = n;
                c.a = a;
            } else if (kind == 2) {
                RECORDING_TRY(a, in.u8());
                RECORDING_TRY(b, in.u8());
                c.a = a;
                c.b = b;
            } else if (kind > 3) {
                return base::err(fmt::format("an unknown decision {}", kind));
            }
            return Decision{ordinal, index, c};
        }
        case BATTLE_MARK: {
            RECORDING_TRY(ordinal, in.u32());
            RECORDING_TRY(mark, get_patch(in, ordinal));
            return mark;
        }
        case STATE_HASH: {
            RECORDING_TRY(low, in.u32());
            RECORDING_TRY(high, in.u32());
            return StateHash{(std::uint64_t{high} << 32) | low};
        }
        default:
            return base::err(fmt::format("an unknown record {}", code));
    }
}

}  // namespace

// Keeps the low 32 bits of each counter, so widen gives back the original values only if they
// fitted.
PatchWords patch_words(const battle::PatchGlobals& p) {
    return PatchWords{{static_cast<std::uint32_t>(p.side_blocks[0]),
                       static_cast<std::uint32_t>(p.side_blocks[1])},
                      static_cast<std::uint32_t>(p.hunger_counter),
                      static_cast<std::uint32_t>(p.hunger_seen),
                      static_cast<std::uint32_t>(p.screen_living)};
}

battle::PatchGlobals widen(const PatchWords& w) {
    return battle::PatchGlobals{
        {w.side_blocks[0], w.side_blocks[1]}, w.hunger_counter, w.hunger_seen, w.screen_living};
}

// Writes seven bits per byte, lowest first, with the top bit set on all but the last byte. 300
// becomes 0xAC 0x02: the low seven bits, 0x2C, with the flag, then 300 >> 7 = 2. Zero still takes
// one byte.
void put_u(Bytes& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

void put_i(Bytes& out, std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    // Interleaves the signs so that small negative numbers stay short: 0, -1, 1, -2 become 0, 1,
    // 2, 3. The shift is done on the unsigned value, where losing the top bit is well defined.
    put_u(out, (v << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

Read<std::uint64_t> Reader::u() {
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (pos_ >= bytes_.size()) return base::err(std::string("the stream ends inside a number"));
        const std::uint8_t b = bytes_[pos_++];
        // Nine bytes supply 63 bits, so the tenth adds only bit 63 and must not announce another
        // byte.
        if (i == 9) {
            if (b & 0x80) return base::err(std::string("a number longer than 64 bits"));
            return value | (std::uint64_t{b & 1u} << 63);
        }
        value |= std::uint64_t{b & 0x7Fu} << (7 * i);
        if (!(b & 0x80)) return value;
    }
    return value;  // not reached
}

Read<std::int64_t> Reader::i() {
    RECORDING_TRY(u, this->u());
    // Undoes put_i: ~(u & 1) + 1 is 0 for an even u and all ones for an odd one. For u = 3 this is
    // 1 ^ all ones, which is -2.
    return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

Read<Bytes> Reader::bytes(std::uint64_t length) {
    // Compares with what is left instead of adding to pos_, which could overflow for a huge
    // length; pos_ never passes the end, so the subtraction cannot wrap.
    if (length > bytes_.size() - pos_)
        return base::err(std::string("the stream ends inside a name"));
    const auto n = static_cast<std::size_t>(length);
    Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return out;
}

Read<std::uint8_t> Reader::u8() {
    RECORDING_TRY(v, u());
    if (v > 0xFF) return base::err(out_of_range());
    return static_cast<std::uint8_t>(v);
}

Read<std::uint32_t> Reader::u32() {
    RECORDING_TRY(v, u());
    if (v > 0xFFFFFFFFu) return base::err(out_of_range());
    return static_cast<std::uint32_t>(v);
}

Read<std::uint8_t> Reader::raw() {
    if (pos_ >= bytes_.size()) return base::err(std::string("the stream ends inside a number"));
    return bytes_[pos_++];
}

Read<BattleMark> get_patch(Reader& in, std::uint32_t ordinal) {
    BattleMark m;
    m.ordinal = ordinal;
    // This is the order put_patch writes, with the side blocks last, and not the order in which
    // patch_words fills the struct.
    for (std::uint32_t* field :
         {&m.patch.hunger_counter, &m.patch.hunger_seen, &m.patch.screen_living,
          &m.patch.side_blocks[0], &m.patch.side_blocks[1]}) {
        RECORDING_TRY(v, in.u32());
        *field = v;
    }
    return m;
}

Bytes encode(std::span<const Entry> entries) {
    Bytes out;
    out.push_back(VERSION);
    put_u(out, entries.size());
    std::uint64_t last = 0;
    for (const Entry& e : entries) {
        // Stores the difference from the previous entry, the first one counting from 0. Stretches
        // 5 and then 3 give 5 and -2; the unsigned subtraction wraps and the signed cast makes it
        // a small negative number.
        put_i(out, static_cast<std::int64_t>(e.stamp.stretch - last));
        last = e.stamp.stretch;
        put_u(out, e.stamp.ask);
        if (const auto* a = std::get_if<Action>(&e.item)) {
            out.push_back(0);
            actions::put_action(out, a->action);
        } else {
            out.push_back(1);
            put_record(out, e.item);
        }
    }
    return out;
}

Read<std::vector<Entry>> decode(std::span<const std::uint8_t> bytes) {
    // The emptiness test has to come first, as it guards both bytes[0] and the subspan below.
    if (bytes.empty() || bytes[0] != VERSION)
        return base::err(std::string("not a replay stream of this version"));
    Reader in(bytes.subspan(1));
    RECORDING_TRY(count, in.u());
    // Grows entry by entry instead of reserving by the count, so a count larger than the stream
    // can fill ends in a read error, not in a huge allocation.
    std::vector<Entry> out;
    std::uint64_t stretch = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        RECORDING_TRY(delta, in.i());
        // Adding a negative delta wraps around to the smaller stretch, the reverse of the
        // subtraction in encode: 5 plus -2 is 3 again.
        stretch += static_cast<std::uint64_t>(delta);
        RECORDING_TRY(ask, in.u32());
        RECORDING_TRY(kind, in.u());
        Entry e;
        e.stamp = Stamp{stretch, ask};
        if (kind == 0) {
            RECORDING_TRY(action, actions::get_action(in));
            e.item = Action{std::move(action)};
        } else if (kind == 1) {
            RECORDING_TRY(item, get_record(in));
            e.item = std::move(item);
        } else {
            return base::err(fmt::format("an unknown input kind {}", kind));
        }
        out.push_back(std::move(e));
    }
    // The count must account for the whole stream, so leftover bytes fail the decode even though
    // each entry was read.
    if (!in.at_end()) return base::err(std::string("bytes after the last entry"));
    return out;
}

}  // namespace rules::recording::stream
