// The building windows drawn for real under the offscreen driver with the
// embedded faces, with fixture art (BMP under .lit names) and without,
// read back and compared with reviewed screenshots.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "runtime/i18n.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"
#include "ui/windows/town/hall_fixture.h"
#include "ui/windows/town/shots_fixture.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

using chrome_test::Px;

// Draws a whole building window for real, reads it back and compares it with a stored picture.
// Tests set up the game, the view and the notice by hand, then call shot() once for each picture.
class TownShots : public ShotsWindow {
  protected:
    void SetUp() override {
        ShotsWindow::SetUp();
        // The mouse is parked near the corner and the frame starts with empty input, so the
        // pictures do not depend on where an earlier test left the pointer.
        gfx::input_mut().mouse = {2, 2};
        ui::input::begin_frame({});
    }
    // One frame of the window over a dark green field; kept as a screenshot.
    gfx::Image shot(rules::game::Game& g, bv::BuildingView& view, const std::string& name) {
        gfx::next_frame();
        gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
        // Emptied before each picture, so that a second shot in the same test does not start from
        // what the first one stored.
        ui::chrome::BIGGEST.slot().reset();
        bv::frame(bv::Frame{g, notice, dialogs, map}, view);
        // Drawing is batched, so it must be flushed before the read-back or the image would lack
        // the last shapes.
        gfx::flush();
        gfx::Image img = gfx::read_screen();
        // The name picks the stored picture, so each shot needs one of its own.
        gfx_test::same_as_reviewed(img, "ui/windows/" + name + ".png");
        return img;
    }
    void art(const std::string& name, std::uint32_t w, std::uint32_t h, Px px) {
        put(install.path(), "Windows/" + name + ".lit", chrome_test::bmp(w, h, px));
    }
    // Tab art of every state, a picture per place and the paper.
    void fixture_art() {
        // Writes 18 files, three prefixes for six tabs. The third letter picks the colour: "TBd"
        // gets the reddish 150, 60, 40 and the other two share one violet.
        for (const char* prefix : {"TB-", "TBo", "TBd"})
            for (int n = 1; n <= 6; ++n)
                art(std::string(prefix) + std::to_string(n) + "_RUS", 256, 100,
                    prefix[2] == 'd' ? Px{150, 60, 40, 255} : Px{90, 70, 140, 255});
        // Each picture is a single flat colour, so finding that colour in a shot shows that this
        // picture was drawn.
        art("S_Castle", 586, 270, {200, 170, 90, 255});
        art("S_Tavern", 586, 270, {180, 120, 60, 255});
        art("S_Village", 634, 428, {110, 160, 80, 255});
        art("S_Shipyard", 600, 200, {60, 110, 170, 255});
        art("Village_Gold", 160, 160, {230, 200, 40, 255});
        art("Village_Mana_Empty", 160, 160, {40, 80, 200, 255});
        // Comes last, once the files exist. The window draws its fallbacks until this call, which
        // is why tests that want both looks take the shot without art first.
        ui::chrome::set_install(install.path());
    }

    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
};

// A castle offering six tabs: hall, barracks, garrison, store, market and
// sanctuary.
rules::game::Game six_tab_castle() {
    rules::world::Location l = castle();
    l.shop = rules::world::Shop{};
    l.spells = {1};
    l.description = "^Oakhold stands on the old road.#\\A cold wind blows from the hills.";
    rules::game::Game g = game_in(l);
    rules::content::ExperimentalRules store;
    store.building_store = true;
    // The content is shared and constant, so switching the store rule on means building a changed
    // copy and pointing the game at it.
    g.content =
        std::make_shared<const rules::content::Content>(g.content->with_experimental(store));
    return g;
}

TEST_F(TownShots, SixTabsWithoutArt) {
    rules::game::Game g = six_tab_castle();
    // Checked before drawing, so a lost tab is reported as a wrong count and not just as a
    // differing picture.
    ASSERT_EQ(rules::town::tabs_here(g).count, 6u);
    bv::BuildingView view;
    notice = "Not offered here.";
    const gfx::Image img = shot(g, view, "town-six-tabs");
    // The fallback tab labels' brown ink and the message line's gold.
    EXPECT_TRUE(has_colour(img, {115, 71, 36}, 12));
}

TEST_F(TownShots, SixTabsWithArt) {
    fixture_art();
    rules::game::Game g = six_tab_castle();
    bv::BuildingView view;
    // The barracks are selected, so one tab wears the selected art while the others keep the
    // violet; both colours must be found.
    view.tab = bv::BuildingTab::Barracks;
    const gfx::Image img = shot(g, view, "town-six-tabs-art");
    EXPECT_TRUE(has_colour(img, {90, 70, 140}, 3));
    EXPECT_TRUE(has_colour(img, {150, 60, 40}, 3)) << "the selected tab's art";
}

TEST_F(TownShots, MainHallWithOffers) {
    rules::game::Game g = hall_game(12);
    bv::BuildingView view;
    // The choice is set directly on the view, so the picture shows a chosen entry without
    // simulating a click.
    view.hall_pick = bv::HallPick{true, 1};
    shot(g, view, "town-hall");
    fixture_art();
    shot(g, view, "town-hall-art");
}

TEST_F(TownShots, VillageWindow) {
    rules::world::Location v = place(LocationKind::Village, "Millbrook", false);
    v.owner_name = "headman";
    rules::game::Game g = game_in(v);
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Tribute;
    // The amount and the taken flag are filled in by hand; no tribute is collected from the game.
    view.tribute_gold = 150;
    view.tribute_taken = true;
    shot(g, view, "town-village");
    fixture_art();
    const gfx::Image img = shot(g, view, "town-village-art");
    EXPECT_TRUE(has_colour(img, {230, 200, 40}, 3));
}

TEST_F(TownShots, Harbour) {
    rules::world::Location port = place(LocationKind::Shipyard, "Saltport", false);
    port.owner_name = "the merchants' guild";
    rules::game::Game g = game_in(port);
    // Too little for the ship, so the first picture shows the harbour to a hero who cannot pay.
    // The second is taken with 300, which is enough.
    g.gold = 100;  // the ship costs 250
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Ships;
    shot(g, view, "town-harbour");
    fixture_art();
    g.gold = 300;
    const gfx::Image img = shot(g, view, "town-harbour-art");
    EXPECT_TRUE(has_colour(img, {60, 110, 170}, 3));
}

// The tab labels, the message line and the village's sentences in Russian.
TEST_F(TownShots, InRussian) {
    // Set before the notice is translated and the windows are drawn. The fixture's teardown puts
    // English back, so the test does not have to.
    i18n::set_lang(i18n::Lang::Ru);
    rules::game::Game g = six_tab_castle();
    bv::BuildingView view;
    notice = i18n::tr("Not offered here.");
    shot(g, view, "town-six-tabs-ru");
    // The castle's message would otherwise be drawn in the village's picture too.
    notice.reset();
    rules::world::Location v = place(LocationKind::Village, "Millbrook", false);
    v.owner_name = "headman";
    rules::game::Game village = game_in(v);
    bv::BuildingView tribute;
    tribute.tab = bv::BuildingTab::Tribute;
    tribute.tribute_gold = 150;
    tribute.tribute_taken = true;
    shot(village, tribute, "town-village-ru");
}

}  // namespace
}  // namespace town_test
