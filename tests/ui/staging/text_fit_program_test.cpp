// The screens the staging catalogue reaches, read from the text probe in the
// real program: at each text size, at the UI scales 1 and 2 and at 800 x 600
// (and a handheld held upright for the market's description), in both
// languages, every window lies inside the screen, no text leaves the box it
// was laid into, no two texts overlap and no text crosses the edge of a
// drawn button, tab, panel or frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../shell/forget_window.h"
#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "base/utf8.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "rules/economy/market.h"
#include "rules/items/item_text.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/battle/badges/badges.h"
#include "ui/battle/layout.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/dialog.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/game_bar.h"
#include "ui/games/new_game/state.h"
#include "ui/games/screen.h"
#include "ui/games/summary.h"
#include "ui/install/game_import.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/staging/overlay.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"
#include "ui/windows/hero/hero_window.h"
#include "ui/windows/items_view.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/screen.h"
#include "ui/windows/town/village.h"

namespace {

namespace tp = ui::text_probe;
using testing_support::EnvVar;

// A text's box: its advance by the height its ink rises above the baseline,
// at most a capital's.
struct Box {
    float x0, y0, x1, y1;
};

Box box_of(const tp::Drawn& d) {
    return {d.x, d.y - d.ascent, d.x + d.width, d.y};
}

// The drop shadow of another record: the same text at the same size a few
// pixels down and right of it.
bool shadow_of(const tp::Drawn& s, const tp::Drawn& t) {
    const float dx = s.x - t.x;
    const float dy = s.y - t.y;
    return s.text == t.text && s.size == t.size && dx > 0.0f && dx <= 8.0f &&
           std::fabs(dx - dy) < 0.01f;
}

std::string where(const tp::Drawn& d) {
    const Box b = box_of(d);
    return "\"" + d.text + "\" (" + std::to_string(int(b.x0)) + "," + std::to_string(int(b.y0)) +
           ")-(" + std::to_string(int(b.x1)) + "," + std::to_string(int(b.y1)) + ")";
}

// What runs over: windows out of the screen, texts out of their frames,
// texts over each other, then texts across the edge of a drawn widget (a
// button, a tab, a panel, a list or message frame) they do not lie within,
// unless a widget drawn later holds the text and so covers that edge, then
// buttons across a frame.
std::vector<std::string> faults(const std::vector<tp::Drawn>& log,
                                const std::vector<tp::Widget>& widgets = {},
                                std::optional<gfx::Rect> screen = std::nullopt) {
    std::vector<const tp::Drawn*> texts;
    for (const tp::Drawn& d : log) {
        const bool again = std::any_of(log.begin(), log.end(), [&](const tp::Drawn& t) {
            return &t < &d && t.text == d.text && t.x == d.x && t.y == d.y;
        });
        const bool shadow = std::any_of(log.begin(), log.end(),
                                        [&](const tp::Drawn& t) { return shadow_of(d, t); });
        if (!again && !shadow) texts.push_back(&d);
    }
    // A text a window or the bottom bar drawn after it overlaps (a map label
    // under a window) lies under that layer: the layer's texts and widgets
    // are not its neighbours.
    constexpr float TOUCH = 1.0f;
    const auto lower = [&](const tp::Drawn* d) {
        const Box b = box_of(*d);
        const auto i = static_cast<std::size_t>(d - log.data());
        return std::any_of(widgets.begin(), widgets.end(), [&](const tp::Widget& v) {
            const gfx::Rect& f = v.box;
            const float w = std::min(b.x1, f.x + f.w) - std::max(b.x0, f.x);
            const float h = std::min(b.y1, f.y + f.h) - std::max(b.y0, f.y);
            return v.kind == tp::Kind::Window && v.after > i && w > TOUCH && h > TOUCH;
        });
    };
    texts.erase(std::remove_if(texts.begin(), texts.end(), lower), texts.end());
    constexpr float SLACK = 0.5f;
    const auto rect = [](const gfx::Rect& f) {
        return std::to_string(int(f.x)) + "," + std::to_string(int(f.y)) + " " +
               std::to_string(int(f.w)) + "x" + std::to_string(int(f.h));
    };
    const auto within = [&](const Box& b, const gfx::Rect& f) {
        return b.x0 >= f.x - SLACK && b.x1 <= f.x + f.w + SLACK && b.y0 >= f.y - SLACK &&
               b.y1 <= f.y + f.h + SLACK;
    };
    std::vector<std::string> out;
    for (const tp::Widget& v : widgets) {
        const gfx::Rect& f = v.box;
        if (screen && v.kind == tp::Kind::Window &&
            !within({f.x, f.y, f.x + f.w, f.y + f.h}, *screen))
            out.push_back("a window (" + rect(f) + ") leaves the screen (" + rect(*screen) + ")");
    }
    for (const tp::Drawn* d : texts)
        if (d->frame && !within(box_of(*d), *d->frame))
            out.push_back(where(*d) + " leaves its frame (" + rect(*d->frame) + ")");
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const Box a = box_of(*texts[i]);
            const Box b = box_of(*texts[j]);
            const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            // Two texts on a line need a gap of two pixels.
            if (w > -2.0f && h > 1.0f)
                out.push_back(where(*texts[i]) + " runs into " + where(*texts[j]));
        }
    // A text touching a widget by a pixel is clear of it.
    for (const tp::Drawn* d : texts) {
        const Box b = box_of(*d);
        for (auto at = widgets.begin(); at != widgets.end(); ++at) {
            const gfx::Rect& f = at->box;
            const float w = std::min(b.x1, f.x + f.w) - std::max(b.x0, f.x);
            const float h = std::min(b.y1, f.y + f.h) - std::max(b.y0, f.y);
            if (!(w > TOUCH && h > TOUCH) || within(b, f)) continue;
            const bool covered = std::any_of(at + 1, widgets.end(), [&](const tp::Widget& v) {
                return v.kind != tp::Kind::Frame && within(b, v.box);
            });
            if (covered) continue;
            out.push_back(where(*d) + " crosses the edge of a widget (" + rect(f) + ")");
            break;
        }
    }
    // A button across the edge of a frame, or under a line drawn after it.
    constexpr float LINE = 4.0f;
    for (auto s = widgets.begin(); s != widgets.end(); ++s) {
        if (s->kind != tp::Kind::Button) continue;
        const gfx::Rect& f = s->box;
        const Box b{f.x, f.y, f.x + f.w, f.y + f.h};
        for (auto at = widgets.begin(); at != widgets.end(); ++at) {
            const gfx::Rect& o = at->box;
            const bool line = o.w <= LINE || o.h <= LINE;
            if (at->kind != tp::Kind::Frame || (line && at < s)) continue;
            const Box ob{o.x, o.y, o.x + o.w, o.y + o.h};
            const float w = std::min(b.x1, ob.x1) - std::max(b.x0, ob.x0);
            const float h = std::min(b.y1, ob.y1) - std::max(b.y0, ob.y0);
            if (w > TOUCH && h > TOUCH && !within(b, o) && !within(ob, f)) {
                out.push_back("a button (" + rect(f) + ") crosses the edge of a frame (" + rect(o) +
                              ")");
                break;
            }
        }
    }
    return out;
}

TEST(TextFitCheck, FindsATextOutOfItsFrameAndTwoTextsOverEachOther) {
    const gfx::Rect button{0, 0, 100, 30};
    const auto at = [&](std::string text, float x, float y, float w,
                        std::optional<gfx::Rect> frame) {
        return tp::Drawn{std::move(text), x, y, w, 14.0f, 10.0f, frame};
    };
    // A window's outline with a title band, a panel under it and a button in
    // the panel; a tab drawn over the line it hangs from.
    const gfx::Rect band{0, -40, 300, 26};
    const gfx::Rect tab{220, 100, 70, 24};
    using tp::Kind;
    const std::vector<tp::Widget> widgets{{{0, -40, 300, 200}, Kind::Frame},
                                          {{10, -10, 200, 100}, Kind::Panel},
                                          {button, Kind::Button},
                                          {{0, 112, 300, 2}, Kind::Frame},
                                          {tab, Kind::Tab}};
    // Inside its button, with its shadow, a title in its band, a label in the
    // panel and one on the tab.
    EXPECT_TRUE(faults({at("Folder", 20, 20, 60, button), at("Folder", 21, 21, 60, button),
                        at("Load", 20, -22, 40, band), at("Gold", 120, 20, 30, std::nullopt),
                        at("Private", 230, 117, 50, tab)},
                       widgets)
                    .empty());
    // A map label drawn before a window, partly under its edge and a label in it.
    EXPECT_TRUE(
        faults({at("B", 290, 155, 20, std::nullopt), at("Gold", 280, 150, 18, std::nullopt)},
               {{{0, -40, 300, 200}, Kind::Window, 1}, {{0, -40, 300, 200}, Kind::Frame, 1}})
            .empty());
    const struct {
        const char* name;
        const char* fault;
        std::vector<tp::Drawn> log;
        std::vector<tp::Widget> widgets;
        std::optional<gfx::Rect> screen;
    } cases[] = {
        {"wider than its button",
         R"("Папка с сохранениями" (-10,10)-(110,20) leaves its frame (0,0 100x30))",
         {at("Папка с сохранениями", -10, 20, 120, button)},
         {}},
        {"below its button",
         R"("Folder" (20,26)-(80,36) leaves its frame (0,0 100x30))",
         {at("Folder", 20, 36, 60, button)},
         {}},
        {"above its button",
         R"("Folder" (20,-2)-(80,8) leaves its frame (0,0 100x30))",
         {at("Folder", 20, 8, 60, button)},
         {}},
        {"two lines run together",
         R"("Ход: 1" (0,40)-(40,50) runs into "Ини: 12" (38,40)-(78,50))",
         {at("Ход: 1", 0, 50, 40, std::nullopt), at("Ини: 12", 38, 50, 40, std::nullopt)},
         {}},
        {"a title over a label",
         R"("Oakford" (0,40)-(60,50) runs into "Gold" (10,45)-(40,55))",
         {at("Oakford", 0, 50, 60, std::nullopt), at("Gold", 10, 55, 30, std::nullopt)},
         {}},
        // The band grown down over the panel's button, its title with it.
        {"a title over a button",
         R"("Characteristics" (40,-6)-(160,4) crosses the edge of a widget (0,0 100x30))",
         {at("Characteristics", 40, 4, 120, gfx::Rect{0, -40, 300, 48})},
         widgets},
        {"a title with no frame over a panel",
         R"("Oakford" (100,-15)-(160,-5) crosses the edge of a widget (10,-10 200x100))",
         {at("Oakford", 100, -5, 60, std::nullopt)},
         widgets},
        {"a label over the line under the tabs",
         R"("Cloud" (120,107)-(160,117) crosses the edge of a widget (0,112 300x2))",
         {at("Cloud", 120, 117, 40, std::nullopt)},
         widgets},
        // A tab's label grown past its tab into the list frame drawn before.
        {"a tab over the list frame",
         R"("Autosaves" (12,120)-(82,130) crosses the edge of a widget (0,122 300x200))",
         {at("Autosaves", 12, 130, 70, std::nullopt)},
         {{{0, 122, 300, 200}, Kind::Frame}, {{10, 100, 80, 24}, Kind::Tab}}},
        // A button grown up over the message frame's lower edge; the line
        // drawn before it passes under it.
        {"a button over the message frame",
         "a button (10,130 80x30) crosses the edge of a frame (0,0 300x140)",
         {at("Leave", 20, 150, 50, gfx::Rect{10, 130, 80, 30})},
         {{{0, 0, 300, 140}, Kind::Frame},
          {{0, 135, 300, 2}, Kind::Frame},
          {{10, 130, 80, 30}, Kind::Button}}},
        // A window whose bottom edge lies a pixel below the screen; the
        // bottom bar flush with the screen's edge.
        {"a window past the screen's bottom",
         "a window (10,300 300x301) leaves the screen (0,0 400x600)",
         {},
         {{{0, 540, 400, 60}, Kind::Window}, {{10, 300, 300, 301}, Kind::Window}},
         gfx::Rect{0, 0, 400, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(faults(c.log, c.widgets, c.screen), std::vector<std::string>{c.fault}) << c.name;
}

// A window size: the UI scale follows it; a handheld's density gives the
// touch layouts.
struct View {
    int w, h;
    const char* name;
    float dp = 0.0f;
};

constexpr View VIEWS[] = {
    {960, 720, "1x"},
    {1920, 1440, "2x"},
    {800, 600, "800x600"},
    {1280, 800, "1280x800"},
};
// The desktop sizes and a handheld held upright.
constexpr View WITH_PHONE[] = {
    {960, 720, "1x"},        {1920, 1440, "2x"},        {800, 600, "800x600"},
    {1280, 800, "1280x800"}, {480, 800, "phone", 1.5f},
};

// A screen: a menu scene of the staging catalogue, or one opened on the
// built-in demo reached from the main menu.
struct Scene {
    const char* name;
    const char* staged;  // MORVEK_SCENE, none: the demo's screen
    void (*open)(ui::App& app) = nullptr;
    // The screen's bar of buttons, whose labels share one size.
    std::optional<gfx::Rect> (*bar)(ui::App& app) = nullptr;
    // Where the pointer rests at each size, if anywhere in particular.
    std::optional<gfx::Vec2> (*pointer)(const ui::App& app) = nullptr;
    std::span<const View> views = VIEWS;
    // The options window's tabs, each drawn in turn.
    std::span<const ui::main_menu::Group> tabs = {};
    // Windows in a game that keep above the bottom bar.
    bool above_bar = false;
    // An item's description is drawn.
    bool describes = false;
};

// Whether an item's description box was drawn: the item's name and the
// first line of its description or, with none, of its effects.
bool describes_an_item(const ui::App& app, const std::vector<tp::Drawn>& log) {
    const auto drawn = [&](const auto& holds) {
        return std::any_of(log.begin(), log.end(), [&](const tp::Drawn& d) {
            const std::string_view text = base::unicode::trim(d.text);
            return !text.empty() && holds(text);
        });
    };
    const auto lookup = [](std::string_view key) { return ui::spell_badges::label(key); };
    for (const ka::data::ArtefactDef& item : app.game->content->items()) {
        const std::string effects = rules::item_text::effect_text(item, lookup);
        const std::string_view body = item.descript.empty() ? effects : item.descript;
        if (drawn([&](std::string_view t) { return t == item.name; }) &&
            drawn([&](std::string_view t) { return t != item.name && body.starts_with(t); }))
            return true;
    }
    return false;
}

using ui::main_menu::Group;
constexpr Group TABS[] = {Group::General, Group::Map, Group::Battle, Group::Screen, Group::Other};

// The sizes of the button labels within the bar, one each.
std::vector<float> bar_sizes(const std::vector<tp::Drawn>& log, const gfx::Rect& bar) {
    std::vector<float> out;
    for (const tp::Drawn& d : log) {
        if (!d.frame) continue;
        const gfx::Rect& f = *d.frame;
        const bool inside = f.x >= bar.x - 0.5f && f.y >= bar.y - 0.5f &&
                            f.x + f.w <= bar.x + bar.w + 0.5f && f.y + f.h <= bar.y + bar.h + 0.5f;
        if (inside && std::find(out.begin(), out.end(), d.size) == out.end()) out.push_back(d.size);
    }
    return out;
}

class TextFitProgram : public ::testing::TestWithParam<Scene> {
  protected:
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(ui_test::open_offscreen(960, 720));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        // The probe as no earlier test left it.
        tp::detail::FORCE_ON.slot() = false;
        tp::LOG.slot().clear();
        tp::WIDGETS.slot().clear();
        tp::FRAMES.slot().clear();
        tp::CLIP.slot().reset();
    }
    void TearDown() override {
        ui::display::DP.store(0.0f);
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        rules::save::finish_pending_writes();
        tp::detail::FORCE_ON.slot() = false;
        tp::LOG.slot().clear();
        tp::WIDGETS.slot().clear();
        tp::CLIP.slot().reset();
        ui::new_game::reset_for_tests();
        ui::main_menu::reset_options_state();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui_test::forget_window();
        ui_test::forget_faces();
        gfx::close_window();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        i18n::set_lang(i18n::Lang::En);
    }
    // What runs over in the next frame.
    struct Seen {
        std::vector<tp::Drawn> texts;
        std::vector<tp::Widget> widgets;
    };
    // The texts and widgets of the next frame.
    static Seen seen_in(ui::Task& task) {
        tp::LOG.slot().clear();
        tp::WIDGETS.slot().clear();
        tp::detail::FORCE_ON.slot() = true;
        EXPECT_TRUE(task.frame());
        tp::detail::FORCE_ON.slot() = false;
        Seen out{std::move(tp::LOG.slot()), std::move(tp::WIDGETS.slot())};
        tp::LOG.slot().clear();
        tp::WIDGETS.slot().clear();
        return out;
    }

    testing_support::TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar config{"XDG_CONFIG_HOME", dir.path().string()};
    EnvVar install{"MORVEK_KA_DIR", std::nullopt};
    bool shot_ = false;
    double step_ = 0.0;
};

TEST_P(TextFitProgram, NoTextRunsOverItsFrameOrAnother) {
    const Scene& scene = GetParam();
    const std::optional<std::string> staged =
        scene.staged ? std::optional<std::string>(scene.staged) : std::nullopt;
    EnvVar staging{"MORVEK_SCENE", staged};
    EnvVar quiet{"MORVEK_SCENE_QUIET", staged ? std::optional<std::string>("1") : std::nullopt};
    EnvVar text_size{"MORVEK_TEXT_SIZE", "1"};
    EnvVar scale{"MORVEK_UI_SCALE", std::nullopt};
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    if (scene.open) {
        town_program::start_demo(task, 960.0f, town_program::click);
        ASSERT_FALSE(HasFatalFailure());
        scene.open(task.app());
    } else {
        task.startup();
    }
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    const ui::ScreenId id = task.app().screen.id();
    for (const View& view : scene.views) {
        EnvVar density{"MORVEK_DP", view.dp > 0.0f
                                        ? std::optional<std::string>(std::to_string(view.dp))
                                        : std::nullopt};
        ui::display::DP.store(view.dp);
        town_program::settle_size(task, view.w, view.h);
        ASSERT_FALSE(HasFatalFailure());
        if (scene.pointer) {
            const std::optional<gfx::Vec2> at = scene.pointer(task.app());
            ASSERT_TRUE(at);
            sdl_events::mouse(*at, std::nullopt);
        }
        for (const char* size : {"1", "1.25", "1.5"}) {
            // The staged scenes read the text size from the variable, the
            // demo's screens from the settings.
            EnvVar grown{"MORVEK_TEXT_SIZE", size};
            task.app().settings.text_size = std::stof(size);
            for (const i18n::Lang lang : {i18n::Lang::En, i18n::Lang::Ru}) {
                for (std::size_t tab = 0; tab < std::max<std::size_t>(scene.tabs.size(), 1);
                     ++tab) {
                    i18n::set_lang(lang);
                    if (!scene.tabs.empty()) ui::main_menu::open_group(scene.tabs[tab]);
                    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
                    ASSERT_EQ(task.app().screen.id(), id);
                    SCOPED_TRACE(std::string(view.name) + ", text size " + size + ", " +
                                 (lang == i18n::Lang::Ru ? "Russian" : "English") +
                                 (scene.tabs.empty() ? "" : ", tab " + std::to_string(tab)));
                    const Seen seen = seen_in(task);
                    const gfx::Rect screen{0, 0, ui::frame_state::screen_w(),
                                           ui::frame_state::screen_h()};
                    for (const std::string& fault : faults(seen.texts, seen.widgets, screen))
                        ADD_FAILURE() << fault;
                    if (scene.above_bar) {
                        const gfx::Rect bar = ui::game_bar::bar_rect();
                        for (const tp::Widget& w : seen.widgets) {
                            if (w.kind != tp::Kind::Window || w.box.y >= bar.y - 0.5f) continue;
                            EXPECT_LE(w.box.y + w.box.h, bar.y + 0.5f)
                                << "a window runs into the bottom bar";
                        }
                    }
                    if (scene.describes) {
                        EXPECT_TRUE(describes_an_item(task.app(), seen.texts))
                            << "no item's description drawn";
                    }
                    if (!scene.bar) continue;
                    const std::optional<gfx::Rect> bar = scene.bar(task.app());
                    ASSERT_TRUE(bar);
                    const std::vector<float> sizes = bar_sizes(seen.texts, *bar);
                    EXPECT_FALSE(sizes.empty()) << "no label in the bar";
                    EXPECT_LE(sizes.size(), 1u)
                        << "the bar's labels at " << sizes.size() << " sizes";
                }
            }
        }
    }
}

void in_oakford(ui::App& app) {
    const auto at = town_program::location(*app.game, "Oakford");
    ASSERT_TRUE(at);
    app.game->location = *at;
    auto screen = ui::building_view::building_at(app.context(), *at);
    ASSERT_TRUE(screen);
    app.screen = ui::Screen(std::move(*screen));
}

// The battle of the game's army nearest the hero, held still where it
// stands (`watching`: the player's side played by the computer).
void in_battle(ui::App& app, bool watching) {
    town_program::meet_nearest_army(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto* screen = app.screen.get<ui::screens::Battle>();
    ASSERT_TRUE(screen && screen->view);
    screen->view->paused = true;
    screen->view->watching = watching;
}

std::optional<gfx::Rect> battle_bar(ui::App& app) {
    const auto* screen = app.screen.get<ui::screens::Battle>();
    if (!screen || !screen->view) return std::nullopt;
    const ui::battle_view::BattleView& v = *screen->view;
    return ui::battle_view::Layout::make(v.battle.formation.three_rows, v.battle.formation.cols,
                                         v.is_custom)
        .controls;
}

// Load from the game over three saves of it, the first selected, whose
// scenario has the demo's Russian name.
void in_load(ui::App& app) {
    ASSERT_TRUE(app.game);
    app.game->world.title = "Демонстрационное королевство";
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    for (const char* name : {"Перед логовом", "Before the camp", "У реки"})
        ASSERT_TRUE(rules::save::write(*games, false, name, *app.game));
    app.screen = ui::Screen(ui::screens::Load{true});
}

// Oakford's market stocked, its first good chosen and described.
void in_oakfords_market(ui::App& app) {
    const auto at = town_program::location(*app.game, "Oakford");
    ASSERT_TRUE(at);
    app.game->world.locations[*at].shop->timer = 0;
    rules::economy::restock_market(*app.game, *at);
    in_oakford(app);
    if (auto* b = app.screen.get<ui::screens::Building>())
        ui::building_view::switch_to(b->view, ui::building_view::BuildingTab::Market);
}

// The hero's pack holds the item of the longest description.
void hero_with_an_item(ui::App& app) {
    const rules::content::Content& content = *app.game->content;
    ASSERT_FALSE(content.items().empty());
    const ka::data::ArtefactDef* longest = &content.items().front();
    for (const ka::data::ArtefactDef& item : content.items())
        if (item.descript.size() > longest->descript.size()) longest = &item;
    app.game->pack.cells.insert(app.game->pack.cells.begin(),
                                rules::pack::Cell(rules::content::ItemId(longest->global_index)));
    app.screen = ui::Screen(ui::screens::Hero{});
}

// The pointer over the first pack cell: its item is described.
std::optional<gfx::Vec2> over_the_first_pack_cell(const ui::App& app) {
    namespace iv = ui::items_view;
    const iv::HeroLayout l = iv::hero_layout();
    const gfx::Rect pack{l.right.x + 10 * l.s, l.right.y + 9 * l.s, 294.41296f * l.s, 275 * l.s};
    const iv::Grid g = iv::grid_of(pack, app.game->pack.cells.size(), std::nullopt);
    return gfx::Vec2{pack.x + g.cell / 2, pack.y + g.cell / 2};
}

const Scene SCENES[] = {
    {"MainMenu", "title"},
    {"Scenarios", "scenarios"},
    {"Load", "load"},
    {"Autosaves", "load:auto"},
    {"LoadSaves", nullptr, in_load},
    {"Save", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Save{}); }},
    {"Leave", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Menu{}); }},
    {"Army", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Army{}); }},
    {"Hero", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::Hero{}); }},
    {"SpellBook", nullptr, [](ui::App& app) { app.screen = ui::Screen(ui::screens::SpellBook{}); }},
    {"Town", nullptr, in_oakford},
    {"Market", nullptr,
     [](ui::App& app) {
         in_oakford(app);
         if (auto* b = app.screen.get<ui::screens::Building>())
             ui::building_view::switch_to(b->view, ui::building_view::BuildingTab::Market);
     }},
    {"Battle", nullptr, [](ui::App& app) { in_battle(app, false); }, battle_bar},
    {"BattleMoved", nullptr,
     [](ui::App& app) {
         in_battle(app, false);
         // After a move the first button finishes the battle automatically.
         if (auto* b = app.screen.get<ui::screens::Battle>()) ++b->view->opened.log;
     },
     battle_bar},
    {"BattleWatched", nullptr, [](ui::App& app) { in_battle(app, true); }, battle_bar},
    {.name = "MarketItem",
     .staged = nullptr,
     .open = in_oakfords_market,
     .views = WITH_PHONE,
     .describes = true},
    {.name = "HeroItem",
     .staged = nullptr,
     .open = hero_with_an_item,
     .pointer = over_the_first_pack_cell,
     .describes = true},
    {.name = "Options", .staged = "options", .tabs = TABS},
    {.name = "Settings",
     .staged = nullptr,
     .open = [](ui::App& app) { app.screen = ui::Screen(ui::screens::Settings{}); },
     .tabs = TABS,
     .above_bar = true},
    {"CustomBattleSetup", "custom"},
    {"KeyHelp", nullptr, [](ui::App& app) { app.help_open = true; }},
    {"DayReport", nullptr,
     [](ui::App& app) {
         rules::game::DayReport report;
         report.income = 500;
         report.wages = 595;
         report.gold = 19260;
         report.mana_total = 2000;
         app.dialogs.push_back(ui::dialog::Dialog::day_report(*app.game, report));
     }},
    {"VillageMessage", nullptr,
     [](ui::App& app) {
         app.dialogs.push_back(ui::building_view::offer_dialog(
             *app.game, rules::economy::VillageOffer::Innkeeper, true));
     }},
    {"Defeat", nullptr,
     [](ui::App& app) { app.dialogs.push_back(ui::dialog::Dialog::defeat_dialog(true)); }},
    {"Summary", nullptr,
     [](ui::App& app) {
         auto screen = ui::summary::open(*app.game, ui::summary::VictoryEnd{}, false);
         ASSERT_TRUE(screen);
         app.screen = std::move(*screen);
     }},
};

INSTANTIATE_TEST_SUITE_P(Screens, TextFitProgram, ::testing::ValuesIn(SCENES),
                         [](const auto& scene) { return std::string(scene.param.name); });

}  // namespace
