// Market and store tests: a town whose shop sells a few priced goods of
// several kinds, a hero with a pack and 500 gold, and where the market's
// pieces lie on the 1280 x 800 screen at k = 1.
#pragma once

#include <string>
#include <vector>

#include "rules/day/buildings.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"
#include "rules/items/pack_order.h"
#include "ui/windows/town/market.h"
#include "ui/windows/town/shop_list.h"
#include "ui/windows/town/store.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {

using ka::data::ArtefactType;

ka::data::ArtefactDef priced(std::uint32_t id, std::string name, std::int32_t cost,
                             ArtefactType type);

// Goods 10 to 15 (two weapons of one price), a personal item 16 worth 1,
// and the castle's axe 7.
rules::content::Content market_content();

// An own town selling `goods` (default 10 to 15 in that order).
rules::game::Game market_game(std::vector<std::uint32_t> goods = {10, 11, 12, 13, 14, 15});

// The desktop market's pieces in this frame's window (k = 1).
struct MarketAt {
    float x = 0, y = 0, w = 0, dw = 0, lw = 0, lx = 0, dx = 0;
    float wy = 0;
    explicit MarketAt(std::uint8_t side) {
        const gfx::Rect win = ui::window_layout::window();
        const gfx::Rect L =
            ui::window_layout::lower_content(ui::window_layout::Frame::now(), 0, win);
        x = L.x;
        w = L.w;
        wy = win.y;
        y = win.y + 33.97022f;
        dw = 0.492f * w;
        lw = w - dw - 8;
        lx = side == 1 ? x : x + dw + 8;
        dx = side == 1 ? x + lw + 8 : x;
    }
    float u() const { return (lw - 18) / 283; }
    // The middle of shown row p with the list at scroll 0.
    gfx::Vec2 row(std::size_t p) const {
        return {lx + 100 * u(), y + 47 + (static_cast<float>(p) + 0.5f) * (186.0f / 7.0f)};
    }
    gfx::Vec2 name_title() const { return {lx + 120 * u(), y + 8}; }
    gfx::Vec2 price_title() const { return {lx + 248 * u(), y + 8}; }
    gfx::Vec2 group(std::size_t i) const {
        const float bw = (lw - 28) / 8;
        return {lx + static_cast<float>(i) * (bw + 4) + bw / 2, y + 33};
    }
    // The bottom buttons: Inventory, the action, Trading shop.
    gfx::Vec2 inventory() const { return {x + 8 + 75, wy + 249 + 17}; }
    gfx::Vec2 action() const { return {x + 308 + 45, wy + 249 + 17}; }
    gfx::Vec2 trading() const { return {x + 416 + 74, wy + 249 + 17}; }
};

// The market tab's view as the frame leaves it on arrival.
inline bv::BuildingView market_view(std::uint8_t side = 0) {
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Market;
    view.trade_side = side;
    return view;
}

// Input frames the market needs beyond the window's: the wheel and typing.
class Market : public Town {
  protected:
    void wheel_at(gfx::Vec2 at, float dy) {
        next();
        in().mouse = at;
        in().wheel = {0, dy};
        ui::input::begin_frame({});
        ui::widgets::SWALLOWED.slot() = false;
        clear_log();
    }
    void type(std::u32string chars, std::vector<gfx::Key> keys = {}) {
        next();
        in().mouse = away();
        in().chars = std::move(chars);
        for (gfx::Key k : keys) press(k);
        ui::input::begin_frame({});
        ui::widgets::SWALLOWED.slot() = false;
        clear_log();
    }
};

}  // namespace town_test
