// The hub's details pane over the mock catalogue: the chips packed in rows
// and their labels shrunk then cut, the wide head's subtitle and rating
// line, the tail's pieces in their order with their texts and colours on
// both layouts, and a drawn pane whose height grows with its text.
#include <string>
#include <vector>

#include "hub/source.h"
#include "runtime/i18n.h"
#include "ui/games/new_game/new_game_fixture.h"
#include "ui/hub/details.h"
#include "ui/hub/pane.h"
#include "ui/hub/view.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace {
namespace hub_details_tests {

namespace hv = ui::hub_view;
using K = hv::TailItem::Kind;
using testing_support::TempDir;

// Shows the mock catalogue in a view and records the text drawn, so tests can check both the
// tail's items and what reaches the screen. Tests change entries and view.installed freely, as
// each gets a fresh fixture.
class HubDetails : public new_game_test::NewGameScreen {
  protected:
    void SetUp() override {
        new_game_test::NewGameScreen::SetUp();
        // The expected texts are English, so the language is fixed before anything is built.
        i18n::set_lang(i18n::Lang::En);
        // Makes drawn text go to the log that drawn() reads.
        ui::text_probe::detail::FORCE_ON.slot() = true;
        view.hub = hub::Hub{dir.path(), {hub::Source::Mock{}}, {}, {}};
        auto got = view.hub->catalog();
        // A fatal failure in SetUp skips the test body, so no test runs without a catalogue.
        ASSERT_TRUE(got) << got.error();
        catalog = *got;
        view.show(hv::CatalogResult(catalog));
    }
    // Undoes the global switches before the base fixture is taken down, including the language
    // some tests change to Russian.
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        i18n::set_lang(i18n::Lang::En);
        new_game_test::NewGameScreen::TearDown();
    }
    // Returns a copy, so a test can edit it without touching the catalogue. The id must exist, as
    // the result is dereferenced unchecked.
    hub::Entry entry(const std::string& id) const { return *view.shown()->entry(id); }
    // Fills in the layout only. The plan, the installed flag and the needed_by list stay at their
    // defaults until a test sets them.
    hv::DetailsIn in(bool narrow) const {
        hv::DetailsIn d;
        d.at = {20, 30};
        d.width = narrow ? 360 : 460;
        d.height = 400;
        d.narrow = narrow;
        d.sizes = hv::details_sizes(narrow, 1, 1);
        return d;
    }
    static std::vector<K> kinds(const std::vector<hv::TailItem>& items) {
        std::vector<K> out;
        for (const auto& i : items) out.push_back(i.kind);
        return out;
    }
    // Clears the log first, so a following drawn() speaks only of this frame.
    float draw(const hub::Entry& e, const hv::DetailsIn& d) {
        float height = 0;
        ui::text_probe::LOG.slot().clear();
        frame([&] { height = hv::details(view, e, d); });
        return height;
    }
    // Matches a whole logged string, so text that was wrapped or cut isn't found by its full
    // wording.
    static bool drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return true;
        return false;
    }

    TempDir dir;
    hub::Catalog catalog;
    hv::HubView view;
};

TEST(HubChipRows, FilledGreedilyWithinTheWidth) {
    struct Case {
        std::vector<float> widths;
        float width;
        std::vector<std::size_t> rows;
    };
    // rows holds the number of chips in each row. With a gap of 8, three chips of 50 take 3 * 50 +
    // 2 * 8 = 166, so they share one row at 166 and split into 2 and 1 at 165. No chips give no
    // rows.
    const Case cases[] = {
        {{50, 50, 50}, 166, {3}},        {{50, 50, 50}, 165, {2, 1}},
        {{200, 30, 30}, 200, {1, 2}},  // a chip as wide as the pane stands alone
        {{30, 200, 30}, 200, {1, 1, 1}}, {{}, 200, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(hv::chip_rows(c.widths, c.width, 8), c.rows) << c.width;
}

TEST_F(HubDetails, ChipsInOrderWithTheirLabelsFitted) {
    // The plain chips take the colour passed in; the votes and the verdict bring their own.
    const gfx::Color text{0.85f, 0.8f, 0.68f, 1.0f};
    EXPECT_EQ(hv::chips(entry("ford-outpost"), text),
              (std::vector<hv::Chip>{{"Map", text},
                                     {"v1.0", text},
                                     {"2026-09-02", text},
                                     {"+12 / -1", hv::colour::green},
                                     {"Works fully", hv::colour::green}}));
    hub::Entry e = entry("varnel-mercs");
    // A version of spaces counts as none, just like the empty date below.
    e.version = "  ";
    e.added.clear();
    EXPECT_EQ(hv::chips(e, text), (std::vector<hv::Chip>{{"Mod", text}, {"Not checked yet", text}}))
        << "no version, date or rating chip";
    // The verdict is the last chip, so back() checks it without pinning the others.
    EXPECT_EQ(hv::chips(entry("black-wood"), text).back(),
              (hv::Chip{"Does not start", hv::colour::red}));
    EXPECT_EQ(hv::chips(entry("north-march"), text).back(),
              (hv::Chip{"Works partly", hv::colour::golden}));

    // A label that fits keeps its size and shadow; a long one shrinks to the
    // floor, then is cut, unshadowed.
    frame([&] {
        EXPECT_EQ(hv::chip_label("Map", 100, 15), (hv::ChipLabel{"Map", 15, true}));
        const std::string long_label = "Works partly on every map of the older game's campaign";
        const hv::ChipLabel cut = hv::chip_label(long_label, 120, 15);
        EXPECT_FALSE(cut.shadow);
        // Together with the next check this places the floor above 9 and at or below 10.5, without
        // fixing the exact step.
        EXPECT_LE(cut.size, 10.5f) << "down to the floor";
        EXPECT_GT(cut.size, 9.0f);
        EXPECT_TRUE(cut.text.ends_with("…")) << cut.text;
        // Measured at the reduced size, ellipsis included, the label must still fit the width it
        // was given.
        EXPECT_LE(ui::widgets::measure(cut.text, cut.size).width, 120.0f);
        const std::string a_bit_long = "Works partly here";
        const float natural = ui::widgets::measure(a_bit_long, 15).width;
        // Two units short of the natural width, so a small shrink is enough and nothing has to be
        // cut.
        const hv::ChipLabel shrunk = hv::chip_label(a_bit_long, natural - 2, 15);
        EXPECT_EQ(shrunk.text, a_bit_long) << "one size smaller fits";
        // The shadow goes as soon as the label shrinks, even when its text is whole.
        EXPECT_FALSE(shrunk.shadow);
    });
}

TEST_F(HubDetails, TheWideHeadsLines) {
    hub::Entry e = entry("ford-outpost");
    EXPECT_EQ(hv::subtitle(e), "Map by " + e.author + ", version 1.0 · 2026-09-02");
    e.version = " 2.0 ";
    e.added.clear();
    // The version is printed as stored, spaces included, and an empty date takes its " · " along.
    EXPECT_EQ(hv::subtitle(e), "Map by " + e.author + ", version  2.0 ");
    e.version = " ";
    // A blank version drops the whole ", version" part.
    EXPECT_EQ(hv::subtitle(e), "Map by " + e.author);
    // This line uses the true minus sign "−", while the votes chip has a plain hyphen; the two
    // texts aren't interchangeable.
    EXPECT_EQ(hv::rating_line({12, 1}), "Votes in Discord: +12 / −1");
    i18n::set_lang(i18n::Lang::Ru);
    // Zero votes are still printed with their sign.
    EXPECT_EQ(hv::rating_line({5, 0}), "Голоса в Discord: +5 / −0");
}

TEST_F(HubDetails, TheTailInItsOrder) {
    // A campaign needing a mod that needs another: both will come too.
    hv::DetailsIn d = in(false);
    // Planned while nothing is installed, which is why the requirement below reads "will be
    // installed too".
    d.check = hub::plan_install(catalog, view.installed, "merc-road");
    auto items = hv::tail(view, entry("merc-road"), d);
    // Only the direct requirement is listed, though that mod needs another itself. The wide layout
    // has no separator.
    EXPECT_EQ(kinds(items), (std::vector<K>{K::Chapters, K::Languages, K::Needs, K::Requirement,
                                            K::About, K::PostHeading, K::Post}));
    EXPECT_EQ(items[0].text, "Chapters: 2");
    EXPECT_EQ(items[1].text, "Languages: Russian");
    EXPECT_EQ(items[3],
              (hv::TailItem{K::Requirement, "• Varnel: Mercenaries (mock): will be installed too",
                            hv::colour::golden}));

    // Installed, with its requirement installed and an installed item
    // needing it; both texts; the narrow layout's separator.
    for (const char* id : {"varnel-mock", "varnel-mercs", "merc-road"})
        view.installed.entries[id].kind = catalog.entry(id)->kind;
    hub::Entry mercs = entry("varnel-mercs");
    // Texts come in pairs, Russian first, so the English half is the one expected below.
    mercs.about = {"Гильдии", "Guilds of the south"};
    d = in(true);
    // The caller supplies both the installed flag and the list of items that need this one.
    d.installed = true;
    d.needed_by = {"merc-road"};
    items = hv::tail(view, mercs, d);
    // With both texts present, the description moves under the post's heading. The separator sits
    // between the requirements and the texts.
    EXPECT_EQ(kinds(items), (std::vector<K>{K::Needs, K::Requirement, K::Separator, K::About,
                                            K::PostHeading, K::Post, K::HowPlayed, K::NeededBy}));
    EXPECT_EQ(items[1].text, "• Varnel (mock): installed");
    EXPECT_EQ(items[1].color, hv::colour::green);
    EXPECT_EQ(items[3].text, "Guilds of the south");
    EXPECT_EQ(items[5].text, "An add-on to Varnel: mercenary guilds.");
    EXPECT_EQ(items[6].text,
              "A mod is played from the new game window's Mod list, over the base game.");
    EXPECT_EQ(items[7],
              (hv::TailItem{K::NeededBy, "Needed by: The Mercenary Road", hv::colour::golden}));

    // A requirement the hub lacks; languages with a machine translation and
    // an unknown code; no texts: no separator.
    hub::Entry lost = entry("lost-update");
    // A code with no known name is shown as it is: "de" stays "de" in the expected line.
    lost.languages = {"ru", "en", "de"};
    lost.machine_translated = true;
    // With both texts empty, even the narrow layout has nothing to set apart, so no separator
    // appears.
    lost.about = {};
    lost.description = {};
    d = in(true);
    d.check = hub::plan_install(catalog, view.installed, "lost-update");
    items = hv::tail(view, lost, d);
    EXPECT_EQ(kinds(items),
              (std::vector<K>{K::Languages, K::InstallError, K::Needs, K::Requirement}));
    // The machine translation note follows English alone, not Russian or the unknown code.
    EXPECT_EQ(items[0].text, "Languages: Russian, English (machine translation), de");
    EXPECT_EQ(items[1], (hv::TailItem{K::InstallError,
                                      "Can't be installed: the hub has no mod «hearth-update».",
                                      hv::colour::red}));
    // The missing mod has no entry to take a title from, so its id stands in.
    EXPECT_EQ(items[3].text, "• hearth-update: not in the hub");
    EXPECT_EQ(items[3].color, hv::colour::red);

    // Requirements that need each other.
    d.check = base::Result<std::vector<std::string>, hub::PlanError>(
        base::err(hub::PlanError{hub::PlanError::Kind::Cycle, "a"}));
    // The failed plan keeps its place after the languages, and the id in the text comes from the
    // error, not from the entry shown.
    EXPECT_EQ(hv::tail(view, lost, d)[1].text, "Can't be installed: mods need each other («a»).");

    // An installed map: the maps note; the description alone takes the
    // about's place as stored, with no heading.
    hub::Entry ford = entry("ford-outpost");
    // Spaces alone count as no about text, so the description is shown as the about item.
    ford.about = {" ", " "};
    ford.description = {"Удержите брод.", " Hold the ford. "};
    d = in(false);
    d.installed = true;
    items = hv::tail(view, ford, d);
    EXPECT_EQ(kinds(items), (std::vector<K>{K::Languages, K::About, K::MapsNote}));
    // The blank test doesn't trim what is shown: the description keeps its outer spaces.
    EXPECT_EQ(items[1].text, " Hold the ford. ");
    EXPECT_EQ(items[2].text, "Its maps are in the new game's list.");
    // A package installed as a map: the new game's list does not read its
    // file, so no note says it does.
    hub::Entry package = ford;
    package.files = {hub::FileRef{"packages/hello-story.mvpack", "hello-story.mvpack"}};
    // Only the file differs from the entry above, so the package file alone removes the note.
    EXPECT_EQ(kinds(hv::tail(view, package, d)), (std::vector<K>{K::Languages, K::About}));

    // In Russian.
    i18n::set_lang(i18n::Lang::Ru);
    d.installed = false;
    // The mods installed earlier must go, and the plan be made again after that; otherwise the
    // requirement would read as installed.
    view.installed = {};
    d.check = hub::plan_install(catalog, view.installed, "merc-road");
    items = hv::tail(view, entry("merc-road"), d);
    EXPECT_EQ(items[0].text, "Глав: 2");
    EXPECT_EQ(items[3].text, "• Варнель: наёмники (макет): тоже будет установлен");
}

TEST_F(HubDetails, TheDrawnPaneGrowsWithItsText) {
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "narrow" : "wide");
        // A new copy for each layout, because the description is rewritten below.
        hub::Entry e = entry("north-march");
        const hv::DetailsIn d = in(narrow);
        const float short_height = draw(e, d);
        EXPECT_TRUE(drawn("The Saga of the North March"));
        // The narrow pane draws the author, the verdict and its remark as separate texts; the wide
        // one joins the verdict and remark into one line.
        if (narrow) {
            EXPECT_TRUE(drawn("Author: " + e.author));
            EXPECT_TRUE(drawn("Works partly"));
            EXPECT_TRUE(drawn("The second chapter has no sounds."));
        } else {
            EXPECT_TRUE(drawn("Votes in Discord: +5 / −0"));
            EXPECT_TRUE(drawn("Works partly: The second chapter has no sounds."));
        }
        EXPECT_TRUE(drawn("Chapters: 3"));
        e.description.en.clear();
        // Sixty repeats of six characters give 360, too long for one line at either width.
        for (int i = 0; i < 60; ++i) e.description.en += "march ";
        const float long_height = draw(e, d);
        // The growth is measured in text lines, so the check holds for both layouts' sizes.
        EXPECT_GT(long_height, short_height + 3 * d.sizes.line);
        // The second draw cleared the log, so this heading belongs to the pane with the long text.
        EXPECT_TRUE(drawn("From the author's post"));
    }
}

}  // namespace hub_details_tests
}  // namespace
