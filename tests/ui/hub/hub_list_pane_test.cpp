// The hub's list pane in offscreen frames: the wheel one row a frame, a tap
// picking the row under it, a drag that scrolls and picks nothing, a picked
// entry the tab hides staying picked, and the messages in place of rows.
#include <string>
#include <vector>

#include "ui/games/new_game/new_game_fixture.h"
#include "ui/hub/list.h"
#include "ui/hub/view.h"
#include "ui/text/text_probe.h"

namespace {
namespace hub_list_pane_tests {

namespace hv = ui::hub_view;
using new_game_test::Click;
using testing_support::EnvVar;

class HubListPane : public new_game_test::NewGameScreen {
  protected:
    void SetUp() override {
        new_game_test::NewGameScreen::SetUp();
        ui::text_probe::detail::FORCE_ON.slot() = true;
        for (int i = 0; i < 8; ++i) {
            hub::Entry e;
            e.id = "map-" + std::to_string(i);
            e.kind = i == 7 ? hub::Kind::Mod : hub::Kind::Map;
            e.title = {"Карта " + std::to_string(i), "Map " + std::to_string(i)};
            e.author = "mapmaker";
            e.rating = hub::Rating{static_cast<std::uint32_t>(20 - i), 0};
            c.entries.push_back(e);
        }
        view.show(hv::CatalogResult(c));
        layout.left = 20;
        layout.top = 40;
        layout.width = 400;
        layout.row = 50;
        layout.rows = 5;
        layout.height = 250;
    }
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        new_game_test::NewGameScreen::TearDown();
    }
    void pane(gfx::Vec2 at = {-10, -10}, Click click = Click::None, float wheel = 0.0f,
              bool held = false) {
        ui::text_probe::LOG.slot().clear();
        frame(
            [&] {
                if (held) gfx::input_mut().buttons_held = 1;
                hv::list_pane(view, layout);
            },
            at, click, wheel);
    }
    static bool drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return true;
        return false;
    }

    hub::Catalog c;
    hv::HubView view;
    hv::ListLayout layout;
};

TEST_F(HubListPane, WheelTapAndDrag) {
    EnvVar today{"MORVEK_TODAY", "2026-12-01"};
    pane({100, 100}, Click::None, -20.0f);
    EXPECT_EQ(view.scroll, 1u) << "one row a frame, whatever the amount";
    for (int i = 0; i < 5; ++i) pane({100, 100}, Click::None, -1.0f);
    EXPECT_EQ(view.scroll, 3u) << "8 entries, 5 rows";
    pane({100, 100}, Click::None, 1.0f);
    EXPECT_EQ(view.scroll, 2u);
    EXPECT_TRUE(drawn("Map 2"));
    EXPECT_FALSE(drawn("Map 1"));

    // A tap on the second row shown picks the fourth entry.
    pane({100, 40 + 75}, Click::Press, 0, true);
    pane({100, 40 + 75}, Click::Release);
    EXPECT_EQ(view.picked, "map-3");
    EXPECT_TRUE(view.details_open);

    // A drag of two rows up scrolls by two and picks nothing.
    view.details_open = false;
    pane({100, 240}, Click::Press, 0, true);
    pane({100, 140}, Click::None, 0, true);
    pane({100, 140}, Click::Release);
    EXPECT_EQ(view.scroll, 3u);
    EXPECT_EQ(view.picked, "map-3");
    EXPECT_FALSE(view.details_open);

    // The Mods tab hides the pick, which stays.
    view.tab = 3;
    pane();
    EXPECT_EQ(view.scroll, 0u);
    EXPECT_EQ(view.picked, "map-3");
    EXPECT_TRUE(drawn("Map 7"));
}

TEST_F(HubListPane, MessagesInPlaceOfRows) {
    struct Case {
        const char* name;
        std::optional<hv::CatalogResult> catalog;
        std::string search;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"being read", std::nullopt, "", "Reading the hub…"},
        {"nothing yet", hv::CatalogResult(hub::Catalog{}), "  ", "Nothing here yet."},
        {"no match", hv::CatalogResult(c), "zzz", "Nothing matches the search."},
        {"unreadable", hv::CatalogResult(base::err(std::string("the disk"))), "",
         "The hub can't be read: the disk"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        view.show(k.catalog);
        view.search = k.search;
        pane();
        EXPECT_TRUE(drawn(k.shown));
    }
}

}  // namespace hub_list_pane_tests
}  // namespace
