// Opening a package: the hash of its files, the gate of the check, the map
// chosen, the story's seed, and games started from one opening.
#include "pack/open/open.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ka/install.h"
#include "pack/terrain/terrain.h"
#include "pack/zip_support.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/hook/stream.h"
#include "rules/recording/snapshot.h"
#include "rules/save/format.h"
#include "rules/save/load.h"
#include "rules/triggers/story.h"
#include "support/support.h"

namespace {
namespace open_test {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;
using testing_support::TempDir;

// The grid is 50 by 50, so the vector holds 2500 cells, every one of them 6; a change to one size
// needs the other changed too. The PNG bytes are returned in a std::string built from an iterator
// pair, so zero bytes inside the image survive and the image can sit in Entries beside the text
// files.
std::string grass() {
    pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, 6)};
    auto png = pack::terrain::encode(g, pack::terrain::Palette{});
    return std::string(png->begin(), png->end());
}

// The title goes between quotes without escaping, so it must hold no quote or backslash. The army
// is named by the text key `raiders`, which package() defines in texts/en.toml; the check reports
// the key if that text is gone, and WarningsPassErrorsRefuse depends on that.
std::string map_toml(const std::string& title) {
    return "title = \"" + title +
           "\"\nstart_date = \"1300-04-01\"\n"
           "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
           "hero = { cell = [1, 1], classes = [\"knight\"], gold = 5 }\n"
           "victory = { kind = \"defeat_all\" }\n"
           "[[army]]\nid = \"e\"\nname = \"raiders\"\ncell = [5, 5]\nfaction = \"enemy\"\n"
           "model = \"feudal\"\ntroops = [{ unit = \"ka:militiaman\", count = 5 }]\n";
}

// The tests reach into the result by index: 0 is package.toml and 1 is texts/en.toml, so these two
// must stay first and in this order. Each map name then adds a map.toml and a terrain.png under
// maps/<name>/.
Entries package(const std::vector<std::string>& maps = {"north"}) {
    Entries out{{"package.toml",
                 "id = \"elves\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"pkg\"\n"
                 "author = \"Ann\"\nlicense = \"MIT\"\n"},
                {"texts/en.toml", "pkg = \"Elves\"\nraiders = \"Raiders\"\nt = \"T\"\n"}};
    for (const auto& m : maps) {
        out.emplace_back("maps/" + m + "/map.toml", map_toml("t"));
        out.emplace_back("maps/" + m + "/terrain.png", grass());
    }
    return out;
}

// Built on the first call and shared by the tests after that. The units and artefacts are copied
// out of the built-in content, because that content is a local of the lambda and is gone once the
// lambda returns.
const ka::install::KaInstall& install() {
    static const ka::install::KaInstall k = [] {
        const auto content = rules::content::Content::builtin();
        ka::install::KaInstall out;
        out.units.assign(content.units().begin(), content.units().end());
        out.artefacts.assign(content.items().begin(), content.items().end());
        return out;
    }();
    return k;
}

pack::open::Opening<pack::open::Opened> opened(const fs::path& path,
                                               std::optional<std::string> map = std::nullopt) {
    return pack::open::open(path, map, "en", install());
}

TEST(PackOpen, TheHashOfTheFiles) {
    TempDir dir;
    const auto hash_of = [&](const Entries& e) {
        // The previous variant is removed first. Otherwise the renamed case could leave
        // texts/en.toml lying beside texts/en2.toml, and the hash would differ because of an extra
        // file instead of the new name.
        fs::remove_all(dir / "p");
        pack_test::write_tree(dir / "p", e);
        return pack::open::package_hash(*pack::files::Files::load(dir / "p"));
    };
    const Entries base = package();
    const std::uint64_t h = hash_of(base);
    EXPECT_EQ(hash_of(base), h);
    // The same files are created in the opposite order, so the hash may not depend on the order of
    // writing.
    Entries reversed(base.rbegin(), base.rend());
    EXPECT_EQ(hash_of(reversed), h);
    Entries byte = base;
    // The final newline of texts/en.toml becomes an x: path, file count and length stay the same,
    // and a single byte has to move the hash.
    byte[1].second.back() = 'x';
    EXPECT_NE(hash_of(byte), h);
    Entries renamed = base;
    // The contents are untouched here, so a difference can come from the path alone.
    renamed[1].first = "texts/en2.toml";
    EXPECT_NE(hash_of(renamed), h);
    Entries added = base;
    // An empty file brings no content bytes, yet its presence must still count.
    added.emplace_back("docs/empty.md", "");
    EXPECT_NE(hash_of(added), h);
    // With no files at all the hash is its starting value, the same constant from which
    // TheStorySeed begins its loop.
    EXPECT_EQ(pack::open::package_hash(pack::files::Files{}), 0xcbf29ce484222325ull);
}

TEST(PackOpen, AFolderAndAnArchiveOpen) {
    TempDir dir;
    pack_test::write_tree(dir / "src", package());
    pack_test::zip_folder(dir / "src", dir / "elves.mvpack");
    // The folder and the archive made from it go through the same expectations, so both forms must
    // give the same id, version and map.
    for (const fs::path& p : {dir / "src", dir / "elves.mvpack"}) {
        const auto o = opened(p);
        ASSERT_TRUE(o) << o.error();
        EXPECT_EQ(o->id, "elves");
        EXPECT_EQ(o->version, "0.1.0");
        EXPECT_EQ(o->map, "north");
        EXPECT_EQ(o->path, p);
        // The expected hash comes from a separate load of the same path, which ties the stored
        // hash to the files as they are on disk.
        EXPECT_EQ(o->hash, pack::open::package_hash(*pack::files::Files::load(p)));
        EXPECT_TRUE(o->scenario);
        EXPECT_TRUE(o->story);
    }
}

TEST(PackOpen, WarningsPassErrorsRefuse) {
    TempDir dir;
    Entries warned = package();
    // A stray file in a map's folder is worth a warning to the check, and a warning alone must not
    // stop the opening.
    warned.emplace_back("maps/north/notes.txt", "x");
    pack_test::write_tree(dir / "warned", warned);
    EXPECT_TRUE(opened(dir / "warned"));

    Entries broken = package();
    broken[1].second = "pkg = \"Elves\"\nt = \"T\"\n";  // the army's name has no text
    pack_test::write_tree(dir / "broken", broken);
    const auto r = opened(dir / "broken");
    ASSERT_FALSE(r);
    // The message starts with the path and a fixed phrase, and the findings of the check follow.
    // The start is therefore compared as a prefix and the finding is searched for separately.
    const std::string head = (dir / "broken").string() + " does not check:\n";
    EXPECT_EQ(r.error().substr(0, head.size()), head) << r.error();
    EXPECT_NE(r.error().find("text key `raiders` has no text in any language"), std::string::npos);

    // The manifest and the texts without any map folder: the message is compared whole, so it
    // carries no path in front.
    pack_test::write_tree(dir / "none", {package()[0], package()[1]});
    EXPECT_EQ(opened(dir / "none").error(), "the package has no map (maps/<id>/map.toml)");

    const auto missing = opened(dir / "nowhere");
    ASSERT_FALSE(missing);
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // rest of the message, the reason for the failure, is left open.
    EXPECT_EQ(missing.error().rfind((dir / "nowhere").string() + ": ", 0), 0u) << missing.error();
}

TEST(PackOpen, TheFirstMapInByteOrder) {
    TempDir dir;
    // The maps are listed with b00 first, so choosing a01 cannot come from the order in which they
    // were given. The second call shows that a named map overrides this default.
    pack_test::write_tree(dir / "p", package({"b00", "a01"}));
    EXPECT_EQ(opened(dir / "p")->map, "a01");
    EXPECT_EQ(opened(dir / "p", "b00")->map, "b00");
}

TEST(PackOpen, TheStorySeed) {
    // 32-bit FNV-1a from 0x84222325 by 435, the lowest bit set, over the text.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The loop runs in 64 bits but gives the 32-bit result: the multiplier is 2^40 + 435, and the
    // 2^40 part vanishes from the low 32 bits. The cast to uint8_t keeps a char with a negative
    // value from being sign-extended into the high bits.
    for (const char c : std::string("elves/north/1"))
        h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
    // The cast drops the upper half, and setting the lowest bit means that the seed cannot be
    // zero.
    const auto seed = static_cast<std::uint32_t>(h) | 1u;
    EXPECT_EQ(pack::check::story_seed("elves", "north"), seed);
}

TEST(PackOpen, GamesStartedFromOneOpening) {
    TempDir dir;
    pack_test::write_tree(dir / "p", package());
    const auto o = opened(dir / "p");
    ASSERT_TRUE(o) << o.error();
    // The package's own units and items are added to the built-in content before the scenario is
    // turned into a game, so that the scenario can refer to them.
    const auto content = std::make_shared<const rules::content::Content>(
        rules::content::Content::builtin().with_package(o->units, o->items));
    auto a = rules::game::from_scenario(content, *o->scenario, 0).value();
    auto b = rules::game::from_scenario(content, *o->scenario, 0).value();
    // start() is called on each game separately, and the opening has to remain usable after the
    // first call.
    o->start(a);
    o->start(b);
    ASSERT_TRUE(a.origin);
    EXPECT_EQ(a.origin, b.origin);
    // The origin records where the game came from: id, version, hash, path and map. The save test
    // below relies on the hash in it.
    EXPECT_EQ(*a.origin, (rules::save::ScenarioRef{rules::save::PackRef{
                             "elves", "0.1.0", o->hash, (dir / "p").string(), "north"}}));
    // Both stories must be present or both absent; after that the objects are compared and not the
    // pointers, since each game may hold its own copy.
    EXPECT_EQ(a.story == nullptr, b.story == nullptr);
    if (a.story) {
        EXPECT_EQ(*a.story, *b.story);
    }
    const auto pack = o->for_load();
    EXPECT_EQ(pack.content_hash, o->hash);
    EXPECT_EQ(pack.scenario, o->scenario);
    EXPECT_EQ(pack.story, o->story);
}

TEST(PackOpen, AGameOfThePackageSavesAndLoads) {
    TempDir dir;
    pack_test::write_tree(dir / "p", package());
    const auto o = opened(dir / "p");
    ASSERT_TRUE(o) << o.error();
    const auto content = std::make_shared<const rules::content::Content>(
        rules::content::Content::builtin().with_package(o->units, o->items));
    namespace save = rules::save;
    // Writes a game to save bytes in the order a save needs: metadata first, then JSON from the
    // metadata and the game, then packing.
    const auto saved = [](const rules::game::Game& g) {
        const auto meta = save::meta_of(g, save::SaveKind::Manual, "Test");
        EXPECT_TRUE(meta);
        return *save::pack_with(*save::encode_json(*meta, g), save::SAVE_LEVEL);
    };
    // Reads save bytes back with the given package as the open one. A failure to decode is wrapped
    // in the same result type as a failure to restore, so callers handle one kind of error.
    const auto loaded = [&](const std::string& bytes, const pack::open::Opened& pack) {
        auto d = save::decode(bytes);
        if (!d) return save::SaveResult<rules::game::Game>(base::err(d.error()));
        return save::restore(d->first, std::move(d->second), content,
                             save::LoadInstall{dir.path(), content, pack.for_load()});
    };
    // The loads' own draws, fixed.
    namespace rec = rules::recording;
    // The hook slot is global state, so it starts from an empty hook whatever ran before.
    rec::hook::HOOK.slot() = rec::hook::Hook{};
    rec::hook::Playback playback;
    // Four starts are queued, as many as there are calls to loaded() below; a load added to this
    // test may need another. Each pairs the seed 7 with the words of the current battle patch.
    for (int i = 0; i < 4; ++i)
        playback.starts.emplace_back(7u, rec::stream::patch_words(rules::battle::PATCH.slot()));
    auto game = rules::game::from_scenario(content, *o->scenario, 0).value();
    o->start(game);
    // Installed after from_scenario and start have run, so they leave the queued starts for the
    // loads.
    rec::hook::HOOK.slot().playback = std::move(playback);
    auto g1 = loaded(saved(game), *o);
    ASSERT_TRUE(g1) << save::message(g1.error());
    EXPECT_EQ(g1->origin, game.origin);
    auto g2 = loaded(saved(*g1), *o);
    ASSERT_TRUE(g2) << save::message(g2.error());
    // The second load is compared with the first, not with the game as started: saving and loading
    // a loaded game must leave its state hash unchanged.
    EXPECT_EQ(rules::recording::snapshot::state_hash(*g2),
              rules::recording::snapshot::state_hash(*g1));

    // One byte of the package changed: another hash, and the save is refused
    // as one of a package changed since, not of one that is not open.
    Entries changed = package();
    // A text key that nothing uses keeps the package valid, so it still opens, but its hash
    // changes.
    changed[1].second += "more = \"M\"\n";
    fs::remove_all(dir / "p");
    pack_test::write_tree(dir / "p", changed);
    const auto other = opened(dir / "p");
    ASSERT_TRUE(other) << other.error();
    EXPECT_NE(other->hash, o->hash);
    // The id and the version are unchanged, so the hash kept in the save's origin is what tells
    // the two packages apart.
    const auto refused = loaded(saved(*g1), *other);
    ASSERT_FALSE(refused);
    EXPECT_EQ(save::message(refused.error()),
              "the package elves 0.1.0 has changed since the game was saved");
    // The package as it was: the save loads again.
    fs::remove_all(dir / "p");
    pack_test::write_tree(dir / "p", package());
    const auto reverted = opened(dir / "p");
    ASSERT_TRUE(reverted) << reverted.error();
    // The tree was deleted and written anew, yet the hash returns to the first value, as it
    // follows from the files' paths and bytes.
    EXPECT_EQ(reverted->hash, o->hash);
    EXPECT_TRUE(loaded(saved(*g1), *reverted));
    // Clears the global hook again, so that no leftover playback reaches a later test in the same
    // process.
    rec::hook::HOOK.slot() = rec::hook::Hook{};
}

TEST(PackOpen, TheExamplePackagePassesAndOpens) {
    const fs::path path = testing_support::source_dir() / "examples/packs/hello-story";
    const auto files = pack::files::Files::load(path);
    ASSERT_TRUE(files) << files.error().message;
    const auto package = pack::load::Package::parse(*files).first;
    // This asks for more than opening does: a package with warnings would open, but the example
    // has to be free of them as well.
    EXPECT_EQ(pack::check::check(package).to_text(), "0 errors, 0 warnings\n");
    for (const char* lang : {"en", "ru"}) {
        const auto o = pack::open::open(path, std::nullopt, lang, install());
        ASSERT_TRUE(o) << o.error();
        EXPECT_EQ(o->map, "meadow");
        ASSERT_TRUE(o->story);
        const auto content = std::make_shared<const rules::content::Content>(
            rules::content::Content::builtin().with_package(o->units, o->items));
        auto game = rules::game::from_scenario(content, *o->scenario, 0).value();
        // Counted before start(), so that anything the new game already holds in pending is not
        // taken for the story's work.
        const std::size_t before = game.pending.size();
        o->start(game);
        EXPECT_GT(game.pending.size(), before) << lang;  // the welcome and the purse
        EXPECT_TRUE(game.story);
    }
}

TEST(PackOpen, TheStartPagesExamplePassesAndOpens) {
    const fs::path path = testing_support::source_dir() / "examples/packs/seraya-gavan";
    const auto files = pack::files::Files::load(path);
    ASSERT_TRUE(files) << files.error().message;
    const auto package = pack::load::Package::parse(*files).first;
    EXPECT_EQ(pack::check::check(package).to_text(), "0 errors, 0 warnings\n");
    // The map is left to open() in both languages, and the story must be there in each of them; no
    // game is started here.
    for (const char* lang : {"en", "ru"}) {
        const auto o = pack::open::open(path, std::nullopt, lang, install());
        ASSERT_TRUE(o) << o.error();
        EXPECT_EQ(o->map, "harbour");
        EXPECT_TRUE(o->story) << lang;
    }
}

}  // namespace open_test
}  // namespace
