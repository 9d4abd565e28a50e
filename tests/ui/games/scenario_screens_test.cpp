// The plain scenario list and the class choice drawn offscreen with the
// embedded faces and no install, read back and compared with reviewed
// pictures; the cards' layout and titles, a click on a card and the class
// cards' army lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "ka/install/startup.h"
#include "ka/kam.h"
#include "rules/save/load_helpers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/game_slot.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/class_select.h"
#include "ui/games/scenario_list.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/language.h"
#include "ui/text/script_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace {
namespace scenario_screen_tests {

namespace screens = ui::screens;

constexpr int SW = 1280;
constexpr int SH = 900;

ui::ScenarioEntry entry(std::string name, std::string title, std::string description = {}) {
    auto s = load_test::small_map();
    s.title = std::move(title);
    s.description = std::move(description);
    ui::ScenarioEntry e;
    e.name = std::move(name);
    e.scenario = std::make_shared<const ka::kam::Scenario>(std::move(s));
    return e;
}

std::vector<ui::ScenarioEntry> entries(std::size_t n) {
    std::vector<ui::ScenarioEntry> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(entry("map" + std::to_string(i + 1), "Valley " + std::to_string(i + 1),
                            "Hold the valley against the raiders of the hills."));
    return out;
}

TEST(ScenarioCards, OneColumnUpToElevenCardsThenTwo) {
    struct Case {
        std::size_t entries, rows;
        float width;  // of a card in a window 1280 wide
    };
    const Case cases[] = {{0, 1, 1160}, {10, 11, 1160}, {11, 6, 570}, {12, 7, 570}};
    for (const auto& c : cases) {
        const auto rects = screens::card_rects(c.entries + 1, 1280);
        ASSERT_EQ(rects.size(), c.entries + 1);
        EXPECT_EQ(rects[0], (gfx::Rect{60, 140, c.width, 52})) << c.entries;
        const gfx::Rect& last_of_first = rects[c.rows - 1];
        EXPECT_EQ(last_of_first.y, (c.rows - 1) * 58.0f + 140) << c.entries;
        if (c.rows < rects.size()) {
            EXPECT_EQ(rects[c.rows], (gfx::Rect{60 + c.width + 20, 140, c.width, 52}));
            EXPECT_EQ(rects.size() - c.rows, c.entries == 12 ? 6u : c.rows);
        }
    }
}

TEST(ScenarioCards, TitlesAndDescriptions) {
    std::vector<ui::ScenarioEntry> list = {entry("coast", "  \t "),
                                           entry("hills", "The Hills", "Go")};
    const auto cards = screens::scenario_cards(list);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_FALSE(cards[0].scenario);
    EXPECT_EQ(cards[0].title, "Built-in demo: the bandit kingdom");
    EXPECT_EQ(cards[1].title, "coast  (20×20)");
    EXPECT_EQ(cards[1].scenario, 0u);
    EXPECT_EQ(cards[2].title, "The Hills  (20×20)");
    EXPECT_EQ(cards[2].description, "Go");
}

// The screens drawn in a window w by h.
template <int w, int h>
class ScreensIn : public chrome_test::WindowSuite<w, h> {
  protected:
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = &store;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(w), float(h), 1.0f};
        screens::SCENARIO_PICKED.slot() = 0;
        screens::HERO_NAME.slot().clear();
        ui::audio::CUES.slot().clear();
        // The language picker names the language module's choice: its default;
        // no install problem is left from an earlier run in the process.
        ui::language::reset_for_tests();
        ka::install::set_problem(std::nullopt);
        // The frames below set the window's input themselves: no virtual
        // pointer is left from an earlier test's resized window.
        ui::input::STATE.slot() = {};
    }
    void TearDown() override {
        store.wait_idle();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        ui_test::forget_faces();
        ui::widgets::SEAM.slot() = nullptr;
        ui::audio::CUES.slot().clear();
        screens::SCENARIO_PICKED.slot() = 0;
        ui::language::reset_for_tests();
    }
    // One frame with the pointer at `at` (off the window by default),
    // clicking when asked.
    template <class F>
    static gfx::Image frame(F draw, gfx::Vec2 at = {-10, -10}, bool click = false) {
        gfx::next_frame();
        gfx::input_mut() = {};
        gfx::input_mut().mouse = at;
        if (click) {
            gfx::input_mut().buttons_pressed = 1;
            gfx::input_mut().buttons_held = 1;
        }
        draw();
        gfx::input_mut() = {};
        return gfx::read_screen();
    }
    static std::uint32_t rgb(const gfx::Image& img, std::uint32_t x, std::uint32_t y) {
        return img.pixel(x, y) >> 8;
    }
    // The cards' gold, within rounding.
    static bool gold(std::uint32_t px) {
        const int r = int(px >> 16), g = int((px >> 8) & 0xff), b = int(px & 0xff);
        return std::abs(r - 242) <= 2 && std::abs(g - 199) <= 2 && std::abs(b - 76) <= 2;
    }
    static void same_as_reviewed(const gfx::Image& shot, const std::string& name) {
        gfx_test::same_as_reviewed(shot, "ui/games/scenarios/" + name);
    }

    // The list's top row in both languages as reviewed: the language picker,
    // "Load a game" under it and "Back" under the rules button, at every text
    // size below the picker and the rules button and above the first card.
    static void top_row_apart(const std::string& size) {
        const auto list = entries(3);
        ui::text_probe::detail::FORCE_ON.slot() = true;
        for (const bool russian : {false, true}) {
            SCOPED_TRACE(russian ? "ru" : "en");
            ui::language::set(russian ? std::nullopt : std::optional<std::string>("Eng"));
            const auto shot = frame([&] { EXPECT_FALSE(screens::scenario_select(list, false)); });
            same_as_reviewed(shot, "list_" + size + (russian ? "_ru.png" : "_en.png"));
            for (const float t : {1.0f, 1.25f, 1.5f}) {
                SCOPED_TRACE(t);
                ui::display::TEXT_SIZE.store(t);
                ui::text_probe::LOG.slot().clear();
                (void)frame([&] { (void)screens::scenario_select(list, false); });
                ui::display::TEXT_SIZE.store(1.0f);
                const auto label = [](std::string_view english) {
                    for (const auto& d : ui::text_probe::LOG.slot())
                        if (d.text == i18n::tr(english)) return std::optional(d);
                    return std::optional<ui::text_probe::Drawn>();
                };
                const auto load = label("Load a game");
                const auto back = label("Back");
                ASSERT_TRUE(load && back);
                EXPECT_GT(load->y - load->ascent, 56.0f);
                EXPECT_GT(back->y - back->ascent, 20 + 32 * t);
                EXPECT_LT(load->y, 140.0f);
                EXPECT_LT(back->y, 140.0f);
            }
        }
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        i18n::set_lang(i18n::Lang::En);
    }

    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    std::unique_ptr<ui::display::WindowScale> scale;
};

class ScenarioScreens : public ScreensIn<SW, SH> {};

TEST_F(ScenarioScreens, TheListWithTenAndElevenEntries) {
    const auto ten = entries(10);
    const auto one_column = frame([&] { EXPECT_FALSE(screens::scenario_select(ten, false)); });
    // The demo card is highlighted: its gold outline.
    EXPECT_TRUE(gold(rgb(one_column, 61, 160))) << std::hex << rgb(one_column, 61, 160);
    EXPECT_FALSE(gold(rgb(one_column, 61, 218)));
    same_as_reviewed(one_column, "list_10.png");
    const auto eleven = entries(11);
    const auto two_columns = frame([&] { EXPECT_FALSE(screens::scenario_select(eleven, false)); });
    same_as_reviewed(two_columns, "list_11.png");
}

TEST_F(ScenarioScreens, AClickOnACardPicksItForTheClassChoice) {
    const auto list = entries(5);
    std::optional<ui::Screen> next;
    // The fourth card: the third scenario.
    const auto rects = screens::card_rects(list.size() + 1, SW);
    frame([&] { next = screens::scenario_select(list, true); }, {rects[3].x + 30, rects[3].y + 20},
          true);
    ASSERT_TRUE(next);
    ASSERT_TRUE(next->is<screens::ClassSelect>());
    EXPECT_EQ(next->get<screens::ClassSelect>()->scenario, 2u);
    EXPECT_EQ(screens::SCENARIO_PICKED.slot(), 3u);
    EXPECT_EQ(ui::audio::CUES.slot().size(), 1u);

    // A list shrunk to one entry highlights its last card.
    const std::vector<ui::ScenarioEntry> shrunk = {list[0]};
    const auto shot = frame([&] { EXPECT_FALSE(screens::scenario_select(shrunk, true)); });
    EXPECT_TRUE(gold(rgb(shot, 61, 218))) << std::hex << rgb(shot, 61, 218);
    EXPECT_FALSE(gold(rgb(shot, 61, 160)));
}

TEST_F(ScenarioScreens, TheClassChoiceOfTheDemo) {
    ui::GameSlot slot;
    const auto builtin = load_test::demo_content();
    ui::assets::Assets assets;
    assets.content = builtin;
    const auto shot = frame(
        [&] { EXPECT_FALSE(screens::class_select(slot, builtin, nullptr, nullptr, assets)); });
    same_as_reviewed(shot, "class_choice.png");
    EXPECT_FALSE(slot);

    // A click on the second card starts the Archmage's game.
    frame([&] { EXPECT_TRUE(screens::class_select(slot, builtin, nullptr, nullptr, assets)); },
          {(SW - 960) / 2.0f + 330 + 150, 300}, true);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->squad[0].def, rules::content::UnitId(2));
}

TEST_F(ScenarioScreens, AScenariosArmyShowsThreeLinesAtMost) {
    auto map = load_test::small_map();
    for (auto& slot : map.header.classes[0].troops) slot = {4, 0, 12};
    map.header.classes[1].troops = {};
    map.header.classes[2].start_x = 0;  // not offered
    map.header.classes[2].start_y = 0;
    ui::ScenarioEntry e;
    e.name = "army";
    e.scenario = std::make_shared<const ka::kam::Scenario>(map);
    std::vector<std::pair<std::string, float>> drawn;
    const ui::widgets::TextSeam texts{
        [](std::string_view text, float size) {
            return ui::widgets::TextSize{float(text.size()) * size * 0.6f, size, size * 0.8f};
        },
        [&](std::string_view text, float, float y, float, gfx::Color) {
            drawn.emplace_back(std::string(text), y);
        }};
    ui::widgets::SEAM.slot() = &texts;
    ui::GameSlot slot;
    const auto builtin = load_test::demo_content();
    ui::assets::Assets assets;
    assets.content = builtin;
    const ui::GameMap played{e.name, e.scenario, std::nullopt, nullptr};
    frame([&] { EXPECT_FALSE(screens::class_select(slot, builtin, &played, builtin, assets)); });
    ui::widgets::SEAM.slot() = nullptr;
    std::size_t army_rows = 0;
    bool alone = false;
    for (const auto& [text, y] : drawn) {
        if (y == 498 || y == 518 || y == 538) ++army_rows;
        if (y == 558) ADD_FAILURE() << "a fourth army line: " << text;
        alone = alone || (text == "alone" && y == 498);
    }
    // The knight's six slots fill three lines; the archmage's empty block
    // reads "alone"; the ranger is not offered but still shows its block.
    EXPECT_GE(army_rows, 4u);
    EXPECT_TRUE(alone);
}

class ListIn800 : public ScreensIn<800, 600> {};
class ListIn1280 : public ScreensIn<1280, 800> {};

TEST_F(ListIn800, TheTopRowLiesApart) {
    top_row_apart("800");
}

TEST_F(ListIn1280, TheTopRowLiesApart) {
    top_row_apart("1280");
}

}  // namespace scenario_screen_tests
}  // namespace
