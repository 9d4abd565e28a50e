// The mock hub: the folder it writes, its catalogue against the files on
// disk, and the fixture's cases.
#include "hub/mock.h"

#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hub/validate.h"
#include "ka/kam.h"
#include "support/support.h"

namespace {
namespace hub_mock_tests {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;

// The regular files below a folder, as relative paths with forward slashes, the form the catalogue
// uses. Being a set, the result does not depend on the order in which the system lists a folder.
std::set<std::string> files_under(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), folder).generic_string());
    }
    return out;
}

// Builds a new mock hub for each test and reads its catalogue back from the written index.json, so
// the tests check what is on disk and not what the builder had in memory.
class HubMock : public ::testing::Test {
  protected:
    void SetUp() override {
        auto built = hub::mock::build(folder_);
        // A fatal failure in SetUp makes the framework skip the test's body, so no test runs on a
        // half-built hub.
        ASSERT_TRUE(built) << built.error();
        auto catalog = hub::Catalog::parse(read_file(folder_ / "index.json"));
        ASSERT_TRUE(catalog) << catalog.error();
        catalog_ = std::move(*catalog);
    }
    const hub::Entry& entry(const std::string& id) const {
        const hub::Entry* e = catalog_.entry(id);
        if (e == nullptr) ADD_FAILURE() << id;
        return *e;
    }
    ka::kam::Scenario map(const std::string& path) const {
        auto s = ka::kam::Scenario::load(folder_ / path);
        if (!s) ADD_FAILURE() << path << ": " << s.error();
        // After a failed load an empty scenario is returned, so the failure is recorded and the
        // remaining checks still run.
        return s ? *s : ka::kam::Scenario{};
    }

    TempDir dir_;
    // Initialised from dir_, which must therefore stay declared above it. The subfolder does not
    // exist yet, so the builder has to create it.
    fs::path folder_ = dir_ / "mock-hub";
    hub::Catalog catalog_;
};

// Compares the folder and the catalogue in both directions. Of the 18 files, four are the index,
// the preview and the two mod.json files; ford-outpost adds two maps and north-march six.
TEST_F(HubMock, WritesEighteenFilesThatMatchTheirCatalogue) {
    const auto files = files_under(folder_);
    EXPECT_EQ(files.size(), 18u);
    EXPECT_TRUE(files.contains("index.json"));
    EXPECT_TRUE(files.contains("previews/ford-outpost.png"));
    EXPECT_TRUE(files.contains("mods/varnel-mock/mod.json"));
    EXPECT_TRUE(files.contains("mods/varnel-mercs/mod.json"));

    // The index does not list itself, so it is put in by hand.
    std::set<std::string> listed{"index.json"};
    for (const auto& e : catalog_.entries) {
        std::vector<hub::FileRef> refs = e.files;
        // The preview is held apart from an entry's files; it is added here so that its size and
        // sum are checked in the same way.
        if (e.preview) refs.push_back(*e.preview);
        for (const auto& f : refs) {
            listed.insert(f.path);
            // No value means that the size and the SHA-256 both match.
            EXPECT_EQ(hub::check_sum(folder_ / f.path, f.size, f.sha256, f.path), std::nullopt);
            EXPECT_FALSE(f.wrapped);
            EXPECT_TRUE(f.mirrors.empty());
        }
    }
    // Equal sets rule out a listed file that was not written as well as a written one that is not
    // listed.
    EXPECT_EQ(listed, files);

    std::vector<std::string> ids;
    for (const auto& e : catalog_.entries) ids.push_back(e.id);
    // The order counts too: other tests take ford-outpost as entry 0 and north-march as entry 2.
    EXPECT_EQ(ids, (std::vector<std::string>{"ford-outpost", "black-wood", "north-march",
                                             "varnel-mock", "varnel-mercs", "rotten-castle",
                                             "merc-road", "lost-update"}));
    EXPECT_EQ(catalog_.format, 1u);
    // Pretty, two-space indents.
    EXPECT_EQ(read_file(folder_ / "index.json").substr(0, 20), "{\n  \"format\": 1,\n  \"");
}

TEST_F(HubMock, FixtureCases) {
    // All eight entries are named, so a flag set on the wrong one is caught as well as a missing
    // one.
    const std::map<std::string, bool> translated{{"ford-outpost", true},  {"north-march", true},
                                                 {"rotten-castle", true}, {"black-wood", false},
                                                 {"merc-road", false},    {"lost-update", false},
                                                 {"varnel-mock", false},  {"varnel-mercs", false}};
    for (const auto& [id, flag] : translated) EXPECT_EQ(entry(id).machine_translated, flag) << id;

    // Joins each path with its language, or with "-" where the file has none, so one comparison
    // covers the files, their order and their languages.
    const auto paths = [&](const std::string& id) {
        std::vector<std::string> out;
        for (const auto& f : entry(id).files) out.push_back(f.path + " " + f.lang.value_or("-"));
        return out;
    };
    EXPECT_EQ(paths("ford-outpost"),
              (std::vector<std::string>{"maps/ford-outpost/ru/Hub_Ford.KAm ru",
                                        "maps/ford-outpost/en/Hub_Ford.KAm en"}));
    // All the Russian chapters come before the English ones. When file names repeat, the later
    // file's language is used, so this order decides the answer.
    EXPECT_EQ(
        paths("north-march"),
        (std::vector<std::string>{
            "maps/north-march/ru/Hub_North1.KAm ru", "maps/north-march/ru/Hub_North2.KAm ru",
            "maps/north-march/ru/Hub_North3.KAm ru", "maps/north-march/en/Hub_North1.KAm en",
            "maps/north-march/en/Hub_North2.KAm en", "maps/north-march/en/Hub_North3.KAm en"}));
    EXPECT_EQ(paths("varnel-mock"), (std::vector<std::string>{"mods/varnel-mock/mod.json -"}));

    const hub::Entry& north = entry("north-march");
    EXPECT_EQ(north.kind, hub::Kind::Campaign);
    EXPECT_EQ(north.status, hub::Status::Partial);
    EXPECT_EQ(north.status_note.ru, "Вторая глава без озвучки.");
    EXPECT_EQ(north.about.en, "Chapter one.");
    EXPECT_EQ(north.rating, (hub::Rating{5, 0}));
    // An entry without a rating has no value at all, which is kept distinct from a rating of zero.
    EXPECT_EQ(entry("black-wood").rating, std::nullopt);
    EXPECT_EQ(entry("varnel-mercs").requires_, (std::vector<std::string>{"varnel-mock"}));
    EXPECT_EQ(entry("varnel-mercs").author, "Сообщество");
    EXPECT_EQ(entry("varnel-mercs").base, "Hearth Update 1.2");
    EXPECT_EQ(entry("lost-update").author, "Неизвестный");
    std::set<std::string> authors;
    for (const char* id : {"ford-outpost", "black-wood", "north-march"})
        authors.insert(entry(id).author);
    // Three different names are wanted; a repeated one would make the set smaller.
    EXPECT_EQ(authors.size(), 3u);

    const auto first = map("maps/north-march/ru/Hub_North1.KAm");
    EXPECT_EQ(first.campaign_name, "Сага о Северной марке");
    // The next chapter is given by its bare file name with no language folder, so the Russian and
    // English sets can use the same link.
    EXPECT_EQ(first.next_map, "Hub_North2.KAm");
    EXPECT_EQ(first.header.scenario_kind, 1);
    EXPECT_EQ(first.title, "Пограничная крепость");
    EXPECT_EQ(first.header.width, 40u);
    const auto last = map("maps/north-march/en/Hub_North3.KAm");
    // The chain ends with an empty name. The scenario kind changes along with it: 1 in the first
    // chapter, 2 in the last, and 0 in the map below that has no campaign.
    EXPECT_EQ(last.next_map, "");
    EXPECT_EQ(last.header.scenario_kind, 2);
    EXPECT_EQ(last.campaign_name, "The Saga of the North March");
    EXPECT_EQ(last.description, "Chapter three.");
    EXPECT_EQ(last.terrain_at(0, 0), 6);
    const auto ford = map("maps/ford-outpost/ru/Hub_Ford.KAm");
    EXPECT_EQ(ford.header.scenario_kind, 0);
    EXPECT_EQ(ford.campaign_name, "");
    EXPECT_EQ(ford.next_map, "");

    // The exact text is compared: the keys stand in alphabetical order, and no newline follows the
    // closing brace.
    EXPECT_EQ(read_file(folder_ / "mods/varnel-mock/mod.json"),
              "{\n  \"id\": \"varnel-mock\",\n  \"mock\": true,\n  \"name\": \"Варнель "
              "(макет)\",\n  \"version\": \"9.0\"\n}");
}

TEST_F(HubMock, PreviewPicture) {
    const hub::Entry& ford = entry("ford-outpost");
    ASSERT_TRUE(ford.preview);
    // The name differs from the last part of the path, ford-outpost.png, so neither can be worked
    // out from the other.
    EXPECT_EQ(ford.preview->name, "preview.png");
    EXPECT_EQ(ford.preview->lang, std::nullopt);

    const std::string png = read_file(folder_ / "previews/ford-outpost.png");
    png_image image{};
    // libpng requires a zeroed structure with its version set before the first read call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    ASSERT_EQ(image.width, 480u);
    ASSERT_EQ(image.height, 180u);
    // The format must be chosen before the buffer is sized, as the size follows from it: 480 * 180
    // pixels of four bytes make 345600.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
    // No background colour is given, and a row stride of 0 means that the rows are packed without
    // gaps, which the index below relies on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
    const auto at = [&](std::size_t x, std::size_t y) {
        // For (240, 90) this is (90 * 480 + 240) * 4 = 173760, the pixel's red byte.
        const std::size_t i = (y * 480 + x) * 4;
        return std::vector<int>{px[i], px[i + 1], px[i + 2], px[i + 3]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 120, 255}));
    // The values fit a gradient rounded down: red 479 * 255 / 480 = 254 and green 179 * 255 / 180
    // = 253, so neither reaches 255. Blue and alpha stay constant at the three points.
    EXPECT_EQ(at(479, 179), (std::vector<int>{254, 253, 120, 255}));
    // The middle gives 127.5 in both directions, and 127 shows that it is cut and not rounded up.
    EXPECT_EQ(at(240, 90), (std::vector<int>{127, 127, 120, 255}));
}

}  // namespace hub_mock_tests
}  // namespace
