// Writing and reading a record of about 10,000 values: a world of armies,
// each with a squad of troop records, and a fog of 64-bit words.
#include "record/record.h"

#include <benchmark/benchmark.h>

namespace bench {

// Times the record library over one generated world: writing it as text, as text plus a hash and
// as a value tree, and reading it back from text and from the tree. The key tables name the
// fields, and the to_json/from_json overloads hand a struct to its table, so a vector of armies
// reaches the army and troop tables by itself. The world and its text are built on first use and
// then shared, so the benchmarks measure the same data. A separate pair appends many short lines,
// once through the library and once as ready strings, to show what starting a write costs.
struct Troop {
    std::uint32_t unit = 0;
    std::uint32_t count = 0;
    std::int32_t xp = 0;
    float morale = 0;
};
constexpr auto TROOP = record::table<Troop>(
    "Troop", record::key("unit", &Troop::unit), record::key("count", &Troop::count),
    record::key("xp", &Troop::xp), record::key("morale", &Troop::morale));
void to_json(record::Writer& out, const Troop& v) {
    TROOP.write(out, v);
}
bool from_json(record::Reader& in, Troop& v) {
    return TROOP.read(in, v);
}

struct Army {
    std::uint32_t uid = 0;
    std::string name;
    std::pair<float, float> pos;
    std::vector<Troop> troops;
    std::optional<std::uint64_t> target;
    bool active = false;
};
// Only active is marked or_default: an input without that key keeps the false set in the struct.
constexpr auto ARMY = record::table<Army>(
    "Army", record::key("uid", &Army::uid), record::key("name", &Army::name),
    record::key("pos", &Army::pos), record::key("troops", &Army::troops),
    record::key("target", &Army::target), record::key("active", &Army::active).or_default());
void to_json(record::Writer& out, const Army& v) {
    ARMY.write(out, v);
}
bool from_json(record::Reader& in, Army& v) {
    return ARMY.read(in, v);
}

struct World {
    std::vector<Army> armies;
    std::vector<std::uint64_t> fog;
    std::uint32_t next_uid = 0;
};
constexpr auto WORLD = record::table<World>("World", record::key("armies", &World::armies),
                                            record::key("fog", &World::fog),
                                            record::key("next_uid", &World::next_uid));
void to_json(record::Writer& out, const World& v) {
    WORLD.write(out, v);
}
bool from_json(record::Reader& in, World& v) {
    return WORLD.read(in, v);
}

// 150 armies of 12 troops (about 8,000 values) and 2,000 fog words.
World make_world() {
    World w;
    // A fixed start value gives the same world on each run. It must not be zero, because shifts
    // and exclusive-ors of zero stay zero.
    std::uint64_t x = 88172645463325252ull;
    // Each call advances x by one xorshift step, so adding, dropping or moving a draw below
    // changes all the values drawn after it.
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (std::uint32_t a = 0; a < 150; ++a) {
        Army army;
        army.uid = a + 1;
        army.name = "Army of the " + std::to_string(next() % 1000) + " Hills";
        // The braces fix left-to-right evaluation, so the first draw is the first coordinate. A
        // draw of 701 would be 7.01 in hundredths and about 100.142857 in sevenths.
        army.pos = {static_cast<float>(next() % 40000) / 100.0f,
                    static_cast<float>(next() % 40000) / 7.0f};
        for (int t = 0; t < 12; ++t) {
            // Braces keep the draws in field order here too. The xp draw becomes signed before the
            // subtraction, so it runs from -50000 to 49999 and both signs occur.
            army.troops.push_back(Troop{static_cast<std::uint32_t>(next() % 300),
                                        static_cast<std::uint32_t>(next() % 5000),
                                        static_cast<std::int32_t>(next() % 100000) - 50000,
                                        static_cast<float>(next() % 1000) / 1000.0f});
        }
        // Armies 0, 3, 6 and so on up to 147 get a target, 50 of the 150; the others keep an empty
        // optional and draw nothing here.
        if (a % 3 == 0) army.target = next() % 500;
        army.active = a % 2 == 0;
        w.armies.push_back(std::move(army));
    }
    // Fog words take the whole 64-bit draw, so many of them are 19 or 20 digits long as text.
    for (int i = 0; i < 2000; ++i) w.fog.push_back(next());
    // The uids above run from 1 to 150, so 151 is the next free one.
    w.next_uid = 151;
    return w;
}

// The function-local static is built once, at the first call, and callers share it by reference.
const World& world() {
    static const World w = make_world();
    return w;
}

const std::string& world_text() {
    static const std::string text = record::to_text(world());
    return text;
}

void BM_WriteText(benchmark::State& state) {
    std::string buf;
    for (auto _ : state) {
        // append_text adds to what the buffer holds, so without this the text would grow with each
        // iteration. In practice clearing keeps the capacity, so later iterations need not
        // allocate it again.
        buf.clear();
        record::append_text(buf, world());
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * world_text().size()));
}
BENCHMARK(BM_WriteText);

// Many short lines appended to one text, each by a writer of its own, beside
// appending the same finished lines.
constexpr int LINES = 20000;

// The library is entered once per line here, so any fixed cost of a write is paid 20,000 times in
// an iteration.
void BM_WriteLinesWriterEach(benchmark::State& state) {
    std::string buf;
    for (auto _ : state) {
        buf.clear();
        for (int i = 0; i < LINES; ++i) {
            // The values are 0, 7919, 15838 and so on up to 158372081, so the lines differ in
            // length.
            record::append_text(buf, std::int64_t{i} * 7919);
            buf.push_back('\n');
        }
        benchmark::DoNotOptimize(buf.data());
    }
    // The buffer is cleared at the start of an iteration and not at its end, so its size here is
    // that of one full set of lines.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_WriteLinesWriterEach);

void BM_WriteLinesYardstickAppend(benchmark::State& state) {
    std::vector<std::string> lines;
    // Converting the numbers before the timed loop leaves just the appends to measure, with the
    // same digits and line ends as the benchmark above.
    for (int i = 0; i < LINES; ++i) lines.push_back(std::to_string(std::int64_t{i} * 7919) + "\n");
    std::string buf;
    for (auto _ : state) {
        buf.clear();
        for (const auto& line : lines) buf.append(line);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_WriteLinesYardstickAppend);

void BM_WriteTextAndHash(benchmark::State& state) {
    std::string buf;
    for (auto _ : state) {
        buf.clear();
        record::append_text(buf, world());
        // The hash runs over the finished text, so the gap to BM_WriteText is the price of that
        // extra pass.
        benchmark::DoNotOptimize(record::fnv1a64(buf));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * world_text().size()));
}
BENCHMARK(BM_WriteTextAndHash);

void BM_WriteValueTree(benchmark::State& state) {
    for (auto _ : state) {
        // The tree dies at the end of the loop body, so freeing it is part of the measured time.
        record::Value v = record::to_value(world());
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_WriteValueTree);

void BM_ReadText(benchmark::State& state) {
    const std::string& text = world_text();
    for (auto _ : state) {
        auto w = record::from_text<World>(text);
        // A failed read ends early, which would look like a very fast one, so it is reported as an
        // error.
        if (!w) state.SkipWithError("the world does not read back");
        benchmark::DoNotOptimize(w);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadText);

void BM_ReadValueTree(benchmark::State& state) {
    // Built before the loop, so the time covers turning the tree into structs and not making the
    // tree.
    const record::Value tree = record::to_value(world());
    for (auto _ : state) {
        auto w = record::from_value<World>(tree);
        if (!w) state.SkipWithError("the world does not read back");
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_ReadValueTree);

// Stops at the generic tree without filling any struct; set beside BM_ReadText it separates the
// cost of the two ways of reading.
void BM_ParseTree(benchmark::State& state) {
    const std::string& text = world_text();
    for (auto _ : state) {
        auto v = record::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTree);

}  // namespace bench
