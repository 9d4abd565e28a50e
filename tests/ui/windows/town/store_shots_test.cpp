// The store tab drawn for real under the offscreen driver with the embedded
// faces, without and with the "Inventory" picture, read back and compared
// with reviewed screenshots.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/art/assets.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"
#include "ui/windows/town/market_fixture.h"

namespace town_test {
namespace {

constexpr int STORE_W = 1280;
constexpr int STORE_H = 800;

class StoreShots : public chrome_test::ChromeWindow {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(STORE_W, STORE_H));
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(STORE_W), float(STORE_H), 1.0f};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::LARGE_WINDOWS.store(false);
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        gfx::input_mut() = {};
        ui::input::STATE.slot() = {};
    }
    void TearDown() override {
        bv::STORE_TABS.slot().clear();
        bv::HALL_LIST.slot().reset();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        gfx::batcher().flush();
        ChromeWindow::TearDown();
    }
    // One frame with the pointer over `at` over a dark green field.
    gfx::Image shot(rules::game::Game& g, bv::BuildingView& view, gfx::Vec2 at,
                    const std::string& name) {
        ui::assets::Assets assets;
        assets.content = g.content;
        gfx::input_mut().mouse = at;
        ui::widgets::HINT_SHOWN.slot().reset();  // the hover name not yet faded in
        ui::input::begin_frame();
        gfx::next_frame();
        gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
        ui::chrome::BIGGEST.slot().reset();
        bv::frame(bv::Frame{g, notice, dialogs, map, &assets}, view);
        gfx::flush();
        gfx::Image img = gfx::read_screen();
        gfx_test::same_as_reviewed(img, "ui/windows/" + name + ".png");
        return img;
    }

    static bool has(const gfx::Image& img, std::array<int, 3> want, int tolerance) {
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

    std::unique_ptr<ui::display::WindowScale> scale;
    FakeMap map;
    std::optional<std::string> notice;
    std::deque<ui::dialog::Dialog> dialogs;
};

TEST_F(StoreShots, TheStoreAndThePack) {
    rules::game::Game g = market_game({});
    rules::world::Location& l = g.world.locations[1];
    l = castle();
    l.treasure.clear();
    for (std::uint32_t id : {10, 11, 12, 13, 14, 15, 12, 13, 10, 11, 14})
        l.treasure.emplace_back(id);
    rules::content::ExperimentalRules rules;
    rules.building_store = true;
    g.content =
        std::make_shared<const rules::content::Content>(g.content->with_experimental(rules));
    g.pack.cells = {rules::content::ItemId(7), std::nullopt, rules::content::ItemId(13)};
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Store;
    // The pointer over the second store item.
    const gfx::Rect up =
        ui::window_layout::upper(ui::window_layout::Frame::now(), 0, ui::window_layout::window());
    const bv::CellGrid grid = bv::cell_grid(up, 1);
    const gfx::Vec2 over{grid.inner.x + 1.5f * grid.cell, grid.inner.y + 0.5f * grid.cell};
    const gfx::Image plain = shot(g, view, over, "town-store");
    EXPECT_TRUE(has(plain, {255, 209, 107}, 2)) << "the hovered cell's outline";

    put(install.path(), "Windows/Inventory.lit", chrome_test::bmp(305, 305, {96, 72, 48, 255}));
    ui::chrome::set_install(install.path());
    const gfx::Image art = shot(g, view, over, "town-store-art");
    EXPECT_TRUE(has(art, {96, 72, 48}, 3)) << "the cells' paper";
}

}  // namespace
}  // namespace town_test
