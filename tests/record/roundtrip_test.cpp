// Generated records survive every form: compact, pretty and the value tree
// read back to the same record, and writing again gives the same bytes.
#include "record/record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace gen {

// Fills a Book with random values from a seeded Maker and checks that it survives compact text,
// pretty text and the value tree. The Book gathers the shapes a record can hold: nested records,
// variants, maps, sets, fixed arrays, pairs and optionals. The test takes the first compact text
// as the reference and compares what comes back from the other forms against it. A field added to
// a struct here must also go into its key table and into the Maker, or the round trip does not
// cover it.
enum class Kind : std::uint8_t { Quest, Completed, Rumour, Message };
// The pointer just selects the overload by type. Names are matched by position, so their order
// must follow the enumerators.
constexpr auto record_names(const Kind*) {
    return record::names("Kind", "Quest", "Completed", "Rumour", "Message");
}

// Holds all eight integer widths, signed and unsigned, beside both floating types. The defaulted
// comparison takes in a new field by itself, but a field missing from ENTRY would come back as its
// default and fail the test.
struct Entry {
    Kind kind = Kind::Quest;
    std::uint16_t event = 0;
    std::optional<std::string> story;
    std::int8_t i8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    std::uint8_t u8 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    bool operator==(const Entry&) const = default;
};

// story is left out of the output when empty, so reading must turn the missing key back into an
// empty optional.
constexpr auto ENTRY = record::table<Entry>(
    "Entry", record::key("kind", &Entry::kind), record::key("event", &Entry::event),
    record::key("story", &Entry::story).omit_empty(), record::key("i8", &Entry::i8),
    record::key("i16", &Entry::i16), record::key("i32", &Entry::i32),
    record::key("i64", &Entry::i64), record::key("u8", &Entry::u8), record::key("u32", &Entry::u32),
    record::key("u64", &Entry::u64), record::key("f", &Entry::f), record::key("d", &Entry::d));
void to_json(record::Writer& out, const Entry& v) {
    ENTRY.write(out, v);
}
bool from_json(record::Reader& in, Entry& v) {
    return ENTRY.read(in, v);
}

struct Gold {
    std::int32_t amount = 0;
    bool operator==(const Gold&) const = default;
};
// Gold has no table: it is written as a bare number, so inside Paid it becomes {"Gold":5} and not
// an object with an amount key.
void to_json(record::Writer& out, const Gold& v) {
    out.write(v.amount);
}
bool from_json(record::Reader& in, Gold& v) {
    return in.read(v.amount);
}

// An empty struct needs no conversions of its own: as a variant alternative it is written as its
// name alone.
struct Nothing {
    bool operator==(const Nothing&) const = default;
};

using Paid = std::variant<Gold, std::string, Entry, Nothing>;
// The names follow the order of the alternatives, so a string holding x is written as
// {"Text":"x"}.
constexpr auto record_names(const Paid*) {
    return record::names("Paid", "Gold", "Text", "Entry", "Nothing");
}

struct Book {
    std::vector<Entry> entries;
    std::vector<Paid> paid;
    std::map<std::string, std::int64_t> vars;
    std::map<std::uint64_t, std::uint32_t> walk_days;
    std::set<std::uint8_t> visited;
    std::array<std::array<std::int8_t, 3>, 2> relations{};
    std::vector<std::pair<std::int32_t, std::int32_t>> route;
    std::optional<std::pair<float, float>> pos;
    std::vector<bool> bits;
    bool operator==(const Book&) const = default;
};

// No key has an option, so empty containers are written too, and an empty pos is written as null.
constexpr auto BOOK = record::table<Book>(
    "Book", record::key("entries", &Book::entries), record::key("paid", &Book::paid),
    record::key("vars", &Book::vars), record::key("walk_days", &Book::walk_days),
    record::key("visited", &Book::visited), record::key("relations", &Book::relations),
    record::key("route", &Book::route), record::key("pos", &Book::pos),
    record::key("bits", &Book::bits));
void to_json(record::Writer& out, const Book& v) {
    BOOK.write(out, v);
}
bool from_json(record::Reader& in, Book& v) {
    return BOOK.read(in, v);
}

// All values come from one engine in call order, so the seed a failure reports is enough to build
// the same Book again.
class Maker {
  public:
    explicit Maker(std::uint64_t seed) : rng_(seed) {}

    Book book() {
        Book b;
        // The count is drawn once, as the loop's start value, and may be 0, so empty containers
        // are tested as well.
        for (int i = count(6); i > 0; --i) b.entries.push_back(entry());
        for (int i = count(6); i > 0; --i) b.paid.push_back(paid());
        // The right side of an assignment is evaluated first since C++17, so the value is drawn
        // before its key. A repeated key overwrites, so the map may end up smaller than the count.
        for (int i = count(4); i > 0; --i) b.vars[text()] = integer<std::int64_t>();
        for (int i = count(4); i > 0; --i)
            b.walk_days[integer<std::uint64_t>()] = integer<std::uint32_t>();
        for (int i = count(6); i > 0; --i) b.visited.insert(integer<std::uint8_t>());
        for (auto& row : b.relations) {
            for (auto& x : row) x = integer<std::int8_t>();
        }
        for (int i = count(5); i > 0; --i)
            b.route.emplace_back(integer<std::int32_t>(), integer<std::int32_t>());
        if (coin()) b.pos = std::pair{f32(), f32()};
        for (int i = count(9); i > 0; --i) b.bits.push_back(coin());
        return b;
    }

  private:
    // Both ends are included: count(6) gives 0 to 6.
    int count(int max) { return std::uniform_int_distribution<int>(0, max)(rng_); }
    bool coin() { return rng_() & 1; }

    template <class I>
    I integer() {
        using L = std::numeric_limits<I>;
        // Draws 0 to 4: the minimum, the maximum and zero get one chance in five each, and the
        // remaining two go to the uniform range. Plain uniform draws would hardly ever hit the
        // limits of the wide types.
        switch (count(4)) {
            case 0:
                return L::min();
            case 1:
                return L::max();
            case 2:
                return 0;
            default:
                // Drawn as int64 because the standard distribution does not take 8-bit types.
                // Halving the maximum makes the upper bound fit: for uint64 it is
                // 9223372036854775807, exactly the int64 maximum. For int8 the range is -128 to
                // 63.
                return static_cast<I>(std::uniform_int_distribution<std::int64_t>(
                    static_cast<std::int64_t>(L::min()),
                    static_cast<std::int64_t>(L::max() / 2))(rng_));
        }
    }

    // Any finite value, often an awkward one.
    float f32() {
        for (;;) {
            // One draw in four is a multiple of 0.5 up to 1500; the rest are random bit patterns,
            // which reach subnormals, huge values and negative zero.
            const float v = count(3) == 0
                                ? static_cast<float>(count(3000)) * 0.5f
                                : std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
            // Random bits can also form NaN or infinity, which JSON numbers cannot express, so
            // those are drawn again.
            if (std::isfinite(v)) return v;
        }
    }
    double f64() {
        for (;;) {
            // The plain values are eighths up to 12500, which a double holds exactly.
            const double v = count(3) == 0
                                 ? static_cast<double>(count(100000)) / 8
                                 : std::bit_cast<double>(static_cast<std::uint64_t>(rng_()));
            if (std::isfinite(v)) return v;
        }
    }

    // Texts with the characters that need escapes, multi-byte and astral ones.
    std::string text() {
        static const char* const PIECES[] = {"a",  "Z",  " ",      "\"",   "\\",   "/",
                                             "\n", "\t", "\x01",   "\x1f", "\x7f", "é",
                                             "Ж",  "€",  "\u2028", "😀"};
        std::string s;
        for (int i = count(8); i > 0; --i) {
            // There are 16 pieces at 0 to 15; 16 stands for the zero byte handled below. A new
            // piece must raise this bound and the comparison with it.
            const int k = count(16);
            if (k == 16) {
                // A zero byte cannot come from PIECES, since appending a C string stops at its
                // terminator.
                s.push_back('\0');
            } else {
                s += PIECES[k];
            }
        }
        return s;
    }

    Entry entry() {
        Entry e;
        // 0 to 3 covers the four enumerators; a fifth would need a higher bound to be drawn.
        e.kind = static_cast<Kind>(count(3));
        e.event = integer<std::uint16_t>();
        // text() may return an empty string, so a present but empty story occurs and has to stay
        // distinct from no story.
        if (coin()) e.story = text();
        e.i8 = integer<std::int8_t>();
        e.i16 = integer<std::int16_t>();
        e.i32 = integer<std::int32_t>();
        e.i64 = integer<std::int64_t>();
        e.u8 = integer<std::uint8_t>();
        e.u32 = integer<std::uint32_t>();
        e.u64 = integer<std::uint64_t>();
        e.f = f32();
        e.d = f64();
        return e;
    }

    Paid paid() {
        switch (count(3)) {
            case 0:
                return Gold{integer<std::int32_t>()};
            case 1:
                return text();
            case 2:
                return entry();
            default:
                return Nothing{};
        }
    }

    std::mt19937_64 rng_;
};

}  // namespace gen

namespace {

TEST(RoundTrip, GeneratedRecordsSurviveEveryForm) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        // Adds the seed to any failure message below.
        SCOPED_TRACE(seed);
        const gen::Book book = gen::Maker(seed).book();
        const std::string compact = record::to_text(book);

        const auto from_compact = record::from_text<gen::Book>(compact);
        // Stops the test here on failure, because the lines below dereference the result.
        ASSERT_TRUE(from_compact) << record::message(from_compact.error()) << "\n" << compact;
        EXPECT_EQ(*from_compact, book);
        // Byte for byte, so that a lost sign of zero or a changed digit shows.
        EXPECT_EQ(record::to_text(*from_compact), compact);

        const auto from_pretty =
            record::from_text<gen::Book>(record::to_text(book, {.pretty = true}));
        ASSERT_TRUE(from_pretty);
        // Written compactly again, so just the values are compared and the whitespace of the
        // pretty form drops out.
        EXPECT_EQ(record::to_text(*from_pretty), compact);

        const record::Value tree = record::to_value(book);
        const auto from_tree = record::from_value<gen::Book>(tree);
        ASSERT_TRUE(from_tree) << record::message(from_tree.error());
        // The tree sorts its keys, but reading it fills the struct and the table then writes in
        // declared order, so the text must match the first one.
        EXPECT_EQ(record::to_text(*from_tree), compact);
        // The tree's own text parses back to the same tree.
        EXPECT_EQ(*record::parse(record::to_text(tree)), tree);
    }
}

}  // namespace
