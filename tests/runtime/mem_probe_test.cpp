/*
 * Checks a process-wide registry of estimated texture sizes, kept in bytes under a name, and the
 * reading of the process's resident memory. `set_texture` adds, replaces or, with size 0, removes
 * an entry; `textures_total`, `largest` and `texture_text` all read that same registry. Tests that
 * fill it clear their names before and after, since the exact totals would include leftovers. The
 * status parser works on plain text, so its odd cases need no real process.
 */
#include "runtime/mem_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The registry is process-wide: each test clears the names it uses.
void clear(std::initializer_list<const char*> names) {
    for (const char* n : names) mem_probe::set_texture(n, 0);
}

TEST(MemProbe, SetReplaceAndRemove) {
    clear({"ground cache", "water pictures", "crt target"});
    EXPECT_EQ(mem_probe::texture_text(3), "gpu_tex_est_mb=0.0 top=[]");
    mem_probe::set_texture("crt target", 0);  // not there: nothing happens
    EXPECT_EQ(mem_probe::textures_total(), 0u);

    mem_probe::set_texture("ground cache", 8u << 20);
    mem_probe::set_texture("water pictures", 3u << 20);
    mem_probe::set_texture("ground cache", 4u << 20);  // replaces
    // The second "ground cache" value replaces the first: 4 + 3 = 7 MB, not 15.
    EXPECT_EQ(mem_probe::textures_total(), 7u << 20);
    EXPECT_EQ(mem_probe::texture_text(5),
              "gpu_tex_est_mb=7.0 top=[ground cache:4.0, water pictures:3.0]");

    mem_probe::set_texture("ground cache", 0);
    EXPECT_EQ(mem_probe::textures_total(), 3u << 20);
    clear({"water pictures"});
    EXPECT_EQ(mem_probe::textures_total(), 0u);
}

TEST(MemProbe, LargestFirstThenByName) {
    clear({"a", "b", "c", "d"});
    mem_probe::set_texture("c", 100);
    mem_probe::set_texture("b", 300);
    mem_probe::set_texture("d", 100);
    mem_probe::set_texture("a", 100);
    using List = std::vector<std::pair<std::string, std::uint64_t>>;
    // The three entries of 100 were added as c, d, a and come back by name. This tie rule also
    // makes the cut at two entries predictable.
    EXPECT_EQ(mem_probe::largest(10), (List{{"b", 300}, {"a", 100}, {"c", 100}, {"d", 100}}));
    EXPECT_EQ(mem_probe::largest(2), (List{{"b", 300}, {"a", 100}}));
    EXPECT_EQ(mem_probe::largest(0), List{});
    clear({"a", "b", "c", "d"});
}

TEST(MemProbe, TextRoundsToOneDecimalAndCutsTheList) {
    clear({"map freeze copy", "crt glow", "bent view target"});
    mem_probe::set_texture("map freeze copy", 1572864);  // 1.5 MB
    mem_probe::set_texture("crt glow", 104858);          // 0.1 MB
    mem_probe::set_texture("bent view target", 52428);   // just under 0.05 MB
    // The list is cut to two entries, but the total still counts the third: 1572864 + 104858 +
    // 52428 = 1730150 bytes, just under 1.65 MB, which prints as 1.6.
    EXPECT_EQ(mem_probe::texture_text(2),
              "gpu_tex_est_mb=1.6 top=[map freeze copy:1.5, crt glow:0.1]");
    clear({"map freeze copy", "crt glow", "bent view target"});
}

TEST(MemProbe, ResidentMemoryFromStatusText) {
    struct Case {
        std::string text;
        std::optional<std::uint64_t> want;
    };
    // The first line whose first word is exactly "VmRSS:" decides, so 77 wins over the later 1.
    // The number may carry a plus sign but no minus or trailing letter, and must fit 64 bits:
    // 18446744073709551615 is the largest accepted, and one more gives nothing.
    const Case cases[] = {
        {"Name:\tmorvek\nVmPeak:\t  99 kB\nVmRSS:     12345 kB\nVmData: 5 kB\n", 12345},
        {"VmRSS:\t+77 kB\r\nVmRSS: 1 kB\n", 77},
        {"VmRSS: 5 kB", 5},
        {"VmRSS:     -12 kB\n", std::nullopt},
        {"VmRSS:\n", std::nullopt},
        {"VmRSS:      \n", std::nullopt},
        {"VmRSS: 12a kB\n", std::nullopt},
        {"VmRSS: 18446744073709551616 kB\n", std::nullopt},
        {"VmRSS: 18446744073709551615 kB\n", 18446744073709551615u},
        {"VmRSS:12 kB\n", std::nullopt},  // the first word takes the number with it
        {"VmRSSX: 12 kB\nVmRSS: 9 kB\n", 9},
        {"vmrss: 12 kB\n", std::nullopt},
        {"Name: x\nVmHWM: 5 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(mem_probe::rss_kb_from_status(c.text), c.want) << c.text;
}

TEST(MemProbe, ResidentMemoryOfThisProcess) {
    auto mb = mem_probe::rss_mb();
    ASSERT_TRUE(mb.has_value());
    // The bounds are wide, 0.5 MB to 64 GB, because the value depends on the running process. They
    // catch a wrong unit rather than a small error.
    EXPECT_GT(*mb, 0.5f);
    EXPECT_LT(*mb, 65536.0f);
}

}  // namespace
