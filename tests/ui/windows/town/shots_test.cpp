// The building windows drawn for real under the offscreen driver with the
// embedded faces, with fixture art (BMP under .lit names) and without,
// read back and compared with reviewed screenshots.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "i18n.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"
#include "ui/windows/town/hall_fixture.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

using chrome_test::Px;
constexpr int SW = 1280;
constexpr int SH = 800;

class TownShots : public chrome_test::ChromeWindow {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(SW, SH));
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::LARGE_WINDOWS.store(false);
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        gfx::input_mut() = {};
        gfx::input_mut().mouse = {2, 2};
        ui::input::STATE.slot() = {};
        ui::input::begin_frame();
    }
    void TearDown() override {
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        i18n::set_lang(i18n::Lang::En);
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        gfx::batcher().flush();
        ChromeWindow::TearDown();
    }
    // One frame of the window over a dark green field; kept as a screenshot.
    gfx::Image shot(rules::game::Game& g, bv::BuildingView& view, const std::string& name) {
        gfx::next_frame();
        gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
        ui::chrome::BIGGEST.slot().reset();
        bv::frame(bv::Frame{g, notice, dialogs, map}, view);
        gfx::flush();
        gfx::Image img = gfx::read_screen();
        gfx_test::same_as_reviewed(img, "ui/windows/" + name + ".png");
        return img;
    }
    void art(const std::string& name, std::uint32_t w, std::uint32_t h, Px px) {
        put(install.path(), "Windows/" + name + ".lit", chrome_test::bmp(w, h, px));
    }
    static bool has_colour(const gfx::Image& img, Px want, int tolerance) {
        for (std::uint32_t y = 0; y < img.height; ++y)
            for (std::uint32_t x = 0; x < img.width; ++x) {
                const std::uint32_t v = img.pixel(x, y);
                const int p[3] = {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255)};
                if (std::abs(p[0] - want[0]) <= tolerance &&
                    std::abs(p[1] - want[1]) <= tolerance && std::abs(p[2] - want[2]) <= tolerance)
                    return true;
            }
        return false;
    }
    // Tab art of every state, a picture per place and the paper.
    void fixture_art() {
        for (const char* prefix : {"TB-", "TBo", "TBd"})
            for (int n = 1; n <= 6; ++n)
                art(std::string(prefix) + std::to_string(n) + "_RUS", 256, 100,
                    prefix[2] == 'd' ? Px{150, 60, 40, 255} : Px{90, 70, 140, 255});
        art("S_Castle", 586, 270, {200, 170, 90, 255});
        art("S_Tavern", 586, 270, {180, 120, 60, 255});
        art("S_Village", 634, 428, {110, 160, 80, 255});
        art("S_Shipyard", 600, 200, {60, 110, 170, 255});
        art("Village_Gold", 160, 160, {230, 200, 40, 255});
        art("Village_Mana_Empty", 160, 160, {40, 80, 200, 255});
        ui::chrome::set_install(install.path());
    }

    std::unique_ptr<ui::display::WindowScale> scale;
    FakeMap map;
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
    g.content =
        std::make_shared<const rules::content::Content>(g.content->with_experimental(store));
    return g;
}

TEST_F(TownShots, SixTabsWithoutArt) {
    rules::game::Game g = six_tab_castle();
    ASSERT_EQ(rules::town::tabs_here(g).count, 6u);
    bv::BuildingView view;
    notice = "Not offered here.";
    const gfx::Image img = shot(g, view, "town-six-tabs");
    // The fallback tab labels' brown ink and the message line's gold.
    EXPECT_TRUE(has_colour(img, {115, 71, 36, 255}, 12));
}

TEST_F(TownShots, SixTabsWithArt) {
    fixture_art();
    rules::game::Game g = six_tab_castle();
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Barracks;
    const gfx::Image img = shot(g, view, "town-six-tabs-art");
    EXPECT_TRUE(has_colour(img, {90, 70, 140, 255}, 3));
    EXPECT_TRUE(has_colour(img, {150, 60, 40, 255}, 3)) << "the selected tab's art";
}

TEST_F(TownShots, MainHallWithOffers) {
    rules::game::Game g = hall_game(12);
    bv::BuildingView view;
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
    view.tribute_gold = 150;
    view.tribute_taken = true;
    shot(g, view, "town-village");
    fixture_art();
    const gfx::Image img = shot(g, view, "town-village-art");
    EXPECT_TRUE(has_colour(img, {230, 200, 40, 255}, 3));
}

TEST_F(TownShots, Harbour) {
    rules::world::Location port = place(LocationKind::Shipyard, "Saltport", false);
    port.owner_name = "the merchants' guild";
    rules::game::Game g = game_in(port);
    g.gold = 100;  // the ship costs 250
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Ships;
    shot(g, view, "town-harbour");
    fixture_art();
    g.gold = 300;
    const gfx::Image img = shot(g, view, "town-harbour-art");
    EXPECT_TRUE(has_colour(img, {60, 110, 170, 255}, 3));
}

// The tab labels, the message line and the village's sentences in Russian.
TEST_F(TownShots, InRussian) {
    i18n::set_lang(i18n::Lang::Ru);
    rules::game::Game g = six_tab_castle();
    bv::BuildingView view;
    notice = i18n::tr("Not offered here.");
    shot(g, view, "town-six-tabs-ru");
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
