// A new package: the id from the folder name, the five starter files byte
// for byte, and failures that leave nothing of this call behind and never
// touch what was there.
#include "studio/newpkg.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "pack/terrain/terrain.h"
#include "support/support.h"

namespace {
namespace newpkg_test {

namespace fs = std::filesystem;
namespace newpkg = studio::newpkg;

// The expected slugs show the rule: letters are lowercased, a run of other characters becomes one
// dash, and dashes at either end are dropped. In "Café au lait" the "é" and the space after it
// form one such run, hence "caf-au-lait". A name that leaves nothing, such as an empty or wholly
// Cyrillic one, falls back to "new-package".
TEST(StudioNewPackage, Slugs) {
    const std::pair<const char*, const char*> cases[] = {
        {"  My First Package!  ", "my-first-package"},
        {"Map_2", "map-2"},
        {"Новый пакет", "new-package"},
        {"--a--b--", "a-b"},
        {"", "new-package"},
        {"Café au lait", "caf-au-lait"},
    };
    for (const auto& [name, slug] : cases) EXPECT_EQ(newpkg::slug(name), slug) << name;
}

// The id is the slug of the name that TheFiveFiles passes in. The title and description are text
// keys, looked up as [package] entries in EN and RU.
const char* const MANIFEST =
    "# A new package (Morvek Studio). Its map is maps/main; its names are in texts/.\n"
    "id = \"my-first-package\"\n"
    "version = \"0.1.0\"\n"
    "format = 1\n"
    "title = \"package.title\"\n"
    "description = \"package.description\"\n"
    "author = \"\"\n"
    "license = \"MIT\"\n"
    "base = \"hearth-update\"\n"
    "requires = []\n"
    "rules = \"ka\"\n";

// The name arrives trimmed and with its quotes escaped for TOML. The tables answer the keys used
// elsewhere: package.title in MANIFEST, main.title and raiders.name in MAP.
const char* const EN =
    "[package]\n"
    "title = \"My \\\"First\\\" Package!\"\n"
    "description = \"A new package made in Morvek Studio.\"\n"
    "\n"
    "[main]\n"
    "title = \"Main map\"\n"
    "description = \"A meadow of grass. The hero stands in its middle; beat the raiders.\"\n"
    "\n"
    "[raiders]\n"
    "name = \"Raiders\"\n";

// The [package] table is the same as in EN, since the name comes from the user; the map and army
// texts are the translated ones.
const char* const RU =
    "[package]\n"
    "title = \"My \\\"First\\\" Package!\"\n"
    "description = \"A new package made in Morvek Studio.\"\n"
    "\n"
    "[main]\n"
    "title = \"Главная карта\"\n"
    "description = \"Луг. Герой стоит посреди него; разбейте разбойников.\"\n"
    "\n"
    "[raiders]\n"
    "name = \"Разбойники\"\n";

// Nothing here depends on the package name, so the size is the same for any package. The army id
// must match the one under [victory], and the hero's cell [25, 25] is the middle of the 50 by 50
// terrain.
const char* const MAP =
    "title = \"main.title\"\n"
    "description = \"main.description\"\n"
    "start_date = \"1300-04-01\"\n"
    "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
    "\n"
    "[hero]\n"
    "cell = [25, 25]\n"
    "classes = [\"knight\"]\n"
    "gold = 300\n"
    "mana = 20\n"
    "\n"
    "# The one enemy army: the victory is beating it.\n"
    "[[army]]\n"
    "id = \"raiders\"\n"
    "name = \"raiders.name\"\n"
    "cell = [40, 40]\n"
    "faction = \"enemy\"\n"
    "model = \"bandits\"\n"
    "gold = 60\n"
    "troops = [{ unit = \"ka:bandit\", level = 1, count = 3 }]\n"
    "\n"
    "[victory]\n"
    "kind = \"defeat_army\"\n"
    "army = \"raiders\"\n";

// Lists folders as well as files, so a stray empty folder also breaks a comparison.
std::vector<std::string> tree(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).string());
    // Directory iteration has no specified order, so the list is sorted before it is compared.
    std::sort(out.begin(), out.end());
    return out;
}

// The folder keeps the trimmed name, quotes included, while the slug appears just as the id in the
// manifest.
TEST(StudioNewPackage, TheFiveFiles) {
    testing_support::TempDir tmp;
    const auto made = newpkg::create(tmp.path(), "  My \"First\" Package!  ");
    ASSERT_TRUE(made) << made.error();
    const fs::path root = tmp / "My \"First\" Package!";
    EXPECT_EQ(*made, root);
    EXPECT_EQ(tree(root), (std::vector<std::string>{"maps", "maps/main", "maps/main/map.toml",
                                                    "maps/main/terrain.png", "package.toml",
                                                    "texts", "texts/en.toml", "texts/ru.toml"}));
    EXPECT_EQ(testing_support::read_file(root / "package.toml"), MANIFEST);
    EXPECT_EQ(testing_support::read_file(root / "texts/en.toml"), EN);
    EXPECT_EQ(testing_support::read_file(root / "texts/ru.toml"), RU);
    const std::string map = testing_support::read_file(root / "maps/main/map.toml");
    EXPECT_EQ(map, MAP);
    // AFailureAfterTheFirstFileRemovesOnlyTheNewFolder relies on this size: its limit of 400 bytes
    // has to stay below it, and above the sizes of the manifest and text files.
    EXPECT_EQ(map.size(), 484u);
    const std::string png = testing_support::read_file(root / "maps/main/terrain.png");
    // The picture is checked by its decoded cells, not its bytes, so a change in how the encoder
    // compresses does not break the test.
    const auto grid = pack::terrain::decode(std::vector<std::uint8_t>(png.begin(), png.end()),
                                            pack::terrain::Palette{});
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->width, 50u);
    EXPECT_EQ(grid->height, 50u);
    // 50 x 50 gives 2500 cells, all of the same code.
    EXPECT_EQ(grid->codes, std::vector<std::uint8_t>(2500, 6));
}

// Writes beyond `bytes` fail (EFBIG) while it lives, also for root.
struct FileSizeLimit {
    // The limit belongs to the whole process, so an object of this type should live no longer than
    // the call under test.
    rlimit old{};
    void (*previous)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets
        // that write return EFBIG, which the code under test can report.
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Lowers the soft limit alone. The hard limit stays as it was, so the destructor can raise
        // the soft one again without privileges.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit is lifted before the old signal handling returns; the other way round, a write in
    // between could still end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
};

// Names are trimmed before they are judged, so " a/b " is reported as "a/b" and " taken " meets
// the existing folder.
TEST(StudioNewPackage, Refusals) {
    testing_support::TempDir tmp;
    testing_support::write_file(tmp / "file", "f");
    fs::create_directories(tmp / "taken");
    testing_support::write_file(tmp / "taken" / "keep.txt", "mine");
    // The link's target does not exist, and fs::exists follows links and would answer no. The name
    // is taken all the same and must be refused.
    fs::create_symlink(tmp / "nowhere", tmp / "dangling");
    struct Case {
        fs::path parent;
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        {tmp.path(), "   ", "The package needs a folder name."},
        {tmp.path(), " a/b ", "a/b: not a folder name."},
        {tmp.path(), "a\\b", "a\\b: not a folder name."},
        {tmp.path(), " .. ", "..: not a folder name."},
        {tmp.path(), ".", ".: not a folder name."},
        {tmp / "missing", "p", (tmp / "missing").string() + ": not a folder."},
        {tmp / "file", "p", (tmp / "file").string() + ": not a folder."},
        {tmp.path(), " taken ", (tmp / "taken").string() + " already exists."},
        {tmp.path(), "dangling", (tmp / "dangling").string() + " already exists."},
    };
    for (const Case& c : cases) EXPECT_EQ(newpkg::create(c.parent, c.name).error(), c.error);
    // The refused call must neither add to the existing folder nor change the file in it.
    EXPECT_EQ(tree(tmp / "taken"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(testing_support::read_file(tmp / "taken" / "keep.txt"), "mine");
}

// The folder itself cannot be made here, yet the error names package.toml, the first file. For
// /proc just the start of the message is compared, leaving the system's reason open.
TEST(StudioNewPackage, AReadOnlyParentFailsOnTheManifest) {
    // A folder nobody can make folders in, root included.
    const auto proc = newpkg::create("/proc", "p");
    ASSERT_FALSE(proc);
    EXPECT_TRUE(proc.error().starts_with("package.toml: ")) << proc.error();
    // Root ignores permission bits, so the rest would not fail for it. The /proc part above has
    // already run by then.
    if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
    testing_support::TempDir tmp;
    fs::create_directories(tmp / "ro");
    // Read and execute without write: the parent can be looked into, but nothing can be created in
    // it.
    fs::permissions(tmp / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const auto r = newpkg::create(tmp / "ro", "p");
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // folder read-only.
    fs::permissions(tmp / "ro", fs::perms::owner_all);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "package.toml: Permission denied");
    EXPECT_TRUE(fs::is_empty(tmp / "ro"));
}

TEST(StudioNewPackage, AFailureAfterTheFirstFileRemovesOnlyTheNewFolder) {
    testing_support::TempDir tmp;
    fs::create_directories(tmp / "other");
    testing_support::write_file(tmp / "other" / "x", "x");
    // The manifest and the text files fit; the map file does not.
    const auto r = [&] {
        // The lambda ends the limit as soon as create returns, so the assertions and the test's
        // own output run under the old one. The map's 484 bytes exceed 400 and its write fails.
        const FileSizeLimit limit(400);
        return newpkg::create(tmp.path(), "p");
    }();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "maps/main/map.toml: File too large");
    // The folder "p" is gone along with the files already written to it, and its neighbour is
    // untouched.
    EXPECT_EQ(tree(tmp.path()), (std::vector<std::string>{"other", "other/x"}));
}

}  // namespace newpkg_test
}  // namespace
