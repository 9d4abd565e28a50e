// Reading a generated 2,000-unit table from its Windows-1251 bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ka/data/units.h"
#include "ka/ini.h"
#include "ka/text.h"

namespace {

std::vector<std::uint8_t> generated_table(int units) {
    std::string text;
    for (int i = 1; i <= units; ++i) {
        const std::string n = std::to_string(i);
        // NextUnit1 ties the units into a ring: i % units + 1 gives 2 for unit 1 and wraps to 1
        // for the last, so it names a unit the table holds.
        text += "[" + n + "]\r\nGlobalIndex=" + n + "\r\nName=Мечник " + n +
                "\r\nDescript=Ветеран с мечом и щитом, отряд " + n + ".\r\nIconIndex=" + n +
                "\r\nCost=50\r\nCostMultipler=100\r\n"
                "StartExpirience=35\r\nLevelMultipler=140\r\nHits=50\r\nAttackBlow=20\r\n"
                "DefenceBlow=9\r\nDefenceShot=6\r\nProtectLife=5\r\nProtectDeath=5\r\n"
                "ProtectElemental=5\r\nInitiative=8\r\nManevres=1\r\nNature=Rogue\r\n"
                "Bonus=Counterblow\r\nMagic=LifeMagic\r\nd-Hits=5\r\nd-AttackBlow=2\r\n"
                "d-DefenceBlow=1\r\nNextUnit1=Мечник " +
                std::to_string(i % units + 1) + "\r\nNextUnit1Level=2\r\nKey=unit" + n + "\r\n";
    }
    // The text holds only ASCII and Russian letters, so encode_any gives Windows-1251 and not its
    // UTF-8 fallback.
    return ka::text::encode_any(text);
}

void BM_ReadUnitTable(benchmark::State& state) {
    const auto bytes = generated_table(2000);
    // The table is built before the loop and stays out of the timing; parsing the text, reading
    // the units and freeing both are timed. DoNotOptimize keeps the unused result from being
    // optimized away.
    for (auto _ : state) {
        const auto ini = ka::ini::Ini::from_cp1251(bytes);
        auto loaded = ka::data::parse_units(ini);
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadUnitTable)->Unit(benchmark::kMillisecond);

}  // namespace
