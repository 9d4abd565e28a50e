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
#include "ui/windows/town/shots_fixture.h"

namespace town_test {
namespace {

class StoreShots : public ShotsWindow {
  protected:
    // One frame with the pointer over `at` over a dark green field.
    gfx::Image shot(rules::game::Game& g, bv::BuildingView& view, gfx::Vec2 at,
                    const std::string& name) {
        ui::assets::Assets assets;
        assets.content = g.content;
        gfx::input_mut().mouse = at;
        ui::widgets::HINT_SHOWN.slot().reset();  // the hover name not yet faded in
        ui::input::begin_frame({});
        gfx::next_frame();
        gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
        ui::chrome::BIGGEST.slot().reset();
        bv::frame(bv::Frame{g, notice, dialogs, map, &assets}, view);
        gfx::flush();
        gfx::Image img = gfx::read_screen();
        gfx_test::same_as_reviewed(img, "ui/windows/" + name + ".png");
        return img;
    }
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
    EXPECT_TRUE(has_colour(plain, {255, 209, 107}, 2)) << "the hovered cell's outline";

    put(install.path(), "Windows/Inventory.lit", chrome_test::bmp(305, 305, {96, 72, 48, 255}));
    ui::chrome::set_install(install.path());
    const gfx::Image art = shot(g, view, over, "town-store-art");
    EXPECT_TRUE(has_colour(art, {96, 72, 48}, 3)) << "the cells' paper";
}

}  // namespace
}  // namespace town_test
