// Parsing a generated package of 2,000 unit and item files, 500 trigger
// files, 500 dialog files and 20 maps (`Package::parse`) against toml++
// parsing the same texts alone.
#include <benchmark/benchmark.h>
#include <toml++/toml.h>

#include <string>
#include <vector>

#include "pack/load/package.h"

namespace {

// Each file holds two tables, so the 2,000 files give 4,000 units and items. The kind serves as
// table name, id prefix and text key prefix: kind "unit" with i = 7 gives the ids unit7_0 and
// unit7_1, both with cost 107.
std::string unit_file(int i, const char* kind, const char* base) {
    std::string out;
    for (int k = 0; k < 2; ++k) {
        const std::string id = std::string(kind) + std::to_string(i) + "_" + std::to_string(k);
        out += "[[" + std::string(kind) + "]]\nid = \"" + id + "\"\nbase = \"" + base +
               "\"\nname = \"" + kind + "." + id + "\"\ndescription = \"" + kind + "." + id +
               ".d\"\ncost = " + std::to_string(100 + i) + "\n\n";
    }
    return out;
}

// The number is part of each variable name and trigger id, which keeps them unique across the 500
// files. The first trigger opens talk_<i>, the dialog that dialog_file(i) defines, so both must be
// generated over the same range.
std::string trigger_file(int i) {
    const std::string n = std::to_string(i);
    return "[vars]\nseen_" + n + " = false\ncount_" + n + " = 0\nlevel_" + n +
           " = 3\n\n"
           "[[trigger]]\nid = 'meet_" +
           n +
           "'\nwhen = { event = 'hero_meets_army', army = 'guard' }\n"
           "if = [{ var = 'count_" +
           n +
           "', op = '<', value = 3 }, { gold = 10 }]\n"
           "then = [{ dialog = 'talk_" +
           n + "' }, { add = 'count_" + n +
           "', value = 1, max = 5 }, { give_gold = 25 }]\nonce = false\n\n"
           "[[trigger]]\nid = 'enter_" +
           n +
           "'\nwhen = { event = 'hero_enters', at = [3, 4] }\n"
           "then = [{ set = 'seen_" +
           n + "', value = true }, { army_goal = 'guard', patrol = [[4, 5], [9, 5]] }]\n";
}

// The dialog id and its title and text keys carry the number, while the choices use the same ids
// and keys in every file.
std::string dialog_file(int i) {
    const std::string n = std::to_string(i);
    return "[[dialog]]\nid = 'talk_" + n + "'\ntitle = 'talk_" + n + ".title'\ntext = 'talk_" + n +
           ".text'\nspeaker = 'ka:knight'\n\n"
           "[[dialog.choice]]\nid = 'pay'\ntext = 'talk.pay'\nif = [{ gold = 10 }]\n"
           "then = [{ give_gold = -10 }]\n\n"
           "[[dialog.choice]]\nid = 'fight'\ntext = 'talk.fight'\n"
           "then = [{ start_battle = 'guard', rules = 'ka' }]\n\n"
           "[[dialog.choice]]\nid = 'leave'\ntext = 'talk.leave'\n";
}

std::string map_file(int i) {
    // The plain keys have to come before [hero]: in TOML a key after a table header belongs to
    // that table.
    std::string out =
        "title = \"map" + std::to_string(i) +
        ".title\"\nstart_date = \"1300-04-01\"\n"
        "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n\n"
        "[hero]\ncell = [25, 25]\nclasses = [\"knight\"]\ngold = 300\nmana = 20\n\n";
    // The 20 armies stand side by side in one row, from [0, 40] to [19, 40], so no two share a
    // cell.
    for (int a = 0; a < 20; ++a)
        out += "[[army]]\nid = \"army" + std::to_string(a) + "\"\nname = \"army.name\"\ncell = [" +
               std::to_string(a) + ", 40]\nfaction = \"enemy\"\nmodel = \"bandits\"\ngold = 60\n" +
               "troops = [{ unit = \"ka:bandit\", level = 1, count = 3 }]\n\n";
    // The 100 objects fill two rows of 50 cells: o = 73 gives [23, 1].
    for (int o = 0; o < 100; ++o)
        out += "[[object]]\nkind = \"trees\"\ncell = [" + std::to_string(o % 50) + ", " +
               std::to_string(o / 50) + "]\n";
    // [victory] can follow the arrays of tables because a TOML header names its path from the
    // root, so it does not end up inside the last object.
    return out + "\n[victory]\nkind = \"defeat_all\"\n";
}

std::string events_file() {
    std::string out;
    // The start times run from 0 to 540 in steps of 60. Each [event.conditions] and
    // [event.results] attaches to the [[event]] opened just before it, so the three must stay
    // together.
    for (int e = 0; e < 10; ++e)
        out += "[[event]]\nkind = 1\nstart_time = " + std::to_string(e * 60) +
               "\n[event.conditions]\ngold = -500\nbuildings = [1, 2, 3]\n"
               "[event.results]\nlight_lanterns = [1, 2, 300, 0]\nexperience = 50\n";
    return out;
}

// One set of texts in two forms: files is the input of Package::parse, texts that of toml++ alone.
// bytes is the total size of the texts, without the paths, and serves both benchmarks as the
// amount processed.
struct Generated {
    pack::files::Files files;
    std::vector<std::string> texts;
    std::size_t bytes = 0;
};

// Generated on the first call and then shared. Both benchmarks fetch it before their loops, so the
// work of making the texts stays out of the measured time.
const Generated& generated() {
    static const Generated g = [] {
        Generated out;
        const auto put = [&](std::string path, std::string text) {
            // The size is counted and the bytes are copied into files before the text is moved
            // into texts; moving it earlier would leave the other two with an emptied string.
            out.bytes += text.size();
            out.files.insert(std::move(path), pack::files::Bytes(text.begin(), text.end()));
            out.texts.push_back(std::move(text));
        };
        put("package.toml",
            "id = \"bench\"\nversion = \"1.0.0\"\nformat = 1\ntitle = \"Bench\"\n"
            "author = \"A\"\nlicense = \"MIT\"\n");
        for (int i = 0; i < 1000; ++i) {
            put("units/u" + std::to_string(i) + ".toml", unit_file(i, "unit", "ka:knight"));
            put("items/i" + std::to_string(i) + ".toml", unit_file(i, "item", "ka:item/ruby"));
        }
        for (int i = 0; i < 500; ++i) {
            put("triggers/t" + std::to_string(i) + ".toml", trigger_file(i));
            put("dialogs/d" + std::to_string(i) + ".toml", dialog_file(i));
        }
        for (int i = 0; i < 20; ++i) {
            const std::string dir = "maps/m" + std::to_string(i) + "/";
            put(dir + "map.toml", map_file(i));
            put(dir + "events.kam.toml", events_file());
        }
        return out;
    }();
    return g;
}

void BM_PackageParse(benchmark::State& state) {
    const Generated& g = generated();
    std::size_t diagnostics = 0, triggers = 0;
    for (auto _ : state) {
        // Package::parse takes the files by move, so every iteration needs a fresh copy, and the
        // clock is stopped while it is made.
        state.PauseTiming();
        pack::files::Files files = g.files;
        state.ResumeTiming();
        auto [package, report] = pack::load::Package::parse(std::move(files));
        // Overwritten on every pass, so the counters show the last one. The input is the same each
        // time, and a sudden change in either number points to different parsing, not different
        // speed.
        diagnostics = report.items.size();
        triggers = package.triggers.size();
        // Keeps the optimiser from discarding the result. The package and the report are destroyed
        // at the end of the loop body with the clock running, so freeing them is part of the time.
        benchmark::DoNotOptimize(package);
    }
    state.counters["diagnostics"] = static_cast<double>(diagnostics);
    state.counters["triggers"] = static_cast<double>(triggers);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.bytes));
}
// Real time makes the rates follow the wall clock instead of the CPU time of the benchmark's
// thread.
BENCHMARK(BM_PackageParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the TOML library parsing every text alone.
void BM_TomlParseAlone(benchmark::State& state) {
    const Generated& g = generated();
    for (auto _ : state) {
        for (const std::string& text : g.texts) {
            // Each table is freed before the next text is parsed, whereas the package above keeps
            // its results together until the end of the pass.
            auto table = ::toml::parse(text);
            benchmark::DoNotOptimize(table);
        }
    }
    // The same byte count as in BM_PackageParse, so the two throughput figures can be compared
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.bytes));
}
BENCHMARK(BM_TomlParseAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
