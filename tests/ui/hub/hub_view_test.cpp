// The hub screen's state over a folder source holding the mock hub: opening
// with and without this run's catalogue, `reload` with an error, a saved or
// a shown catalogue, the update marks, the status texts and colours, the
// pick kept across catalogues and the staging entry points; and the list's
// filter, search and rating order.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../gfx/gl_fixture.h"
#include "hub/catalog.h"
#include "hub/mock.h"
#include "hub/source.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/audio/cue.h"
#include "ui/hub/list.h"
#include "ui/hub/pane.h"
#include "ui/hub/view.h"
#include "ui/install/launch.h"

namespace {
namespace hub_view_tests {

namespace fs = std::filesystem;
namespace hv = ui::hub_view;
using testing_support::EnvVar;
using testing_support::TempDir;

// The expected colours in the case tables below. They are written out again here, so a colour
// changed in the hub screen has to change here too.
constexpr gfx::Color PLAIN{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color GOLDEN{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color GREEN{0.55f, 0.88f, 0.45f, 1.0f};
constexpr gfx::Color RED{1.0f, 0.33f, 0.25f, 1.0f};

// Fills only what most cases need, with the Russian title before the English one. Dates, ratings,
// files and the status stay at their defaults, and a test that depends on one sets it afterwards.
// Every entry gets the same author, so a search by author needs an entry whose author was
// replaced.
hub::Entry entry(std::string id, hub::Kind kind, std::string ru, std::string en,
                 std::vector<std::string> requires_ = {}) {
    hub::Entry e;
    e.id = std::move(id);
    e.kind = kind;
    e.title = {std::move(ru), std::move(en)};
    e.author = "Автор";
    e.requires_ = std::move(requires_);
    return e;
}

// Gives each test its own temporary folder, with the environment pointing the hub at it, and its
// own launch cells, so a catalogue kept by one test can't show up in the next.
class HubViewState : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // half-built mock.
        ASSERT_TRUE(hub::mock::build(mock_));
        i18n::set_lang(i18n::Lang::En);
    }
    // Waits for the view's catalogue download.
    static hv::CatalogResult fetched(hv::HubView& view) {
        // EXPECT and an error result rather than ASSERT, because gtest's ASSERT macros only work
        // in functions returning void. A caller still gets a value it can check.
        EXPECT_TRUE(view.fetch);
        if (!view.fetch) return hv::CatalogResult(base::err(std::string("none")));
        // The wait is bounded, so a download that never answers fails the test after 30 seconds
        // instead of hanging the run.
        auto got = view.fetch->recv_for(std::chrono::seconds(30));
        EXPECT_TRUE(got);
        return got ? std::move(*got) : hv::CatalogResult(base::err(std::string("none")));
    }
    // Reads the catalogue straight through a hub, without a view or its download, to have
    // something to compare with or to preset. A failed read is recorded and gives an empty
    // catalogue.
    hub::Catalog catalog() const {
        const hub::Hub h{hub_, {hub::Source::Folder{mock_}}, {}, {}};
        auto got = h.catalog();
        EXPECT_TRUE(got);
        return got ? *got : hub::Catalog{};
    }

    // Declaration order matters from here down: the paths are built from tmp_, the variables from
    // the paths, and scope_ from cells_. Destruction runs backwards, so the variables and the
    // scope go before what they were built from.
    TempDir tmp_;
    fs::path mock_ = tmp_ / "mock";
    fs::path hub_ = tmp_ / "hub";
    EnvVar folder_{"MORVEK_HUB_DIR", hub_.string()};
    EnvVar source_{"MORVEK_HUB", mock_.string()};
    ui::launch::Cells cells_;
    ui::launch::Scope scope_{cells_};
};

TEST_F(HubViewState, WithoutAHubFolderNothingStarts) {
    // A view built this way has no hub, unlike one from make(). Reloading it has to end in an
    // error to show, not in an endless wait.
    hv::HubView view;
    view.reload();
    // Two layers are checked: an empty outer value means the catalogue is still being read, a
    // filled one holds either a catalogue or an error.
    ASSERT_TRUE(view.catalog);
    ASSERT_FALSE(*view.catalog);
    EXPECT_EQ(view.catalog->error(), "No folder for the hub.");
    EXPECT_FALSE(view.fetch);
    EXPECT_TRUE(view.installed.entries.empty());
}

TEST_F(HubViewState, ThisRunsCatalogueOpensWithoutADownload) {
    // Both cells have to be filled before make(), which takes no arguments and finds the catalogue
    // through them.
    ASSERT_TRUE(cells_.CATALOG.set(catalog()));
    ASSERT_TRUE(cells_.FETCHED_AT.set(ui::launch::Clock::now()));
    const hv::HubView view = hv::HubView::make();
    EXPECT_FALSE(view.fetch);
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(view.picked, hv::keep_pick(std::nullopt, *view.shown()));
    EXPECT_EQ(view.picked, view.shown()->entries.front().id);
    EXPECT_EQ(hv::HubView::on_mods().tab, 3u);
}

TEST_F(HubViewState, ReloadKeepsAShownCatalogueAndDropsAnOldError) {
    hv::HubView view = hv::HubView::make();
    // No saved catalogue for a folder source: being read, then the download's.
    EXPECT_FALSE(view.catalog);
    hv::CatalogResult got = fetched(view);
    ASSERT_TRUE(got) << got.error();
    // An error shown goes back to being read.
    view.catalog = hv::CatalogResult(base::err(std::string("offline")));
    view.reload();
    EXPECT_FALSE(view.catalog);
    (void)fetched(view);
    // A catalogue shown stays while the new one downloads.
    view.catalog = std::move(got);
    // A copy, since the reload below could change what shown() gives access to.
    const hub::Catalog before = *view.shown();
    view.reload();
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(*view.shown(), before);
    EXPECT_TRUE(view.fetch);
}

TEST_F(HubViewState, UpdateMarksNeedACatalogue) {
    const hub::Catalog c = catalog();
    {
        // Installs into hub_ from the mock, so that the second hub below, opened on the same
        // folder, finds the entry already there.
        const hub::Hub h{hub_, {hub::Source::Folder{mock_}}, {}, {}};
        ASSERT_TRUE(h.install(c, "ford-outpost", false));
    }
    hv::HubView view;
    // The view is filled by hand instead of through make(), so no download takes part and only
    // refresh_updates() decides the marks.
    view.hub = hub::Hub{hub_, {hub::Source::Folder{mock_}}, {}, {}};
    view.installed = view.hub->installed();
    // Listed with other files than those kept: an update.
    hub::Catalog changed = c;
    // 64 characters is the length of a SHA-256 in hex, so the value is well formed yet differs
    // from the installed files. The change is made in a copy, leaving c as it was installed.
    for (auto& e : changed.entries)
        if (e.id == "ford-outpost")
            for (auto& f : e.files) f.sha256 = std::string(64, 'b');
    view.catalog = hv::CatalogResult(changed);
    view.refresh_updates();
    EXPECT_EQ(view.updates, (std::set<std::string>{"ford-outpost"}));
    // With no catalogue there is nothing to compare with, so the earlier mark has to be cleared
    // rather than kept.
    view.catalog.reset();
    view.refresh_updates();
    EXPECT_TRUE(view.updates.empty());
}

TEST(HubViewStates, TextsAndColours) {
    i18n::set_lang(i18n::Lang::En);
    hub::Catalog c;
    // The requirements form a chain, map to addon to base, plus three that can't be met: lost asks
    // for an id not in the list, and loop-a and loop-b ask for each other.
    c.entries = {entry("base", hub::Kind::Mod, "Основа", "Base"),
                 entry("addon", hub::Kind::Mod, "Дополнение", "Add-on", {"base"}),
                 entry("map", hub::Kind::Map, "Карта", "The map", {"addon"}),
                 entry("both", hub::Kind::Map, "Обе", "Both", {"base", "addon"}),
                 entry("lost", hub::Kind::Map, "Потеряна", "Lost", {"ghost"}),
                 entry("loop-a", hub::Kind::Mod, "А", "A", {"loop-b"}),
                 entry("loop-b", hub::Kind::Mod, "Б", "B", {"loop-a"})};
    hub::Installed none;
    hub::Installed base;
    base.entries["base"].kind = hub::Kind::Mod;
    hub::Installed both = base;
    both.entries["addon"].kind = hub::Kind::Mod;
    struct Case {
        const char* id;
        const hub::Installed* installed;
        hv::State state;
    };
    // Being installed comes before any other text. Otherwise missing mods are named through the
    // whole chain, deepest first: map asks only for addon, yet with nothing installed it names
    // Base, then Add-on, and with base installed just Add-on. Once all are there, the line turns
    // plain and starts with "For".
    const std::vector<Case> cases{
        {"base", &none, {"", PLAIN}},
        {"base", &base, {"Installed", GREEN}},
        {"addon", &base, {"For mod: Base", PLAIN}},
        {"addon", &none, {"Needs mod: Base", GOLDEN}},
        {"map", &none, {"Needs mods: Base, Add-on", GOLDEN}},
        {"map", &base, {"Needs mod: Add-on", GOLDEN}},
        {"both", &both, {"For mods: Base, Add-on", PLAIN}},
        {"lost", &none, {"Can't be installed", RED}},
        {"loop-a", &none, {"Can't be installed", RED}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        EXPECT_EQ(hv::state(c, *k.installed, *c.entry(k.id)), k.state);
    }
    hv::HubView view;
    view.catalog = hv::CatalogResult(c);
    // Titles come in the order the ids are given, and an id the catalogue doesn't know stands for
    // itself.
    EXPECT_EQ(view.titles({"addon", "ghost", "base"}), "Add-on, ghost, Base");

    // In Russian the installed mark agrees with the entry's kind.
    i18n::set_lang(i18n::Lang::Ru);
    // One entry of each kind: the Russian word for a mod is masculine, those for a map and a
    // campaign are feminine.
    hub::Catalog kinds;
    kinds.entries = {entry("m", hub::Kind::Mod, "М", "M"), entry("k", hub::Kind::Map, "К", "K"),
                     entry("c", hub::Kind::Campaign, "Ц", "C")};
    hub::Installed all;
    for (const auto& e : kinds.entries) all.entries[e.id].kind = e.kind;
    EXPECT_EQ(hv::state(kinds, all, *kinds.entry("m")).text, "Установлен");
    EXPECT_EQ(hv::state(kinds, all, *kinds.entry("k")).text, "Установлена");
    EXPECT_EQ(hv::state(kinds, all, *kinds.entry("c")).text, "Установлена");
    // The language is shared by the whole process, so it is put back for the tests that follow.
    i18n::set_lang(i18n::Lang::En);
}

TEST(HubViewPick, KeptWhileVisibleElseTheFirstVisible) {
    // Pins the date, so that "later", visible from December, stays hidden whenever the test is
    // run.
    EnvVar today{"MORVEK_TODAY", "2026-10-01"};
    hub::Catalog c;
    c.entries = {entry("later", hub::Kind::Map, "П", "L"), entry("a", hub::Kind::Map, "А", "A"),
                 entry("b", hub::Kind::Map, "Б", "B")};
    c.entries[0].visible_from = "2026-12-01";
    EXPECT_EQ(hv::keep_pick(std::string("b"), c), "b");
    EXPECT_EQ(hv::keep_pick(std::string("later"), c), "a");
    EXPECT_EQ(hv::keep_pick(std::string("gone"), c), "a");
    EXPECT_EQ(hv::keep_pick(std::nullopt, c), "a");
    hub::Catalog hidden;
    // With its only entry still hidden, the catalogue has nothing to fall back on, and the pick
    // becomes empty.
    hidden.entries = {c.entries[0]};
    EXPECT_EQ(hv::keep_pick(std::string("later"), hidden), std::nullopt);

    hv::HubView view;
    view.catalog = hv::CatalogResult(c);
    // Tab 7 is brought down to 3, the last one, and the unknown id falls back to the first visible
    // entry. The details still open, because a pick was asked for; without one, as below, they
    // close.
    view.stage(7, std::string("gone"));
    EXPECT_EQ(view.tab, 3u);
    EXPECT_EQ(view.picked, "a");
    EXPECT_TRUE(view.details_open);
    view.stage(1, std::nullopt);
    EXPECT_FALSE(view.details_open);
    view.search_for_snapshot("var");
    EXPECT_EQ(view.search, "var");
}

TEST(HubList, FilterSearchAndOrder) {
    EnvVar today{"MORVEK_TODAY", "2026-10-01"};
    hub::Catalog c;
    c.entries = {entry("varnel", hub::Kind::Mod, "Варнель", "Varnel"),
                 entry("road", hub::Kind::Campaign, "Наёмничья тропа", "The Road", {"varnel"}),
                 entry("isle", hub::Kind::Map, "Остров", "The Isle"),
                 entry("soon", hub::Kind::Map, "Скоро", "Soon")};
    // varnel has to come before isle, though dividing the numbers gives 10 against 12, so the
    // order is not that plain quotient. road has no rating and comes last.
    c.entries[0].rating = hub::Rating{20, 2};
    c.entries[2].rating = hub::Rating{12, 1};
    c.entries[2].author = "mapmaker";
    c.entries[3].visible_from = "2027-01-01";
    // Copies the ids out, because visible() returns pointers to entries and ids are easier to
    // compare and to read in a failure.
    const auto ids = [&](std::uint64_t tab, std::string_view search) {
        std::vector<std::string> out;
        for (const hub::Entry* e : hv::visible(c, tab, search, hv::today())) out.push_back(e->id);
        return out;
    };
    using Ids = std::vector<std::string>;
    struct Case {
        const char* name;
        std::uint64_t tab;
        std::string search;
        Ids ids;
    };
    // "варн" finds road only through the mod it requires. The search text is trimmed and matched
    // whole, so "the isle road" finds nothing although each word occurs in some title, and ё is
    // not treated as е. The entry "soon" is missing throughout because of its date.
    const std::vector<Case> cases{
        {"all in rating order", 0, "", {"varnel", "isle", "road"}},
        {"spaces only", 0, "   ", {"varnel", "isle", "road"}},
        {"maps", 1, "", {"isle"}},
        {"campaigns", 2, "", {"road"}},
        {"a tab past mods is mods", 9, "", {"varnel"}},
        {"a dependency's title finds its dependants", 0, "варн", {"varnel", "road"}},
        {"Cyrillic case-blind", 0, "  НАЁМНИЧЬЯ ", {"road"}},
        {"English title", 0, "isle", {"isle"}},
        {"author", 0, "MAPMAKER", {"isle"}},
        {"a required id", 2, "varnel", {"road"}},
        {"one substring, not words", 0, "the isle road", {}},
        {"no yo fold", 0, "наемничья", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(ids(k.tab, k.search), k.ids);
    }
}

TEST(HubList, TheCachedListFollowsTabSearchCatalogueAndDate) {
    hub::Catalog c;
    c.entries = {entry("m", hub::Kind::Map, "Карта", "Map"),
                 entry("d", hub::Kind::Mod, "Мод", "Mod")};
    hv::HubView view;
    // The day is passed in directly, so this test needs no pinned date.
    const hub::Date day{2026, 12, 1};
    EXPECT_TRUE(hv::visible_now(view, day).empty());
    view.show(hv::CatalogResult(c));
    EXPECT_EQ(hv::visible_now(view, day).size(), 2u);
    view.tab = 3;
    // Fatal on a wrong size, since front() on an empty list is undefined.
    ASSERT_EQ(hv::visible_now(view, day).size(), 1u);
    EXPECT_EQ(hv::visible_now(view, day).front()->id, "d");
    view.tab = 0;
    view.search = "карт";
    ASSERT_EQ(hv::visible_now(view, day).size(), 1u);
    EXPECT_EQ(hv::visible_now(view, day).front()->id, "m");
    // Another catalogue, even one of the same size, is listed afresh.
    c.entries[0].title = {"Остров", "Isle"};
    view.show(hv::CatalogResult(c));
    EXPECT_TRUE(hv::visible_now(view, day).empty());
    // The start date is inclusive: the entry is hidden on 1 December 2026 and listed on 1 January
    // 2027 itself.
    c.entries[1].visible_from = "2027-01-01";
    view.search.clear();
    view.show(hv::CatalogResult(c));
    EXPECT_EQ(hv::visible_now(view, day).size(), 1u);
    EXPECT_EQ(hv::visible_now(view, hub::Date{2027, 1, 1}).size(), 2u);
}

TEST(HubList, TheMockListsEightEntriesInRatingOrder) {
    TempDir dir;
    const hub::Hub h{dir.path(), {hub::Source::Mock{}}, {}, {}};
    const auto c = h.catalog();
    ASSERT_TRUE(c) << c.error();
    EnvVar today{"MORVEK_TODAY", "2026-12-01"};
    const auto list = hv::visible(*c, 0, "", hv::today());
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front()->id, "varnel-mock");
    // Compares neighbours and only rules out "greater", so entries with equal ratings may stand in
    // either order.
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_NE(hub::by_rating(*list[i - 1], *list[i]), std::weak_ordering::greater);
}

TEST(HubList, RowsScrollbarRoomAndTaps) {
    // Five rows of 40 starting at 100 cover 100 up to 300, which the taps below are measured
    // against.
    hv::ListLayout l;
    l.top = 100;
    l.row = 40;
    l.rows = 5;
    l.u = 1;
    EXPECT_EQ(hv::scrollbar_room(5, l), 0.0f) << "exactly as many entries as rows";
    EXPECT_EQ(hv::scrollbar_room(6, l), 16.0f);
    l.mobile = true;
    EXPECT_EQ(hv::scrollbar_room(6, l), 28.0f);
    EXPECT_EQ(hv::row_at(100, l, 0, 6), 0u);
    // (181 - 100) / 40 is 2 after rounding down, and the list is scrolled by 1, giving entry 3. At
    // 299 the fifth visible row is hit: entry 5, the last of six, when scrolled by 1, but past the
    // end when scrolled by 2.
    EXPECT_EQ(hv::row_at(181, l, 1, 6), 3u);
    EXPECT_EQ(hv::row_at(299, l, 1, 6), 5u);
    EXPECT_EQ(hv::row_at(299, l, 2, 6), std::nullopt);
    EXPECT_EQ(hv::row_at(99, l, 0, 6), std::nullopt);

    hv::HubView view;
    (void)ui::audio::take_cues();  // what earlier tests left queued
    const hub::Entry a = entry("a", hub::Kind::Map, "А", "A");
    view.picked = "a";
    hv::pick(view, a);
    EXPECT_TRUE(view.details_open);
    EXPECT_TRUE(ui::audio::take_cues().empty()) << "the picked row opens silently";
    const hub::Entry b = entry("b", hub::Kind::Map, "Б", "B");
    hv::pick(view, b);
    EXPECT_EQ(view.picked, "b");
    // The queue was emptied by the check above, so the one cue here comes from moving to another
    // row.
    EXPECT_EQ(ui::audio::take_cues().size(), 1u);
}

TEST(HubPane, StatusLinesAndThePlaceholder) {
    i18n::set_lang(i18n::Lang::En);
    hub::Entry e = entry("x", hub::Kind::Map, "Х", "X");
    e.status_note = {"Без звука.", "No sound."};
    struct Case {
        hub::Status status;
        hv::StatusLine line;
    };
    // The same entry, note included, is used for every status: only the partial and broken lines
    // add the note, the other two leave it out.
    const std::vector<Case> cases{
        {hub::Status::Full, {"Works fully", GREEN}},
        {hub::Status::Partial, {"Works partly: No sound.", GOLDEN}},
        {hub::Status::Broken, {"Does not start: No sound.", RED}},
        {hub::Status::Unknown, {"Not checked yet", {0.85f, 0.8f, 0.68f, 1.0f}}},
    };
    for (const Case& k : cases) {
        e.status = k.status;
        EXPECT_EQ(hv::status_line(e), k.line);
    }
    e.status = hub::Status::Partial;
    e.status_note = {};
    // An empty note leaves the opening words with their colon and space.
    EXPECT_EQ(hv::status_line(e).text, "Works partly: ");
    // The placeholder shows only when the text is empty and the flag is false.
    EXPECT_TRUE(hv::placeholder_shown("", false));
    EXPECT_FALSE(hv::placeholder_shown("", true));
    EXPECT_FALSE(hv::placeholder_shown("v", false));
}

// Loading a texture needs a GL context, which the base fixture provides.
class HubPicture : public gfx_test::GlTest {};

TEST_F(HubPicture, LoadTextureTakesOnlyAReadablePicture) {
    TempDir dir;
    const auto png = hub::mock::preview_png(30, 20);
    testing_support::write_file(dir / "good.png", std::string(png.begin(), png.end()));
    // The opening bytes of a JPEG under a .png name, so the name alone must not be enough. The
    // length 16 is given because the data holds zero bytes, and the string would otherwise end at
    // the first.
    testing_support::write_file(dir / "photo.png",
                                std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01", 16));
    EXPECT_FALSE(hv::load_texture(dir / "missing.png"));
    EXPECT_FALSE(hv::load_texture(dir / "photo.png"));
    const auto texture = hv::load_texture(dir / "good.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 30u);
    EXPECT_EQ(texture->height(), 20u);
}

}  // namespace hub_view_tests
}  // namespace
