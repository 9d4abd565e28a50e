// The market in the real program: a demo game started from the main menu
// by clicks, the hero put in Oakford (the world map cannot walk him yet) and
// its window opened as the map does on arrival; then the Market tab, a
// search typed, a good bought and sold again, on a 1280 x 800 desktop
// window and on a 1080 x 2340 phone screen of density 2.75.
#include <gtest/gtest.h>

#include <SDL.h>

#include "../../shell/forget_window.h"
#include "../../shell/sdl_events.h"
#include "../../shell/task_fixture.h"
#include "base/utf8.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/day/buildings.h"
#include "rules/economy/market.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/games/scenario_list.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/market.h"
#include "ui/windows/town/town_program.h"

namespace {

namespace bv = ui::building_view;
using sdl_events::mouse;

// One screen the whole test runs on. The name ends both the test's name and the names of its
// reviewed pictures, so a new screen needs new pictures.
struct MarketScreen {
    int w;
    int h;
    // Density put into ui::display::DP; the desktop entry leaves it at 0.
    float dp;
    const char* name;
};

class MarketProgram : public ::testing::TestWithParam<MarketScreen> {
  protected:
    void SetUp() override {
        // A failed open returns from SetUp here, before the density is stored.
        ASSERT_TRUE(program.open(GetParam().w, GetParam().h));
        // A handheld's density, as its platform layer gives it.
        ui::display::DP.store(GetParam().dp);
    }
    void TearDown() override {
        // DP outlives the fixture, so a phone density left in it would reach the tests that run
        // next.
        ui::display::DP.store(0.0f);
        program.close();
    }
    // Moves, presses and releases in three separate frames, then runs a fourth without new input
    // before the caller looks at the state. A failed ASSERT returns from this helper alone; the
    // caller goes on unless it asks HasFatalFailure.
    static void click(ui::Task& task, gfx::Vec2 at) {
        mouse(at, std::nullopt);
        ASSERT_TRUE(task.frame());
        mouse(at, true);
        ASSERT_TRUE(task.frame());
        mouse(at, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    static void type(ui::Task& task, std::string_view text) {
        // Sends one text event for each code point, with a frame after each. next_lossy moves pos
        // past the code point, so the bytes from `from` to pos are one whole letter, two bytes
        // long for a Cyrillic one.
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t from = pos;
            base::unicode::next_lossy(text, pos);
            // Zeroed first, so the few bytes copied into the text below are followed by a
            // terminating null.
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            std::copy_n(text.data() + from, pos - from, e.text.text);
            sdl_events::push(e);
            ASSERT_TRUE(task.frame());
        }
        ASSERT_TRUE(task.frame());
    }
    // The pointer out of the way and the window at its size.
    void settle(ui::Task& task) {
        // The pointer is parked in the corner so that no button or row is drawn as hovered in the
        // compared picture.
        mouse({2, 2}, std::nullopt);
        town_program::settle_size(task, GetParam().w, GetParam().h);
    }
    gfx::Image screen() const {
        return town_program::screen_top_left(std::uint32_t(GetParam().w),
                                             std::uint32_t(GetParam().h));
    }

    // Where the market's pieces lie, under the window scale of the
    // building's class for the market (3 in portrait).
    struct Places {
        gfx::Vec2 tab;
        gfx::Vec2 first_row;
        gfx::Vec2 inventory;
        gfx::Vec2 action;
    };
    // Works out click points from the layout functions, since the test has no handle on the drawn
    // widgets. `market` is the index of the market's tab among `tabs` tabs, and `side` is 0 for
    // buying and 1 for selling. The points hold for the current screen size and scale.
    static Places places(std::size_t tabs, std::size_t market, std::uint8_t side) {
        ui::window_layout::KeepScale keep;
        // The class scale is changed for the portrait measurement alone, within the lifetime of
        // `keep`; without it the points would be worked out under another scale than the market is
        // drawn in.
        if (ui::window_layout::portrait()) ui::window_layout::set_class_scale(3);
        const gfx::Rect w = ui::window_layout::window();
        const float k = ui::chrome::k();
        Places p;
        if (!bv::tall_layout()) {
            const bv::TabColumn col = bv::tab_column(w, tabs, k);
            const gfx::Rect& t = col.tabs[market];
            p.tab = {t.x + t.w / 2, t.y + t.h / 2};
            const gfx::Rect L =
                ui::window_layout::lower_content(ui::window_layout::Frame::now(), 0, w);
            // The description takes 0.492 of the width and the list the rest, less a gap of 8
            // units. On side 1 the list starts at the left edge, on side 0 to the right of the
            // description, so the first row moves with the side.
            const float lw = L.w - 0.492f * L.w - 8 * k;
            const float lx = side == 1 ? L.x : L.x + 0.492f * L.w + 8 * k;
            // Seven rows share 186 units, about 26.6 each, so the first row's middle lies about
            // 13.3 units below the list's top, which is 47 units into the pane.
            p.first_row = {lx + 100 * (lw - 18 * k) / 283,
                           w.y + 33.97022f * k + 47 * k + 0.5f * 186.0f / 7.0f * k};
            p.inventory = {L.x + 83 * k, w.y + 266 * k};
            p.action = {L.x + 353 * k, w.y + 266 * k};
            return p;
        }
        const float n = float(tabs);
        // The tabs share 586 units with gaps of 4 between them. With four tabs each is (586 - 12)
        // / 4 = 143.5 wide, and the middle of tab 1 lies 2 + 147.5 + 71.75 = 221.25 units from the
        // window's left.
        const float tw = (586.0f - 4.0f * (n - 1)) / n;
        p.tab = {w.x + k * (2 + float(market) * (tw + 4) + tw / 2), w.y + w.h - 108 * k};
        const auto m = ui::window_layout::market_panes_in(ui::window_layout::Frame::now(),
                                                          bv::market_phone_area(w), k);
        // Pane 3 is the list. The stacked layout has one place for it on both sides, so `side`
        // plays no part in this branch.
        p.first_row = {m.panes[3].x + 100 * (m.panes[3].w - 18 * k) / 283,
                       m.panes[3].y + 0.5f * m.row_h * k};
        const auto centre = [](const gfx::Rect& r) {
            return gfx::Vec2{r.x + r.w / 2, r.y + r.h / 2};
        };
        p.inventory = centre(m.buttons[0]);
        p.action = centre(m.buttons[2]);
        return p;
    }

    town_program::ProgramWindow program;
};

// Plays one trade from end to end by real events: open the market, search, buy the first match,
// switch to selling, and sell the same item. Gold, stock and notices are checked against the
// rules' own prices, and each side's picture against a reviewed one.
TEST_P(MarketProgram, OakfordsMarketBuysAndSells) {
    // Declared before the task that is built on it, so it is destroyed after the task.
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    town_program::start_demo(task, float(GetParam().w), click);
    // The clicks inside start_demo assert in a helper, which does not end this test by itself.
    ASSERT_FALSE(HasFatalFailure());

    // Oakford with a stocked shop.
    rules::game::Game& game = *task.app().game;
    const std::optional<std::uint64_t> at = town_program::location(game, "Oakford");
    ASSERT_TRUE(at);
    game.world.locations[*at].shop->timer = 0;
    // Fills the shop by the rules, so the goods are not known beforehand; the searched name and
    // the price are therefore read from the game further down.
    rules::economy::restock_market(game, *at);
    game.gold = 5000;
    town_program::arrive(task, "Oakford");
    settle(task);
    const auto goods = rules::game::market_here(game);
    ASSERT_TRUE(goods && !goods->empty());

    const rules::town::Tabs tabs = rules::town::tabs_here(game);
    // tabs.count stands for "not found", which the ASSERT_LT below catches before the index is
    // used.
    std::size_t market = tabs.count;
    for (std::size_t i = 0; i < tabs.count; ++i)
        if (tabs.list[i] == rules::town::Tab::Market) market = i;
    ASSERT_LT(market, tabs.count);
    const Places p = places(tabs.count, market, 0);
    click(task, p.tab);
    const auto* building = task.app().screen.get<ui::screens::Building>();
    ASSERT_TRUE(building);
    ASSERT_EQ(building->view.tab, bv::BuildingTab::Market);

    // Three letters of the cheapest good's name.
    const auto lists = bv::market_lists(game, 0);
    // base holds the list's indexes with the cheapest first, so base[0] leads to the cheapest
    // good's name.
    const std::string name = lists.names[lists.base[0]];
    std::size_t cut = 0;
    // Cuts after whole code points; a cut by bytes could split a letter. A name shorter than three
    // letters is taken whole.
    for (int i = 0; i < 3 && cut < name.size(); ++i) base::unicode::next_lossy(name, cut);
    type(task, name.substr(0, cut));
    building = task.app().screen.get<ui::screens::Building>();
    ASSERT_EQ(building->view.search_text, name.substr(0, cut));
    // The probe is forced on just for the settling frames, so the log read below has the texts of
    // the picture being compared.
    ui::text_probe::detail::FORCE_ON.slot() = true;
    settle(task);
    ui::text_probe::detail::FORCE_ON.slot() = false;
    gfx_test::same_as_reviewed(
        screen(), std::string("ui/windows/program-market-buy-") + GetParam().name + ".png");
    if (bv::tall_layout()) {
        // The description's heading stands clear below the window's title
        // band, which the window at the screen's top cannot lift.
        ui::window_layout::KeepScale keep;
        ui::window_layout::set_class_scale(3);
        const gfx::Rect w = ui::window_layout::window();
        const float grow = ui::chrome::grown_title_factor();
        // Lower edge of the title band: 26 units grown by the title factor and rounded, then what
        // band_below adds.
        const float band =
            w.y + std::round(26 * ui::chrome::k() * grow) + ui::chrome::band_below(w, grow);
        // Without this flag the loop would pass when the heading was not drawn at all.
        bool seen = false;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.text != i18n::tr("Item description")) continue;
            seen = true;
            // A fifth more than the ascent is taken off the baseline, so the heading's top must
            // clear the band with some room.
            EXPECT_GE(d.y - d.ascent * 1.2f, band);
        }
        EXPECT_TRUE(seen);
    }
    if (bv::tall_layout()) {
        // No frame line of another stacking crosses the group row: the gaps
        // between its buttons show no silver.
        ui::window_layout::KeepScale keep;
        ui::window_layout::set_class_scale(3);
        const float k = ui::chrome::k();
        const auto m = ui::window_layout::market_panes_in(
            ui::window_layout::Frame::now(), bv::market_phone_area(ui::window_layout::window()), k);
        const gfx::Rect row = m.panes[2];
        // Eight buttons and seven gaps of 4 units fill 586 units, which makes a button 558 / 8 =
        // 69.75 units wide.
        const float bw = (586 * k - 28 * k) / 8;
        const gfx::Image shot = screen();
        for (int i = 0; i < 7; ++i) {
            // Middle of the gap after button i: for i = 0 that is 69.75 + 2 = 71.75 units from the
            // row's left.
            const auto x = static_cast<std::uint32_t>(row.x + (i + 1) * bw + (i + 0.5f) * 4 * k);
            int silver = 0;
            // Leaves out 2 units at the top and bottom, so the row's own edges are not counted.
            for (auto y = static_cast<std::uint32_t>(row.y + 2 * k); y < row.y + row.h - 2 * k;
                 ++y) {
                const std::uint8_t* px = &shot.bytes[(std::size_t{y} * shot.width + x) * 4];
                if (px[0] > 150 && px[1] > 150 && px[2] > 150) ++silver;
            }
            EXPECT_EQ(silver, 0) << "the gap after group button " << i;
        }
    }

    // The first match bought.
    click(task, p.first_row);
    building = task.app().screen.get<ui::screens::Building>();
    ASSERT_TRUE(building->view.selected_row);
    // selected_row counts in the whole sorted list, not among the matches shown, so the row is led
    // through `sorted` to the item's place in the lists. These lists were read before the purchase
    // and still hold the bought item.
    const auto sorted = bv::sorted_rows(lists.base, lists.names, lists.prices, 0);
    const auto item = lists.items[sorted[static_cast<std::size_t>(*building->view.selected_row)]];
    // Price, gold and stock are read before the click, because the purchase changes the last two.
    const std::int32_t price = rules::economy::buy_price(game, item);
    const std::int32_t gold = game.gold;
    const std::size_t stock = goods->size();
    click(task, p.action);
    EXPECT_EQ(game.gold, gold - price);
    EXPECT_EQ(rules::game::market_here(game)->size(), stock - 1);
    ASSERT_TRUE(task.app().notice);
    EXPECT_EQ(*task.app().notice,
              "Bought " + game.content->item(item).name + ". It is in your pack.");

    // The sell side keeps the search: the bought item is its match.
    click(task, p.inventory);
    building = task.app().screen.get<ui::screens::Building>();
    ASSERT_EQ(building->view.trade_side, 1);
    EXPECT_EQ(building->view.search_text, name.substr(0, cut));
    settle(task);
    gfx_test::same_as_reviewed(
        screen(), std::string("ui/windows/program-market-sell-") + GetParam().name + ".png");
    // The places are worked out again for side 1, since on the desktop the list has changed sides.
    click(task, places(tabs.count, market, 1).first_row);
    // Read while the item is still in the pack; the notice below also proves that the clicked row
    // was the bought item.
    const std::int32_t paid = rules::economy::sell_price(game, item);
    const std::int32_t before = game.gold;
    click(task, p.action);
    EXPECT_EQ(game.gold, before + paid);
    ASSERT_TRUE(task.app().notice);
    EXPECT_EQ(*task.app().notice,
              "Sold " + game.content->item(item).name + " for " + std::to_string(paid) + " gold.");
}

// The screen's name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Screens, MarketProgram,
                         ::testing::Values(MarketScreen{1280, 800, 0.0f, "desktop"},
                                           MarketScreen{1080, 2340, 2.75f, "phone"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
