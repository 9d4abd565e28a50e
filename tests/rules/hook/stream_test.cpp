/*
 * Pins down the byte form of recorded streams, in which a replay written once must stay readable.
 * A stream is a version byte, an entry count and the entries; an entry is a signed time delta, a
 * second stamp number, a kind byte (0 for an action, 1 for a record), a code and its payload.
 * Fixed byte strings guard the layout, error texts guard the refusals, and a seeded generator
 * sends every kind of action through encode and decode. The generator finds fields by name at
 * compile time, so it has to be kept in step with the action types.
 */
#include "rules/hook/stream.h"

#include "rules/recording/actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

// GCC 12 takes the variant copies of the seeded round trip for reads of
// uninitialised storage.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace rules::recording {
namespace {

using stream::Bytes;
using stream::Entry;
namespace act = actions;

// Takes ints so that tables can mix hex and decimal without narrowing errors; values above 255
// would be cut by the cast.
Bytes bytes(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

Bytes action_bytes(const act::PlayerAction& a) {
    Bytes out;
    act::put_action(out, a);
    return out;
}

// The error text of decoding, or "" when it succeeds.
std::string decode_error(const Bytes& b) {
    const auto r = stream::decode(b);
    return r ? std::string() : r.error();
}

// A stream of one action entry at (0, 0) whose payload is `action`.
Bytes one_action(std::initializer_list<int> action) {
    // Version 1, count 1, time delta 0, second stamp number 0, then kind 0 for an action. The
    // action's own code is the first byte the caller passes.
    Bytes out = bytes({0x01, 0x01, 0x00, 0x00, 0x00});
    for (int b : action) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// A stream of one record entry at (0, 0) whose code and payload are `record`.
Bytes one_record(std::initializer_list<int> record) {
    Bytes out = bytes({0x01, 0x01, 0x00, 0x00, 0x01});
    for (int b : record) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

TEST(Stream, GoldenBytes) {
    EXPECT_EQ(stream::encode({}), bytes({0x01, 0x00}));
    // The time 5 is written zigzagged as 10 (0x0A), while the second stamp number 2 is written as
    // it is. Then come kind 1, code 0x21 for music and the payload 3.
    const std::vector<Entry> music{{stream::Music{3}, {5, 2}}};
    EXPECT_EQ(stream::encode(music), bytes({0x01, 0x01, 0x0A, 0x02, 0x01, 0x21, 0x03}));

    // Payload order is not always field order: SetFormation{true, 6} writes 6 before the flag. An
    // optional is a 0 or 1 byte and then the value, so a target of 300 becomes 01 AC 02, where AC
    // holds the low seven bits (44) plus the continuation bit and 02 stands for 256. A battle act
    // nests its own code: 0x32 for Battle, then 0x0D for SitOut.
    const std::pair<act::PlayerAction, Bytes> actions[] = {
        {act::SetDestination{-1, 2}, bytes({0x01, 0x01, 0x04})},
        {act::SetFormation{true, 6}, bytes({0x2A, 0x06, 0x01})},
        {act::SetHeroName{""}, bytes({0x2B, 0x00})},
        {act::BeginCast{7, std::nullopt}, bytes({0x0D, 0x07, 0x00})},
        {act::BeginCast{7, 300}, bytes({0x0D, 0x07, 0x01, 0xAC, 0x02})},
        {act::Battle{act::SitOut{2, true}}, bytes({0x32, 0x0D, 0x02, 0x01})},
        {act::MoveUnit{1, {formation::Row::Reserve, 4}}, bytes({0x2C, 0x01, 0x02, 0x04})},
    };
    for (const auto& [action, want] : actions) {
        EXPECT_EQ(action_bytes(action), want) << int(act::code(action));
        stream::Reader in(want);
        const auto back = act::get_action(in);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, action);
        // Catches a decoder that rebuilds the right action but leaves payload bytes behind, which
        // would then be read as the start of the next entry.
        EXPECT_TRUE(in.at_end());
    }
}

TEST(Stream, NumbersAtTheirLimits) {
    // 0xC8 gives 72 with the continuation bit set, and 0x01 adds 128, which makes 200. The value
    // fits one byte although its encoding takes two, so u8 has to judge the value and not the
    // length.
    const Bytes two = bytes({0xC8, 0x01});
    stream::Reader small(two);
    EXPECT_EQ(small.u8(), std::uint8_t{200});
    stream::Reader wide(two);
    EXPECT_EQ(wide.u32(), std::uint32_t{200});

    // Nine bytes of 0xFF supply 63 one bits, and the tenth byte supplies bit 63.
    Bytes max(9, 0xFF);
    max.push_back(0x01);
    stream::Reader top(max);
    EXPECT_EQ(top.u(), std::numeric_limits<std::uint64_t>::max());
    // Of a tenth byte only its lowest bit counts.
    max.back() = 0x7E;
    // 0x7E has a lowest bit of 0, so bit 63 is lost and the result is half the maximum. Its higher
    // bits are dropped without an error.
    stream::Reader cut(max);
    EXPECT_EQ(cut.u(), std::numeric_limits<std::uint64_t>::max() >> 1);

    for (const std::int64_t v :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1},
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        Bytes b;
        // The minimum is the value to watch: it has no positive counterpart, so an encoding that
        // negates it would overflow.
        stream::put_i(b, v);
        stream::Reader in(b);
        EXPECT_EQ(in.i(), v);
    }
    // Signs alternate, so small negative numbers stay as short as small positive ones: 0, -1, 1,
    // -2 become 0, 1, 2, 3.
    Bytes zigzag;
    for (const std::int64_t v : {0, -1, 1, -2}) stream::put_i(zigzag, v);
    EXPECT_EQ(zigzag, bytes({0, 1, 2, 3}));

    // A stretch going back is a negative delta.
    const std::vector<Entry> back{{stream::Music{1}, {9, 0}}, {stream::Music{1}, {4, 0}}};
    // The first time 9 is written as 18 (0x12). The second is 4 - 9 = -5, which zigzags to 9, so
    // times need not rise from one entry to the next.
    EXPECT_EQ(stream::encode(back),
              bytes({0x01, 0x02, 0x12, 0x00, 0x01, 0x21, 0x01, 0x09, 0x00, 0x01, 0x21, 0x01}));
    EXPECT_EQ(stream::decode(stream::encode(back)), back);
}

TEST(Stream, ErrorTexts) {
    Bytes ten = bytes({0x01, 0x01});
    // Ten bytes that all ask for another one, so the number would need an eleventh. This is
    // refused, unlike a tenth byte that merely has too many bits.
    ten.insert(ten.end(), 10, 0xFF);
    Bytes name_not_utf8 = one_action({0x2B, 0x02, 0xC3, 0x28});
    // The texts are compared in full, so rewording one means changing this table. Code 49 is a gap
    // between valid actions and 55 lies past the last. The name length ending in 0x7F is 2^63 - 1:
    // it has to be compared with the bytes that remain, since adding it to a position could
    // overflow. Music 256 (80 02) and a start seed of 2^32 are refused, because numbers in records
    // are range-checked. In the last row the count promises two entries and the bytes end after
    // one.
    const std::pair<Bytes, std::string> cases[] = {
        {bytes({}), "not a replay stream of this version"},
        {bytes({0x01}), "the stream ends inside a number"},
        {bytes({0x02, 0x00}), "not a replay stream of this version"},
        {bytes({0x01, 0x00, 0x00}), "bytes after the last entry"},
        {ten, "a number longer than 64 bits"},
        {one_action({0x00}), "an action of 0"},
        {one_action({0x31}), "an action of 49"},
        {one_action({0x37}), "an action of 55"},
        {one_action({0x2C, 0x01, 0x03, 0x00}), "a row of 3"},
        {one_action({0x0D, 0x07, 0x02}), "a target of 2"},
        {one_action({0x32, 0x0E}), "a battle action of 14"},
        {one_action({0x06, 0x02}), "a flag of 2"},
        {one_action({0x2B, 0x05, 0x41}), "the stream ends inside a name"},
        {one_action({0x2B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         "the stream ends inside a name"},
        {name_not_utf8, "invalid utf-8 sequence of 1 bytes from index 0"},
        {one_action({0x2B, 0x02, 0x41, 0xE2}), "incomplete utf-8 byte sequence from index 1"},
        {one_record({0x25}), "an unknown record 37"},
        {one_record({0x1F}), "an unknown record 31"},
        {one_record({0x22, 0x00, 0x00, 0x04}), "an unknown decision 4"},
        {one_record({0x21, 0x80, 0x02}), "a number out of range"},
        {one_record({0x20, 0x01, 0x80, 0x80, 0x80, 0x80, 0x10}), "a number out of range"},
        {bytes({0x01, 0x01, 0x00, 0x00, 0x02}), "an unknown input kind 2"},
        {bytes({0x01, 0x01, 0x00, 0x80, 0x80, 0x80, 0x80, 0x10, 0x00, 0x05}),
         "a number out of range"},
        {bytes({0x01, 0x02, 0x00, 0x00, 0x00, 0x05}), "the stream ends inside a number"},
    };
    for (const auto& [in, text] : cases) EXPECT_EQ(decode_error(in), text) << text;
}

TEST(Stream, PayloadNumbersAreCutWhileSlotRowsAreChecked) {
    // A column of 300 reads as 44; a hire of 2^32 + 5 reads as 5.
    const auto slot = stream::decode(one_action({0x2C, 0x01, 0x00, 0xAC, 0x02}));
    ASSERT_TRUE(slot) << slot.error();
    EXPECT_EQ(std::get<stream::Action>((*slot)[0].item).action,
              act::PlayerAction(act::MoveUnit{1, {formation::Row::Front, 44}}));
    // 0x85 gives the low 5, and 0x10 in the fifth byte gives 16 * 2^28 = 2^32, which the cut to 32
    // bits removes.
    const auto hire = stream::decode(one_action({0x19, 0x85, 0x80, 0x80, 0x80, 0x10}));
    ASSERT_TRUE(hire) << hire.error();
    EXPECT_EQ(std::get<stream::Action>((*hire)[0].item).action, act::PlayerAction(act::Hire{5}));
    // A signed destination is cut to its low 32 bits: 2^32 + 3 zigzagged.
    const auto dest = stream::decode(one_action({0x01, 0x86, 0x80, 0x80, 0x80, 0x20, 0x00}));
    ASSERT_TRUE(dest) << dest.error();
    EXPECT_EQ(std::get<stream::Action>((*dest)[0].item).action,
              act::PlayerAction(act::SetDestination{3, 0}));
}

TEST(Stream, StartAndMarkKeepTheirPatchInStreamOrder) {
    // All five words differ, so a swapped pair would show. The pair {4, 5} comes first in the
    // struct but last in the stream: the bytes run 1, 2, 3, 4, 5 after the seed 77 (0x4D), and
    // again after the mark's number 9.
    const stream::PatchWords patch{{4, 5}, 1, 2, 3};
    const std::vector<Entry> entries{{stream::Start{true, 77, patch}, {0, 0}},
                                     {stream::BattleMark{9, patch}, {0, 1}}};
    const Bytes b = stream::encode(entries);
    EXPECT_EQ(b, bytes({0x01, 0x02, 0x00, 0x00, 0x01, 0x20, 0x01, 0x4D, 1, 2, 3, 4,
                        5,    0x00, 0x01, 0x01, 0x23, 0x09, 1,    2,    3, 4, 5}));
    EXPECT_EQ(stream::decode(b), entries);
}

// --- A seeded round trip over every kind ---

class Random {
  public:
    explicit Random(std::uint64_t seed) : gen_(seed) {}
    // n must not be 0, since the remainder would then be undefined. The result runs from 0 to n -
    // 1.
    std::uint64_t below(std::uint64_t n) { return gen_() % n; }
    template <class T>
    T any() {
        // The random shift of 0 to 63 spreads values over all bit lengths, so short and long
        // encodings both occur; a shift of 60, for example, leaves 0 to 15. Without it nearly all
        // 64-bit values would need nine or ten bytes. A shift of 64 would be undefined, hence
        // below(64).
        return static_cast<T>(gen_() >> below(64));
    }

    void set(std::int32_t& v) { v = any<std::int32_t>(); }
    void set(std::uint32_t& v) { v = any<std::uint32_t>(); }
    void set(std::uint16_t& v) { v = any<std::uint16_t>(); }
    void set(std::uint8_t& v) { v = any<std::uint8_t>(); }
    void set(bool& v) { v = below(2) == 1; }
    void set(std::optional<std::uint32_t>& v) {
        if (below(2)) v = any<std::uint32_t>();
    }
    void set(formation::Slot& v) {
        // Stays within the three valid rows, because the decoder refuses a row of 3. The column
        // may be any byte.
        v.row = static_cast<formation::Row>(below(3));
        v.col = any<std::uint8_t>();
    }
    void set(std::optional<formation::Slot>& v) {
        if (below(2)) set(v.emplace());
    }
    void set(std::string& v) {
        // Whole UTF-8 characters of one to four bytes. Names are built from these pieces and not
        // from random bytes, since the decoder rejects invalid UTF-8 and the round trip would
        // fail.
        static const char* const parts[] = {
            "a", "Z", " ", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x90\x89"};
        const auto n = below(6);
        for (std::uint64_t i = 0; i < n; ++i) v += parts[below(6)];
    }
    void set(game::RuleSettings& s) {
        for (bool* f : {&s.improved_ai, &s.max_ai, &s.max_guard, &s.keep_xp_on_promotion,
                        &s.keep_formation, &s.allow_unit_benching, &s.pursue})
            set(*f);
        // Sevenths mostly have no exact float, so a lossy encoding would be noticed. The value is
        // always finite; a NaN would not compare equal to itself.
        s.walk_pace = static_cast<float>(below(1000)) / 7.0f;
    }
    void set(act::BattleAct& v) { v = kind<act::BattleAct>(below(13)); }

    // Every field this code base gives an action or an act.
    template <class T>
    void fill(T& v) {
        // Each line compiles to nothing for types without that field. A new field under a name not
        // listed here keeps its default value, and the round trip would then pass without really
        // testing it, so add the name here.
        if constexpr (requires { v.x; }) set(v.x);
        if constexpr (requires { v.y; }) set(v.y);
        if constexpr (requires { v.hours; }) set(v.hours);
        if constexpr (requires { v.answer; }) set(v.answer);
        if constexpr (requires { v.flag; }) set(v.flag);
        if constexpr (requires { v.event; }) set(v.event);
        if constexpr (requires { v.entry; }) set(v.entry);
        if constexpr (requires { v.spell; }) set(v.spell);
        if constexpr (requires { v.target; }) set(v.target);
        if constexpr (requires { v.cell; }) set(v.cell);
        if constexpr (requires { v.squad; }) set(v.squad);
        if constexpr (requires { v.worn; }) set(v.worn);
        if constexpr (requires { v.good; }) set(v.good);
        if constexpr (requires { v.unit; }) set(v.unit);
        if constexpr (requires { v.slot; }) set(v.slot);
        if constexpr (requires { v.guard; }) set(v.guard);
        if constexpr (requires { v.disabled; }) set(v.disabled);
        if constexpr (requires { v.three_rows; }) set(v.three_rows);
        if constexpr (requires { v.cols; }) set(v.cols);
        if constexpr (requires { v.text; }) set(v.text);
        if constexpr (requires { v.settings; }) set(v.settings);
        if constexpr (requires { v.act; }) set(v.act);
        if constexpr (requires { v.from; }) set(v.from);
        if constexpr (requires { v.to; }) set(v.to);
        if constexpr (requires { v.way; }) set(v.way);
    }

    template <class V, std::size_t I = 0>
    V kind(std::size_t k) {
        if constexpr (I < std::variant_size_v<V>) {
            if (k == I) {
                std::variant_alternative_t<I, V> v{};
                fill(v);
                return V{std::move(v)};
            }
            return kind<V, I + 1>(k);
        }
        return V{};
    }

    stream::PatchWords patch() {
        return {{any<std::uint32_t>(), any<std::uint32_t>()},
                any<std::uint32_t>(),
                any<std::uint32_t>(),
                any<std::uint32_t>()};
    }

    stream::Item item(std::size_t k) {
        switch (k) {
            case 0:
                return stream::Start{below(2) == 1, any<std::uint32_t>(), patch()};
            case 1:
                return stream::Music{any<std::uint8_t>()};
            case 2: {
                stream::MaxCode c;
                c.kind = static_cast<std::uint8_t>(below(4));
                // Only kinds 1 and 2 fill further numbers. Kinds stop at 3 because the decoder
                // refuses a decision of 4.
                if (c.kind == 1) {
                    c.n = any<std::uint32_t>();
                    c.a = any<std::uint8_t>();
                } else if (c.kind == 2) {
                    c.a = any<std::uint8_t>();
                    c.b = any<std::uint8_t>();
                }
                return stream::Decision{any<std::uint32_t>(), any<std::uint32_t>(), c};
            }
            case 3:
                return stream::BattleMark{any<std::uint32_t>(), patch()};
            case 4:
                return stream::StateHash{any<std::uint64_t>()};
            default:
                // Reached for k of 5 and above, so item(below(7)) yields an action in two draws
                // out of seven.
                return stream::Action{kind<act::PlayerAction>(below(53))};
        }
    }

  private:
    std::mt19937_64 gen_;
};

TEST(Stream, SeededRoundTripOverEveryKind) {
    Random r(20261217);
    std::vector<Entry> entries;
    // Every action and act kind once, then a random mix of every item kind.
    for (std::size_t k = 0; k < 53; ++k)
        entries.push_back({stream::Action{r.kind<act::PlayerAction>(k)}, {k, 0}});
    for (std::size_t k = 0; k < 13; ++k)
        entries.push_back({stream::Action{act::Battle{r.kind<act::BattleAct>(k)}}, {k, 1}});
    // Times jump over the whole 64-bit range, so differences between neighbours can exceed a
    // signed 64-bit number and must still come back exactly.
    for (int i = 0; i < 3000; ++i)
        entries.push_back({r.item(r.below(7)), {r.any<std::uint64_t>(), r.any<std::uint32_t>()}});
    const Bytes b = stream::encode(entries);
    const auto back = stream::decode(b);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), entries.size());
    // Comparing one by one names the first entry that differs, instead of printing thousands. The
    // size check above keeps the index in range.
    for (std::size_t i = 0; i < entries.size(); ++i) ASSERT_EQ((*back)[i], entries[i]) << i;
    // Every shorter prefix fails.
    for (std::size_t n = 0; n + 1 < std::min<std::size_t>(b.size(), 400); ++n)
        EXPECT_FALSE(stream::decode(std::span(b).first(n))) << n;
}

TEST(Stream, ActionCodesFollowTheTable) {
    Random r(1);
    std::vector<int> codes;
    // The codes are read in the order of the variant's alternatives; the random field values have
    // no influence on them.
    for (std::size_t k = 0; k < 53; ++k) codes.push_back(act::code(r.kind<act::PlayerAction>(k)));
    std::vector<int> want;
    for (int c = 1; c <= 54; ++c)
        if (c != 49) want.push_back(c);
    EXPECT_EQ(codes, want);
    EXPECT_EQ(act::code(act::PlayerAction(act::RetreatBattle{})), 54);
    EXPECT_EQ(act::code(act::PlayerAction(act::Battle{})), 50);
    std::vector<int> acts;
    for (std::size_t k = 0; k < 13; ++k) acts.push_back(act::code(r.kind<act::BattleAct>(k)));
    // The fifth alternative has code 11, and the sixth goes on with 5. An act's code therefore
    // cannot be derived from its position in the variant.
    EXPECT_EQ(acts, (std::vector<int>{1, 2, 3, 4, 11, 5, 6, 7, 8, 9, 10, 12, 13}));
}

}  // namespace
}  // namespace rules::recording
