// The map check on the largest map the limits allow (800 × 800 cells, 255
// buildings, armies and points, 5000 events with texts and their own
// pictures, 32 named characters), with names from the built-in content and
// an art palette; beside it one payload write and read of the same map, the
// yardstick (the self-check is about two of them).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "editor/defaults.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "editor/validate/validate.h"
#include "ka/gfx.h"
#include "rules/content/content.h"

namespace {

namespace pal = editor::palette;
using ka::kam::Scenario;

// The largest side the map check accepts. largest_map repeats it as plain numbers in the object
// columns and rows and in the 50-cell building grid, so a smaller value here would put records
// outside the map.
constexpr std::uint32_t LARGEST_SIDE = 800;

struct Fixture {
    pal::Names names;
    pal::Palette palette;
    Scenario map;  // no issue but warnings
};

// Every map object class 1 to 12 with sprites 0 to 15, and each building
// picture type with variants 0 to 3 at its default size.
pal::Palette art_palette() {
    ka::gfx::ObjectSprites sprites;
    for (std::uint32_t c = 1; c <= 12; ++c) {
        for (std::uint32_t n = 0; n < 16; ++n) {
            ka::gfx::ObjectSprite o;
            o.first_code = c;
            o.second_code = n;
            sprites.sprites.push_back(o);
        }
    }
    for (std::uint8_t type = 0; type < 16; ++type) {
        for (std::uint32_t variant = 0; variant < 4; ++variant) {
            ka::gfx::ObjectSprite b;
            b.kind = 1;
            b.first_code = type;
            b.second_code = variant;
            // largest_map gives its buildings this same size; with another one here the check
            // would add a size warning for them.
            const std::uint8_t d = pal::default_size(type);
            b.extra = {d, 0, 0, 0, d, 0, 0, 0};
            sprites.sprites.push_back(b);
        }
    }
    return pal::Palette::from_sprites(sprites);
}

// Walks round the unit list, so a large i still gives a known unit: with 40 units, i = 41 gives
// the second. The list must not be empty, since its size is the divisor.
std::uint8_t unit_id(const pal::Names& n, std::size_t i) {
    return static_cast<std::uint8_t>(n.units[i % n.units.size()].id);
}

Scenario largest_map(const pal::Names& names) {
    Scenario s = editor::defaults::new_scenario({LARGEST_SIDE, LARGEST_SIDE, 6});
    for (std::uint32_t y = 0; y < LARGEST_SIDE; ++y) {
        for (std::uint32_t x = 0; x < LARGEST_SIDE; ++x) {
            // Patches 9 cells wide and 7 high, with the code kept in 0-15 by the last step. Cell
            // (20, 8) gives 2 * 31 + 1 * 17 = 79, and 79 % 16 = 15.
            s.terrain[std::size_t{y} * LARGEST_SIDE + x] =
                static_cast<std::uint8_t>((x / 9 * 31 + y / 7 * 17) % 16);
        }
    }
    for (std::uint16_t i = 0; i < 20000; ++i) {
        // x runs through 0-799 again and again while y rises by one every 25 objects, so the last,
        // i = 19999, stands at (799, 799). Sprites 0-15 and classes 1-12 are those of art_palette,
        // so no picture is missing.
        s.objects.push_back({static_cast<std::uint16_t>(i % 800),
                             static_cast<std::uint16_t>(i / 25), static_cast<std::uint8_t>(i % 16),
                             static_cast<std::uint8_t>(1 + i % 12)});
    }
    s.title = "Две реки";
    s.description = "Большая карта для проверки: реки, замки и дороги.";
    for (std::size_t i = 0; i < 32; ++i) {
        s.named_characters.push_back({"Сэр " + std::to_string(i + 1), unit_id(names, i)});
    }
    for (std::size_t i = 0; i < 255; ++i) {
        // One building per 50 × 50 square: no overlaps.
        const auto x = static_cast<std::uint16_t>(20 + (i % 16) * 50);
        // The last building, i = 254, stands at (720, 770). The largest x is 770, which leaves
        // room for the army 10 cells and the point 5 cells to the right.
        const auto y = static_cast<std::uint16_t>(20 + (i / 16) * 50);
        const auto kind = static_cast<std::uint8_t>(i % 16);
        const std::uint8_t d = pal::default_size(kind);
        ka::kam::Building b = editor::defaults::new_building(
            s.header, x, y, kind, kind, static_cast<std::uint8_t>(i % 4), d, d);
        b.name = "Замок " + std::to_string(i + 1);
        b.description = "Старая крепость у реки";
        b.local_event_count = 8;
        for (std::size_t k = 0; k < 8; ++k) {
            // References count from 1. They point at events added further down; the highest is 1 +
            // 254 * 8 + 7 = 2040, within the 5000.
            b.local_events[k] = static_cast<std::uint16_t>(1 + (i * 8 + k) % 5000);
        }
        b.gar[0] = {unit_id(names, i), 0, 10};
        // Starts with 2 units and holds at most 5; a start above the limit would bring a warning.
        b.barracks[0] = {unit_id(names, i + 1), 2, 5};
        b.items[0] = static_cast<std::uint16_t>(names.items[i % names.items.size()].id);
        s.buildings.push_back(b);

        ka::kam::Army a = editor::defaults::new_army(s.header, static_cast<std::uint8_t>(i + 1),
                                                     static_cast<std::uint16_t>(x + 10), y);
        a.name = "Отряд " + std::to_string(i + 1);
        a.leader = unit_id(names, i);
        // The building just added has this number, so the home exists.
        a.home = static_cast<std::uint8_t>(i + 1);
        for (std::size_t k = 0; k < 6; ++k) a.troops[k] = {unit_id(names, i + k), 1, 20};
        s.armies.push_back(a);

        ka::kam::Point p;
        editor::fields::id(p) = static_cast<std::uint8_t>(i + 1);
        p.kind = i % 2 ? ka::kam::LANTERN : ka::kam::EVENT_POINT;
        p.x = static_cast<std::uint16_t>(x + 5);
        p.y = static_cast<std::uint16_t>(y + 5);
        p.event_count = 3;
        for (std::size_t k = 0; k < 3; ++k) p.events[k] = static_cast<std::uint16_t>(1 + i * 3 + k);
        s.points.push_back(p);
    }
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 0x80);
    // Converted once and copied into each event, so building the map costs one conversion instead
    // of 5000.
    const ka::kam::Bytes picture = *editor::events::picture_from_rgba(64, 64, rgba);
    for (std::size_t i = 0; i < 5000; ++i) {
        ka::kam::Event e = editor::events::new_event(s, static_cast<std::uint8_t>(1 + i % 4));
        e.title = "Событие " + std::to_string(i + 1) + "%+flag" + std::to_string(i % 50);
        e.question = "Вы согласны помочь?";
        e.message = "Жители деревни благодарят вас и дарят припасы в дорогу.";
        e.conditions.confirm_question = 1;
        e.conditions.buildings[0] = static_cast<std::uint8_t>(1 + i % 255);
        e.results.units_add[0] = unit_id(names, i);
        // Event i + 1 chains to the next one and the last, i = 4999, back to 1, which makes a
        // single ring of 5000 events.
        e.results.chained_event = static_cast<std::uint16_t>(1 + (i + 1) % 5000);
        editor::fields::set_lantern(e.results, 0, static_cast<std::uint16_t>(1 + i % 255));
        if (i % 10 == 0) {
            editor::events::set_opcode(e, true, 1);
            e.results.gold = 85;  // the field edited
        }
        e.picture = picture;
        s.events.push_back(e);
    }
    return s;
}

// Built once, on the first call, and shared by the benchmarks, which fetch it before their loop so
// that building it is not timed. The names must be filled before the map, which draws its unit and
// item ids from them.
const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture out;
        out.names = pal::Names::from_content(rules::content::Content::builtin());
        out.palette = art_palette();
        out.map = largest_map(out.names);
        return out;
    }();
    return f;
}

void BM_ValidateLargestMap(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<editor::validate::Issue> found;
    for (auto _ : state) {
        found = editor::validate::validate(f.map, &f.names, &f.palette);
        benchmark::DoNotOptimize(found);
    }
    // Warnings only, so the self-check ran.
    state.counters["errors"] = editor::validate::has_errors(found) ? 1 : 0;
    state.counters["issues"] = static_cast<double>(found.size());
}
BENCHMARK(BM_ValidateLargestMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with one error in the settings, so that the self-check does not run.
void BM_ValidateLargestMapWithoutSelfCheck(benchmark::State& state) {
    const Fixture& f = fixture();
    // A copy, because the fixture is shared and const. Kinds run from 0 to 2, so 3 gives the one
    // error; the time saved against the run above is roughly the self-check.
    Scenario map = f.map;
    map.header.scenario_kind = 3;
    std::size_t issues = 0;
    for (auto _ : state) {
        auto found = editor::validate::validate(map, &f.names, &f.palette);
        issues = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["issues"] = static_cast<double>(issues);
}
BENCHMARK(BM_ValidateLargestMapWithoutSelfCheck)->Unit(benchmark::kMillisecond);

// Yardstick: one payload write and read of the same map.
void BM_PayloadWriteReadYardstick(benchmark::State& state) {
    const Fixture& f = fixture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto payload = f.map.to_payload();
        // payload is used without a test for failure, so the map has to be one the writer accepts.
        auto read = Scenario::parse_payload(*payload);
        bytes = payload->size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PayloadWriteReadYardstick)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
