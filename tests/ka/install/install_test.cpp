/*
 * Pins how a game folder is loaded into a KaInstall, using small installs written to temporary
 * folders. KaInstall::load reads four ini tables, the map folder and an optional settings file; a
 * missing table or map folder fails the load, while a bad entry is only skipped with a warning on
 * stderr. pe_file_offset finds where an address of the executable lies in its file, and drain_rule
 * reads the byte there, or falls back to the global ini. read_tables does the table part alone,
 * through a reader the caller supplies.
 */
#include "ka/install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ka/files.h"
#include "ka/text.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ka::KaError;
using ka::install::drain_rule;
using ka::install::KaInstall;
using ka::install::pe_file_offset;
using ka::install::PlayOptions;
using testing_support::TempDir;
using testing_support::write_file;

using Bytes = std::vector<std::uint8_t>;

// An ini file as the older game keeps it: Windows-1251, CR LF.
void write_table(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    // The sources hold UTF-8, so the text has to be converted before it is written; Cyrillic
    // letters then take one byte each.
    const auto bytes = ka::text::encode_any(text);
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Builds the ini in memory, without a file or a change of encoding. An empty list gives an ini
// with no sections.
ka::ini::Ini parsed(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return ka::ini::Ini::parse(text);
}

// A small install: three units (one with a bad GlobalIndex), one item, two
// spell sections of which one qualifies, a bad unit id in the AI table and
// two maps.
void write_small_install(const fs::path& dir) {
    // The "x" in Army1 is there to cause a warning; the load must still succeed.
    write_table(dir / "_Global.ini", {"[GlobalOptions]", "MinSpellLife=15", "BattleEndTurn=30",
                                      "[AIArmyGeneration]", "Army1=1,x"});
    write_table(
        dir / "Rus_Units.ini",
        {"[1 Витязь]", "GlobalIndex=1", "Name=Витязь", "StartExpirience=10", "Cost=100",
         "[2 Лучник]", "GlobalIndex=2", "Name=Лучник", "StartExpirience=5", "Cost=50",
         "[3 Без номера]", "GlobalIndex=нет", "Name=Без номера", "StartExpirience=1", "Cost=1"});
    // The lower-case name is deliberate: the loader asks for Rus_Artefacts.ini, so this file is
    // found only if the lookup ignores case.
    write_table(dir / "rus_artefacts.ini", {"[1 Меч]", "GlobalIndex=1", "Icon=sword.bmp",
                                            "Name=Меч", "Type=Weapon", "Cost=10"});
    write_table(dir / "Rus_Spells.ini", {"[1 Заживление]", "Name=Заживление", "Type=Life",
                                         "CostGold=20", "[2 Заметки]", "Name=Заметки"});
    // Empty files are enough, as the load takes just the names here. The two spellings of the
    // extension check that its case does not matter.
    write_file(dir / "Maps_Rus/Второй.kam", "");
    write_file(dir / "Maps_Rus/First.KAM", "");
}

KaInstall loaded(const fs::path& dir) {
    auto in = KaInstall::load(dir);
    if (!in) {
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // So the failure is recorded and an empty install returned, and callers should assert
        // sizes before indexing.
        ADD_FAILURE() << in.error();
        return {};
    }
    return std::move(*in);
}

TEST(InstallLoad, SmallInstallWithItsWarnings) {
    const TempDir dir;
    write_small_install(dir.path());
    // The capture must start before the load, because the warnings are written while it runs.
    testing::internal::CaptureStderr();
    const KaInstall in = loaded(dir.path());
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(in.root, dir.path());
    // The third unit is dropped for its bad GlobalIndex, and the other two keep their order.
    ASSERT_EQ(in.units.size(), 2u);
    EXPECT_EQ(in.units[0].name, "Витязь");
    EXPECT_EQ(in.units[1].global_index, 2u);
    ASSERT_EQ(in.artefacts.size(), 1u);
    EXPECT_EQ(in.artefacts[0].name, "Меч");
    ASSERT_EQ(in.spells.size(), 1u);
    EXPECT_EQ(in.spells[0].name, "Заживление");
    EXPECT_EQ(in.spells[0].id, 1u);
    EXPECT_EQ(in.options.battle_end_turn, 30);
    // Goes with the default play options; the settings file in a later test, with OptValue11=0,
    // brings 100.
    EXPECT_EQ(in.options.price_percent, 120);
    // No executable: MinSpellLife decides the rule variant.
    EXPECT_FALSE(in.options.drain_rule_a);
    EXPECT_FALSE(in.options.drain_rule_b);
    ASSERT_EQ(in.maps.size(), 2u);
    EXPECT_EQ(in.maps[0].name, "First");
    EXPECT_EQ(in.maps[1].name, "Второй");
    // There is no settings file in this install, so these are the defaults.
    EXPECT_EQ(in.play, (PlayOptions{false, false, true}));
    EXPECT_TRUE(in.english);

    EXPECT_THAT(log, testing::HasSubstr("install: _Global.ini: [AIArmyGeneration] Army1=1,x: x "
                                        "is not a unit id, ignored\n"));
    EXPECT_THAT(log, testing::HasSubstr("install: Rus_Units.ini: [3 Без номера] GlobalIndex=нет: "
                                        "not an id, entry skipped\n"));

    // Picture frames by the unit sections' order.
    EXPECT_EQ(in.unit_picture_frame(1), 0u);
    EXPECT_EQ(in.unit_picture_frame(2), 1u);
    // An unknown id gives no frame instead of 0, which is the valid frame of the first unit.
    EXPECT_EQ(in.unit_picture_frame(7), std::nullopt);
}

TEST(InstallLoad, AMissingTableFailsTheLoad) {
    for (const char* name :
         {"_Global.ini", "Rus_Units.ini", "rus_artefacts.ini", "Rus_Spells.ini"}) {
        // A fresh folder in each round keeps exactly one table missing, so the error can only come
        // from that one.
        const TempDir dir;
        write_small_install(dir.path());
        fs::remove(dir / name);
        const auto in = KaInstall::load(dir.path());
        ASSERT_FALSE(in) << name;
        const auto* io = std::get_if<KaError::Io>(&in.error().detail());
        ASSERT_NE(io, nullptr) << in.error();
        // The error carries the name the loader asked for, not the spelling on disk, hence the
        // exception for the artefacts table.
        EXPECT_EQ(fs::path(io->path).filename().string(),
                  name == std::string("rus_artefacts.ini") ? "Rus_Artefacts.ini" : name);
    }
    const TempDir dir;
    write_small_install(dir.path());
    fs::remove_all(dir / "Maps_Rus");
    const auto in = KaInstall::load(dir.path());
    ASSERT_FALSE(in);
    EXPECT_EQ(in.error().message(),
              "cannot read " + (dir / "Maps_Rus").string() + ": No such file or directory");
    // A table that is a folder or a pipe is refused unread; one past its bound too.
    fs::create_directories(dir / "Maps_Rus");
    const auto spells = dir / "Rus_Spells.ini";
    fs::remove(spells);
    fs::create_directories(spells);
    EXPECT_EQ(KaInstall::load(dir.path()).error().message(),
              "cannot read " + spells.string() + ": not a regular file");
    fs::remove(spells);
    // Opening a pipe that has no writer would block for good, so the type must be checked before
    // the file is opened. A loader that opens first would hang here.
    ASSERT_EQ(::mkfifo(spells.c_str(), 0600), 0);
    EXPECT_EQ(KaInstall::load(dir.path()).error().message(),
              "cannot read " + spells.string() + ": not a regular file");
    fs::remove(spells);
    { std::ofstream(spells.string()) << "x"; }
    // One byte over the bound is the smallest size to be refused. Resizing sets the length without
    // writing the data, and the stream above is closed by its own braces first.
    fs::resize_file(spells, ka::files::TABLE_CAP + 1);
    EXPECT_EQ(KaInstall::load(dir.path()).error().message(),
              "cannot read " + spells.string() + ": the file is too long");
}

TEST(InstallLoad, PlayOptionsFromTheSettingsFile) {
    struct Case {
        std::vector<std::string> lines;
        PlayOptions want;
    };
    // Options 9, 10 and 11 fill the three flags in order, and only the value 1 turns one on, with
    // spaces allowed. A missing OptValue11 means true but an empty one means false. The last key
    // and the last [Options] section decide, so a trailing empty section brings back the defaults.
    const std::vector<Case> cases = {
        {{"[Options]", "OptValue9=1", "OptValue10=1", "OptValue11=1"}, {true, true, true}},
        {{"[Options]", "OptValue11=0"}, {false, false, false}},
        {{"[Options]", "OptValue11="}, {false, false, false}},
        {{"[Options]", "OptValue9=2", "OptValue10= 1 "}, {false, true, true}},
        {{"[Options]", "OptValue9=1", "OptValue9=0"}, {false, false, true}},
        {{"[Options]", "OptValue11=0", "[Options]"}, {false, false, true}},
        {{"[Other]", "OptValue11=0"}, {false, false, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayOptions::from_ini(parsed(c.lines)), c.want) << c.lines.back();
    }

    const TempDir dir;
    write_small_install(dir.path());
    EXPECT_EQ(PlayOptions::read(dir.path()), (PlayOptions{false, false, true}));
    // The same folder is loaded again with a settings file added, so the change in the flags comes
    // from that file.
    write_table(dir / "RUS_KovendarAges.ini", {"[Options]", "OptValue10=1", "OptValue11=0"});
    const KaInstall in = loaded(dir.path());
    EXPECT_EQ(in.play, (PlayOptions{false, true, false}));
    EXPECT_EQ(in.options.price_percent, 100);
}

// A Windows executable whose one section maps `va`..`va + size` to file
// offset 0x400.
struct Pe {
    // Chooses the 64-bit header layout; false gives the 32-bit one, whose optional header is
    // shorter and whose image base is 4 bytes wide.
    bool plus = true;
    std::uint16_t magic = 0;  // 0: the usual one for `plus`
    std::uint64_t image_base = 0x400000;
    std::uint16_t sections = 1;
    std::uint32_t va = 0x84000;
    std::uint32_t virtual_size = 0x1000;
    std::uint32_t raw_size = 0x1000;

    Bytes bytes() const {
        // 0x400 bytes before the section plus 0x1000 of raw data, so the default section ends
        // exactly at the end of the file.
        Bytes b(0x1400, 0);
        // Writes the low `width` bytes of `v`, lowest first: put(0x3C, 0x80, 4) stores 80 00 00
        // 00. The caller must stay inside the buffer, as nothing is checked.
        auto put = [&](std::size_t at, std::uint64_t v, unsigned width) {
            for (unsigned i = 0; i < width; ++i)
                b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        const std::size_t h = 0x80;
        const std::uint16_t optional_size = plus ? 0xF0 : 0xE0;
        b[0] = 'M';
        b[1] = 'Z';
        put(0x3C, h, 4);
        put(h, 0x00004550, 4);
        put(h + 6, sections, 2);
        put(h + 0x14, optional_size, 2);
        put(h + 0x18, magic ? magic : (plus ? 0x20B : 0x10B), 2);
        if (plus) {
            put(h + 0x30, image_base, 8);
        } else {
            put(h + 0x34, image_base, 4);
        }
        // The section table follows the optional header directly, so its place depends on the
        // layout: 0x80 + 0x18 + 0xF0 = 0x188 for 64 bits, 0x178 for 32.
        const std::size_t s = h + 0x18 + optional_size;
        put(s + 8, virtual_size, 4);
        put(s + 12, va, 4);
        put(s + 16, raw_size, 4);
        put(s + 20, 0x400, 4);
        return b;
    }
};

// The default image base 0x400000 plus the section's 0x84000 plus 0x466 inside the section.
constexpr std::uint64_t ADDRESS = 0x484466;

TEST(InstallPe, FileOffsetOfAnAddress) {
    // The section starts at 0x400 in the file, so the address lies at 0x866; the drain rule test
    // patches that same byte.
    const std::uint64_t at = 0x400 + 0x466;
    EXPECT_EQ(pe_file_offset(Pe{}.bytes(), ADDRESS), at);
    EXPECT_EQ(pe_file_offset(Pe{.plus = false}.bytes(), ADDRESS), at);
    // A 64-bit image base above 4 GiB.
    EXPECT_EQ(pe_file_offset(Pe{.image_base = 0x140000000}.bytes(), 0x140084466), at);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes no_mz = Pe{}.bytes();
    no_mz[0] = 'Z';
    Bytes bad_signature = Pe{}.bytes();
    bad_signature[0x82] = 1;
    Bytes short_file = Pe{}.bytes();
    // The header offset occupies bytes 60 to 63, so 63 bytes cut off its last one.
    short_file.resize(63);
    Bytes header_past_end = Pe{}.bytes();
    // The header offset becomes 0xFFFF, far beyond the 0x1400 bytes of the file.
    header_past_end[0x3C] = 0xFF;
    header_past_end[0x3D] = 0xFF;
    Bytes table_cut = Pe{}.bytes();
    // Leaves 20 bytes of the section's entry, which ends just before the field with its file
    // offset.
    table_cut.resize(0x80 + 0x18 + 0xF0 + 20);
    // Each case breaks one condition. Both sizes are exclusive bounds: with a virtual size of
    // 0x466 the last covered byte is 0x465, one short of the address. A base above the address
    // must be refused before subtracting, or the unsigned difference would wrap.
    const std::vector<Case> none = {
        {"short", short_file},
        {"no MZ", no_mz},
        {"bad signature", bad_signature},
        {"header past the end", header_past_end},
        {"other magic", Pe{.magic = 0x107}.bytes()},
        {"address below the base", Pe{.image_base = 0x500000}.bytes()},
        {"no sections", Pe{.sections = 0}.bytes()},
        {"not covered", Pe{.va = 0x90000}.bytes()},
        {"past the raw data", Pe{.raw_size = 0x400}.bytes()},
        {"past the virtual size", Pe{.virtual_size = 0x466}.bytes()},
        {"section table cut", table_cut},
    };
    for (const auto& c : none) EXPECT_EQ(pe_file_offset(c.bytes, ADDRESS), std::nullopt) << c.what;
}

TEST(InstallPe, DrainRuleFromTheExecutableThenTheGlobalIni) {
    // The value is empty on purpose: the presence of the key counts, not what it holds.
    const auto with_key = parsed({"[GlobalOptions]", "MinSpellLife="});
    const auto without = parsed({"[GlobalOptions]", "BattleEndTurn=25"});
    // Only the last [GlobalOptions] section is consulted, so the key in the earlier one does not
    // count.
    const auto earlier_only = parsed({"[GlobalOptions]", "MinSpellLife=5", "[GlobalOptions]"});
    const TempDir dir;

    // No executable: the ini decides.
    EXPECT_FALSE(drain_rule(dir.path(), with_key));
    EXPECT_TRUE(drain_rule(dir.path(), without));
    EXPECT_TRUE(drain_rule(dir.path(), earlier_only));
    EXPECT_TRUE(drain_rule(dir.path(), parsed({})));

    Bytes exe = Pe{}.bytes();
    // 0xE9 at the address gives false and another byte gives true. Each check passes the ini that
    // would answer the opposite, which proves that the executable takes precedence.
    exe[0x866] = 0xE9;
    write_file(dir / "kovendarages.EXE", std::string(exe.begin(), exe.end()));
    EXPECT_FALSE(drain_rule(dir.path(), without));
    exe[0x866] = 0x90;
    write_file(dir / "kovendarages.EXE", std::string(exe.begin(), exe.end()));
    EXPECT_TRUE(drain_rule(dir.path(), with_key));

    // Not mapped, or mapped past the end of the file: the ini again.
    const Bytes unmapped = Pe{.va = 0x90000}.bytes();
    write_file(dir / "kovendarages.EXE", std::string(unmapped.begin(), unmapped.end()));
    EXPECT_FALSE(drain_rule(dir.path(), with_key));
    // The headers survive and still map the address to 0x866, but the file now ends at 0x800, so
    // there is no byte to read.
    exe.resize(0x800);
    write_file(dir / "kovendarages.EXE", std::string(exe.begin(), exe.end()));
    EXPECT_FALSE(drain_rule(dir.path(), with_key));
    EXPECT_TRUE(drain_rule(dir.path(), without));

    // The load copies the variant into both flags.
    write_small_install(dir.path());
    // The byte at 0x866 is zero here, so the rule is true although the small install's _Global.ini
    // has MinSpellLife.
    exe = Pe{}.bytes();
    write_file(dir / "kovendarages.EXE", std::string(exe.begin(), exe.end()));
    const KaInstall in = loaded(dir.path());
    EXPECT_TRUE(in.options.drain_rule_a);
    EXPECT_TRUE(in.options.drain_rule_b);
}

TEST(InstallLoad, ReadTablesThroughAReader) {
    const TempDir dir;
    write_small_install(dir.path());
    // Serves the tables from the same folder and reports an absent one as nullopt, which
    // read_tables has to turn into an error.
    const auto reader = [&](std::string_view name) -> std::optional<Bytes> {
        auto path = ka::install::find(dir.path(), name);
        if (!path) return std::nullopt;
        const std::string s = testing_support::read_file(*path);
        return Bytes(s.begin(), s.end());
    };
    testing::internal::CaptureStderr();
    const auto tables = ka::install::read_tables(dir.path(), reader);
    // The tables still hold the bad unit entry, but this path skips it without the warning that
    // the full load writes.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(tables) << tables.error();
    EXPECT_EQ(tables->units.size(), 2u);
    EXPECT_EQ(tables->artefacts.size(), 1u);

    const auto lacking =
        ka::install::read_tables(dir.path(), [&](std::string_view name) -> std::optional<Bytes> {
            // Hides one table while the file stays on disk, so the failure shows that read_tables
            // relies on the reader alone.
            if (name == "Rus_Artefacts.ini") return std::nullopt;
            return reader(name);
        });
    ASSERT_FALSE(lacking);
    EXPECT_EQ(lacking.error().message(), "cannot read " + (dir / "Rus_Artefacts.ini").string() +
                                             ": No such file or directory");
}

}  // namespace
