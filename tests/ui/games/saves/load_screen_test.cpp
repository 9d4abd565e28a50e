// The load screen, its book and boxes in a real offscreen window driven by
// pushed SDL events, on a temporary save folder: selecting and loading,
// pins, deletes, Clear all, leaving, Record, a fake cloud, and the failure
// and download boxes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/recording/session.h"
#include "rules/save/folders.h"
#include "rules/save/listing.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/saves/book.h"
#include "ui/games/saves/cloud.h"
#include "ui/games/saves/cloud_fake.h"
#include "ui/games/saves/failure_box.h"
#include "ui/games/saves/load_screen.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/widgets/button.h"
#include "ui/shell/sdl_events.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"

namespace {

namespace load_screen_tests {

using sdl_events::key;
using sdl_events::mouse;
using sdl_events::push;

namespace fs = std::filesystem;
namespace saves = ui::saves;
namespace w = ui::widgets;

// Runs the load screen and its boxes frame by frame in a real window, with pushed SDL events, real
// save files in a temporary folder and a fake cloud. The frame helper wraps one drawing, and
// screen, click and tap_key build on it; a test then reads what the screen left in view, request
// and error. Rows are used after open, since the headers arrive from background readers while
// frames run. Much of the interface state sits in process-wide slots, so SetUp sets it and
// TearDown puts it back. A second suite at the end draws the screen at 480 by 800 and checks its
// texts through the text probe.
constexpr int SW = 1024;
constexpr int SH = 768;

using saves_test::FakeCloud;

class LoadScreen : public chrome_test::WindowSuite<SW, SH> {
  protected:
    LoadScreen() : save_dir("MORVEK_SAVE_DIR", dir.path().string()) {}
    void SetUp() override {
        // The old value is kept because the shot setting is shared by the whole process and
        // TearDown has to return it.
        shot_ = ui::clock::SHOT.load();
        ui::clock::SHOT.store(true);
        i18n::set_lang(i18n::Lang::En);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        rules::save::clear_install();
        rules::save::forget_claims();
        // A new view opens on the remembered tab, and false stands for Private. Without this line
        // the tab chosen in one test would decide the list in the next.
        saves::LAST_TAB.slot() = false;
        clean();
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        gfx::next_frame();
        ui::input::begin_frame({});
        gfx::flush();
    }
    // Runs before the members are destroyed, so pending writes still find the temporary folder.
    void TearDown() override {
        clean();
        rules::save::finish_pending_writes();
        rules::save::forget_claims();
        chrome_test::reset_chrome();
        ui::frame_state::SCREEN.slot() = {};
        // The fonts and their data live in slots that outlast the fixture, so each one is dropped
        // here and not left for the next test.
        for (auto& f : w::OWN_FONTS.slot()) f.reset();
        for (auto& d : w::OWN_DATA.slot()) d.reset();
        for (auto& f : w::FACE_FONTS.slot()) f.reset();
        w::FONT.slot().reset();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        i18n::set_lang(i18n::Lang::En);
        ui::clock::SHOT.store(shot_);
    }
    // Called at both ends of a test: a button captured by a press whose release never came, or a
    // changed text size, would otherwise reach the next one.
    static void clean() {
        w::BLOCKED.slot() = false;
        w::SWALLOWED.slot() = false;
        w::OUTSIDE_TAP.slot() = false;
        w::CLAIMED.slot() = false;
        w::BUTTON_CAPTURE.slot().reset();
        ui::audio::CUES.slot().clear();
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::DP.store(0.0f);
    }

    // Events have to be pushed before the call, because the input of the frame begins ahead of
    // draw. The result of draw is handed back after the flush, so the picture can be read as soon
    // as this returns.
    template <class F>
    static auto frame(F draw) {
        gfx::next_frame();
        ui::input::begin_frame({});
        // A claim on the pointer holds for one frame, so it is dropped before each drawing.
        w::CLAIMED.slot() = false;
        gfx::clear_background({90 / 255.0f, 110 / 255.0f, 130 / 255.0f, 1});
        // Stores the result, so draw must return a value; callers with nothing to give return 0.
        auto out = draw();
        gfx::flush();
        return out;
    }
    static gfx::Vec2 middle(gfx::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    // One frame of the screen.
    std::optional<ui::Screen> screen() {
        // The screen reports through its arguments: a save to load goes into request and a failure
        // into error, while the returned value is the next screen, if there is one.
        return frame([&] { return saves::load_screen(behind, view, request, error, lacking); });
    }
    // The frames of a press and a release at a point; the second's answer.
    std::optional<ui::Screen> click(gfx::Vec2 at) {
        // Press and release go into separate frames, so that the widgets see the button go down
        // and then up.
        mouse(at, true);
        auto first = screen();
        mouse(at, false);
        auto second = screen();
        // An answer already given on the press is kept when the release brings none.
        return second ? std::move(second) : std::move(first);
    }
    // Returns what the press frame answered. The release still gets a frame of its own, so that
    // the key is up before the next tap.
    std::optional<ui::Screen> tap_key(SDL_Keycode code) {
        key(code, true);
        auto out = screen();
        key(code, false);
        (void)screen();
        return out;
    }
    // The book as the screen places it.
    saves::Book book() const {
        // Placing the book depends on the window scale, so the scale is worked out first as for
        // the screen; the guard keeps this measuring from changing it for the frames that follow.
        ui::window_layout::KeepScale keep;
        (void)ui::window_layout::window_scale(false, saves::BOOK_W, saves::book_height(false));
        return saves::Book::place(false, false, 1);
    }
    // Takes an index into view.saves and turns it into a place on the page. Both numbers are
    // unsigned, so i must not be below first_row. A third of the way across stays clear of the
    // buttons at the right end.
    gfx::Vec2 row(std::size_t i) const {
        const gfx::Rect r = book().row_rect(i - view.first_row);
        return {r.x + r.w / 3, r.y + r.h / 2};
    }
    gfx::Vec2 delete_button(std::size_t i) const {
        const saves::Book b = book();
        const gfx::Rect r = b.row_rect(i - view.first_row);
        const float side = 22 * b.k;
        // The button is 22 units square and ends 4 units before the row's edge, so at a scale of 1
        // its middle lies 15 to the left of that edge.
        return {r.x + r.w - side / 2 - 4 * b.k, r.y + r.h / 2};
    }

    // Sets the file's time back by whole hours. Saves written within one test would otherwise lie
    // too close together for a dependable order; the larger the age, the lower the row.
    fs::path write(const std::string& name, int age, bool autosave = false) {
        auto path = rules::save::write(dir.path(), autosave, name, *game);
        EXPECT_TRUE(path);
        fs::last_write_time(*path, fs::file_time_type::clock::now() - std::chrono::hours(age));
        return *path;
    }
    // Opens the view and lets the headers come in.
    void open(bool from_menu = true) {
        view = saves::LoadView::make(from_menu);
        // Each frame may start header reads and the wait lets them finish for the next one. The
        // limit turns headers that never come into a failed check instead of an endless loop.
        for (int i = 0; i < 100 && !view.metas_done; ++i) {
            (void)screen();
            rules::save::wait_for_meta_readers();
        }
        ASSERT_TRUE(view.metas_done);
    }
    // The screen against its reviewed picture, the headers all in and their
    // save times set (2024-05-07 09:05 UTC) so that the time lines hold still.
    void reviewed(const std::string& name) {
        // Something done since open, such as a change of tab, can leave headers still to be read,
        // and a picture taken then would show unfinished rows.
        for (int i = 0; i < 100 && !view.metas_done; ++i) {
            (void)screen();
            rules::save::wait_for_meta_readers();
        }
        // Changes just the rows in memory; the files keep their own times. A row whose header
        // could not be read is passed over.
        for (auto& s : view.saves)
            if (s.meta) s.meta->saved_at = 1'715'072'700;
        // The pointer off the book: no row is lit by an earlier test's.
        mouse({2, 2}, std::nullopt);
        (void)screen();
        (void)screen();
        gfx_test::same_as_reviewed(gfx::read_screen(), "ui/games/load/" + name + ".png");
        shoot(name);
    }
    // Does nothing unless the variable names a folder. It draws once more first, so that the
    // picture shows the state the test has just reached.
    void shoot(const std::string& name) {
        const char* shots = std::getenv("MORVEK_TEST_SHOTS");
        if (!shots) return;
        (void)screen();
        (void)gfx::write_png(fs::path(shots) / (name + ".png"), gfx::read_screen());
    }

    // Stands before save_dir, which is built from its path.
    testing_support::TempDir dir;
    testing_support::EnvVar save_dir;
    std::optional<rules::game::Game> game;
    // Must come before behind, which is built on it. Tests change its fields later, and the screen
    // sees the change through behind.
    saves_test::FakeCloud cloud;
    saves::LoadBehind behind{cloud};
    saves::LoadView view;
    // The path of the save the screen asks to load. The screen does not clear it, so a test resets
    // it before checking a second way to ask.
    std::optional<std::string> request;
    std::optional<std::string> error;
    saves::LackingBox lacking;
    // The shot setting found by SetUp.
    bool shot_ = false;
};

TEST_F(LoadScreen, OneClickSelectsAndASecondLoads) {
    write("Alpha", 3);
    write("Beta", 2);
    write("Gamma", 1);
    open();
    ASSERT_EQ(view.saves.size(), 3u);
    // A fresh view has its first row selected, so the click below goes to another row to show a
    // change.
    EXPECT_EQ(view.selected, 0u);
    (void)click(row(1));
    EXPECT_EQ(view.selected, 1u);
    EXPECT_FALSE(request);
    (void)click(row(1));
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, view.saves[1].path.string());
    // Emptied so that the check after Enter cannot pass on the request left by the click.
    request.reset();
    // The Load button and Enter ask for the selected save too.
    (void)tap_key(SDLK_RETURN);
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, view.saves[1].path.string());
}

TEST_F(LoadScreen, PTogglesThePinAndKeepsTheSelectionButNotUnderTheQuestion) {
    write("Alpha", 3);
    write("Beta", 2);
    write("Gamma", 1);
    open();
    view.selected = 2;
    // Pinning may move the row, so the save is followed by its path and not by the index 2.
    const fs::path chosen = view.saves[2].path;
    (void)tap_key(SDLK_p);
    EXPECT_TRUE(rules::save::is_pinned(chosen));
    ASSERT_LT(view.selected, view.saves.size());
    EXPECT_EQ(view.saves[view.selected].path, chosen);
    EXPECT_TRUE(view.saves[view.selected].pinned);
    reviewed("load_private_pinned");

    // The question is put up directly, without its button. A second P would take the pin off if it
    // reached the list, so the pin still being there shows that the key was held back.
    view.pending_delete = std::make_pair(chosen, std::string("Alpha"));
    (void)tap_key(SDLK_p);
    EXPECT_TRUE(rules::save::is_pinned(chosen)) << "the delete question holds the keys";
    reviewed("load_delete_question");
    (void)tap_key(SDLK_ESCAPE);
    EXPECT_FALSE(view.pending_delete) << "Escape answers no";
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(LoadScreen, ClearAllDeletesExactlyTheUnpinned) {
    const fs::path pinned = write("Kept", 3);
    // set_pinned hands back an error, so a false result means that the pin was set.
    ASSERT_FALSE(rules::save::set_pinned(pinned, true));
    open();
    EXPECT_FALSE(saves::clear_all_enabled(view)) << "only pinned saves";
    const fs::path loose = write("Loose", 1);
    // The new save is on disk but not yet in the list, which was read before it was written.
    view.refresh();
    open();
    ASSERT_TRUE(saves::clear_all_enabled(view));
    const saves::BottomRow bottom = saves::bottom_row(book(), false);
    (void)click(middle(bottom.clear_all));
    ASSERT_TRUE(view.clear_all_asked);
    (void)tap_key(SDLK_RETURN);
    EXPECT_FALSE(view.clear_all_asked);
    EXPECT_FALSE(request) << "Enter answered the question, not Load";
    EXPECT_TRUE(fs::exists(pinned));
    EXPECT_FALSE(fs::exists(loose));
}

TEST_F(LoadScreen, DeleteAsksDeletesAndCapsTheSelection) {
    write("Alpha", 3);
    write("Beta", 2);
    open();
    view.selected = 1;
    // Taken before the deletion, after which the index 1 no longer exists in the list.
    const fs::path last = view.saves[1].path;
    (void)screen();
    (void)click(delete_button(1));
    ASSERT_TRUE(view.pending_delete);
    EXPECT_EQ(view.pending_delete->first, last);
    // The question names the save by the same title its row shows.
    EXPECT_EQ(view.pending_delete->second, saves::row_of(view.saves[1], cloud).title);
    EXPECT_TRUE(fs::exists(last)) << "nothing is deleted before the answer";
    (void)tap_key(SDLK_RETURN);
    EXPECT_FALSE(view.pending_delete);
    EXPECT_FALSE(fs::exists(last));
    ASSERT_EQ(view.saves.size(), 1u);
    // The last of two rows was selected. With one row left, index 1 would lie past the end, so it
    // drops to 0.
    EXPECT_EQ(view.selected, 0u);
}

TEST_F(LoadScreen, CancelLeavesForTheMenuItCameFrom) {
    write("Alpha", 1);
    // A game is set behind the screen to show that the way back depends on where the screen was
    // opened and not on whether a game is running.
    behind.game = &*game;
    open(true);
    auto next = click(middle(saves::bottom_row(book(), false).cancel));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id(), ui::ScreenId::MainMenu) << "a game behind does not matter";
    // Changed on the open view, so the same screen now answers as if it had been opened from the
    // map.
    view.from_menu = false;
    next = tap_key(SDLK_ESCAPE);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id(), ui::ScreenId::WorldMap);
}

TEST_F(LoadScreen, RecordNeedsAReplayOfTheFormBesideTheSaves) {
    write("Outside", 2);
    write("Inside", 1);
    open();
    ASSERT_EQ(view.saves.size(), 2u);
    // The headers as a recording game writes them.
    const auto link = [&](std::size_t i, const char* file) {
        // Written into the header in memory only; the save files have no such link. Using meta
        // directly needs the headers that open has waited for.
        view.saves[i].meta->replay = rules::recording::file::ReplayRef{file, 0, std::nullopt};
    };
    link(0, "../x.mvreplay");
    link(1, "replay-12.mvreplay");
    view.selected = 0;
    // The name climbs out of the replay folder, so it is turned down for its form before any file
    // matters.
    EXPECT_FALSE(saves::record_of(view)) << "not of the replay form";
    view.selected = 1;
    EXPECT_FALSE(saves::record_of(view)) << "no file yet";
    const fs::path replays = rules::recording::session::replays_dir(dir.path());
    fs::create_directories(replays);
    // The file merely has to exist for record_of to offer it. Its content is no replay, which
    // makes the opening below fail.
    std::ofstream(replays / "replay-12.mvreplay") << "not a replay";
    ASSERT_TRUE(saves::record_of(view));

    // The record cannot be opened: its error over a fresh view.
    view.first_row = 0;
    const saves::BottomRow bottom = saves::bottom_row(book(), true);
    // The button is there only when the row is laid out for one, so its rectangle is optional and
    // checked before use.
    ASSERT_TRUE(bottom.record);
    const auto next = click(middle(*bottom.record));
    EXPECT_FALSE(next);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    // Row 1 was selected before the click, so 0 shows that the view was made anew.
    EXPECT_EQ(view.selected, 0u);
    reviewed("load_failure_box");
    (void)tap_key(SDLK_RETURN);
    EXPECT_FALSE(error) << "the box closes";
}

TEST_F(LoadScreen, AFinishedDownloadSelectsTheFileAndAFailedOneOnlyNotes) {
    write("Alpha", 3);
    const fs::path fetched = write("Fetched", 2);
    // An autosave, so that the two tabs hold different lists and the counts below tell them apart.
    write("Gamma", 1, true);
    cloud.on = true;
    // Starts on Autosaves, because the finished download is expected to switch to Private;
    // starting there would hide a missing switch.
    saves::LAST_TAB.slot() = true;
    open();
    ASSERT_TRUE(view.auto_tab);
    // On the Cloud tab, a download under way.
    view.cloud_tab = true;
    // The fake answers for the listing 7 alone; with another token the tab would have nothing to
    // show.
    view.cloud_token = 7;
    saves::start_download(view, "abc", cloud);
    ASSERT_EQ(cloud.jobs.size(), 1u);
    EXPECT_EQ(cloud.jobs[0].kind, saves::CloudJob::Kind::Download);
    // The id matches the download started above, and the path tells the screen which row to
    // select.
    cloud.shown.finished = std::make_pair(std::string("abc"), fetched);
    (void)screen();
    EXPECT_FALSE(view.cloud_tab);
    EXPECT_FALSE(view.auto_tab) << "on Private";
    EXPECT_FALSE(view.downloading);
    ASSERT_LT(view.selected, view.saves.size());
    EXPECT_EQ(view.saves[view.selected].path, fetched);

    cloud.shown.finished.reset();
    cloud.shown.failed = "def";
    view.cloud_tab = true;
    // Set by hand to the id that failed, in place of a second start_download.
    view.downloading = "def";
    (void)screen();
    ASSERT_TRUE(view.cloud_note);
    EXPECT_EQ(*view.cloud_note, "The save did not download. Try again later.");
    view.cloud_tab = false;
    // With Private remembered, the new view lists Alpha and Fetched and leaves out the autosave
    // Gamma.
    saves::LAST_TAB.slot() = false;
    open();
    ASSERT_EQ(view.saves.size(), 2u);
    // open made a new view, so the note is put back to be drawn over the Private list.
    view.cloud_note = "The save did not download. Try again later.";
    shoot("load_cloud_note");
    (void)click(row(1));
    EXPECT_EQ(view.selected, 1u) << "the note does not block the list";
    EXPECT_TRUE(view.cloud_note);
}

TEST_F(LoadScreen, TheAutosavesTabAndTheRememberedTab) {
    write("Mine", 2);
    const fs::path autosave = write("Battle - Wolves", 1, true);
    ASSERT_FALSE(rules::save::set_pinned(autosave, true));
    open();
    ASSERT_FALSE(view.auto_tab);
    (void)click(middle(saves::tab_rect(book(), 1)));
    EXPECT_TRUE(view.auto_tab);
    EXPECT_TRUE(saves::LAST_TAB.slot());
    // A copy of the cues gathered since clean, among which the change of tab must have left its
    // sound.
    const auto cues = ui::audio::CUES.slot();
    EXPECT_TRUE(std::any_of(cues.begin(), cues.end(), [](const ui::audio::Cue& c) {
        return c.kind == ui::audio::Cue::Kind::CastSpell;
    }));
    // The other tab has its own list, so its headers have to be read as well.
    for (int i = 0; i < 50 && !view.metas_done; ++i) {
        (void)screen();
        rules::save::wait_for_meta_readers();
    }
    // The private save must not appear here; one row, with the autosave's path, proves both the
    // switch and the filter.
    ASSERT_EQ(view.saves.size(), 1u);
    EXPECT_EQ(view.saves[0].path, autosave);
    shoot("load_autosaves_pinned");
    i18n::set_lang(i18n::Lang::Ru);
    reviewed("load_autosaves_ru");
    i18n::set_lang(i18n::Lang::En);
}

// Without the older game's tab pictures each tab is the surface over its
// whole area, and its label lies on it, in both languages, whichever tab is
// shown: the long Russian "Autosaves" does not run onto its neighbour.
TEST_F(LoadScreen, EachTabLabelLiesOnItsOwnTabWithoutThePictures) {
    // Makes the probe record every text drawn, with its place and size, so that positions can be
    // checked without comparing pictures.
    ui::text_probe::detail::FORCE_ON.slot() = true;
    for (const i18n::Lang lang : {i18n::Lang::En, i18n::Lang::Ru}) {
        i18n::set_lang(lang);
        // Fetched after the language is set, since the labels are compared in that language.
        const saves::LoadTexts texts = saves::load_texts();
        for (const bool auto_tab : {false, true}) {
            saves::LAST_TAB.slot() = auto_tab;
            open();
            ASSERT_EQ(view.auto_tab, auto_tab);
            // open has drawn frames of its own; clearing here leaves the log with the next frame
            // alone.
            ui::text_probe::LOG.slot().clear();
            (void)screen();
            const std::string labels[] = {texts.private_tab, texts.auto_tab};
            for (std::size_t tab = 0; tab < 2; ++tab) {
                const gfx::Rect r = saves::tab_rect(book(), tab);
                const auto& log = ui::text_probe::LOG.slot();
                const auto drawn = std::find_if(
                    log.begin(), log.end(), [&](const auto& d) { return d.text == labels[tab]; });
                ASSERT_NE(drawn, log.end()) << labels[tab];
                const std::string what = labels[tab] + (auto_tab ? ", Autosaves shown" : "");
                // Four pixels of margin on each side keep a label from touching the edge of its
                // tab.
                EXPECT_GE(drawn->x, r.x + 4) << what;
                EXPECT_LE(drawn->x + drawn->width, r.x + r.w - 4) << what;
                // The recorded y is the baseline, so the top of the letters lies one ascent above
                // it.
                EXPECT_GT(drawn->y - drawn->ascent, r.y) << what;
                EXPECT_LT(drawn->y, r.y + r.h) << what;
            }
        }
    }
    i18n::set_lang(i18n::Lang::En);
    saves::LAST_TAB.slot() = false;
    ui::text_probe::detail::FORCE_ON.slot() = false;
    ui::text_probe::LOG.slot().clear();
}

// The pin's pictures are made again for a new window: one made in a closed
// window would draw as a blank square.
TEST(SavePin, ANewWindowDrawsThePinAgain) {
    // One frame with the pin on black, read back as pixels. It opens no window itself, so one must
    // be open when it is called.
    const auto pin_pixels = [] {
        gfx::next_frame();
        gfx::clear_background({0, 0, 0, 1});
        saves::draw_pin({0, 0, 32, 32}, true, false);
        gfx::flush();
        return gfx::read_screen();
    };
    // This test opens and closes its own windows and so stands outside the fixture. Both have the
    // same size, which lets the two pictures be compared byte for byte.
    ASSERT_TRUE(gfx_test::open_test_window(32, 32));
    const gfx::Image first = pin_pixels();
    gfx::close_window();
    ASSERT_TRUE(gfx_test::open_test_window(32, 32));
    const gfx::Image second = pin_pixels();
    gfx::close_window();
    EXPECT_EQ(first.bytes, second.bytes);
}

TEST_F(LoadScreen, AnEmptyTabSaysSo) {
    open();
    EXPECT_TRUE(view.saves.empty());
    shoot("load_empty");
    // With no rows, selected points at nothing, so Enter must leave without reading the list.
    const auto next = tap_key(SDLK_RETURN);
    EXPECT_FALSE(next);
    EXPECT_FALSE(request) << "nothing to load";
}

TEST_F(LoadScreen, ThePlainBoxSizeAndItsKeys) {
    const saves::LackingBox none;
    const gfx::Rect r = frame([&] { return saves::failed_box_rect("T", "One line.", none); });
    EXPECT_FLOAT_EQ(r.w, 380 * ui::chrome::k());
    // The height is the plain 150 units plus whatever the title needs beyond its usual line.
    EXPECT_FLOAT_EQ(r.h, 150 * ui::chrome::k() + ui::chrome::title_grow());

    saves::LackingBox box;
    key(SDLK_ESCAPE, true);
    EXPECT_TRUE(frame([&] { return saves::load_failed_box("T", "One line.", box); }));
    // The key is let go in a frame of its own, so that the next press counts as a new one.
    key(SDLK_ESCAPE, false);
    (void)frame([&] { return saves::load_failed_box("T", "One line.", box); });
    // The same key on the same box as before: just the busy mark differs, so it alone explains the
    // other answer.
    box.busy = true;
    key(SDLK_ESCAPE, true);
    EXPECT_FALSE(frame([&] { return saves::load_failed_box("T", "One line.", box); }))
        << "not while busy";
    key(SDLK_ESCAPE, false);
    (void)frame([&] { return saves::load_failed_box("T", "One line.", box); });
}

TEST_F(LoadScreen, ATwoLineActionMakesTheButtonsTaller) {
    saves::LackingBox box;
    box.offer = true;
    box.action_ready = true;
    box.note = "Checking the installed mods\u2026";
    box.action = "Start";
    // Measured with everything but the label the same as in the second measurement, so the
    // difference in height comes from the longer action.
    const float one = frame([&] { return saves::failed_box_rect("T", "Text.", box); }).h;
    box.action = "Download the mod and start the saved game with it right away";
    const float two = frame([&] { return saves::failed_box_rect("T", "Text.", box); }).h;
    EXPECT_GT(two, one);
    const char* shots = std::getenv("MORVEK_TEST_SHOTS");
    if (shots) {
        (void)frame([&] { return saves::load_failed_box("Load a saved game", "Text.", box); });
        (void)gfx::write_png(fs::path(shots) / "load_mod_offer.png", gfx::read_screen());
    }
}

TEST_F(LoadScreen, TheDownloadQuestionWritesNoOnce) {
    saves::LackingBox box;
    box.question = "Download \u00abWinter\u00bb (3 MB) and load the save with it?";
    const gfx::Rect r = frame([&] { return saves::download_rect(box); });
    (void)frame([&] {
        saves::download_window(box);
        return 0;
    });
    const char* shots = std::getenv("MORVEK_TEST_SHOTS");
    if (shots) (void)gfx::write_png(fs::path(shots) / "load_download.png", gfx::read_screen());
    // No: the right of the two buttons.
    const float k = ui::chrome::k();
    // The middle of the No button, which begins 8 units right of the centre, is 120 wide and 28
    // high and ends 10 above the bottom. At a scale of 1 the point lies 68 right of the centre and
    // 24 above the lower edge.
    const gfx::Vec2 no{r.x + r.w / 2 + 8 * k + 60 * k, r.y + r.h - 10 * k - 14 * k};
    for (bool down : {true, false}) {
        mouse(no, down);
        (void)frame([&] {
            saves::download_window(box);
            return 0;
        });
    }
    // The answer is optional: empty means not answered yet, and false is a given No. Both lines
    // are needed to tell them apart.
    ASSERT_TRUE(box.answer);
    EXPECT_FALSE(*box.answer);
    box.answer.reset();
    (void)frame([&] {
        saves::download_window(box);
        return 0;
    });
    EXPECT_FALSE(box.answer) << "no input, no answer";
}

TEST_F(LoadScreen, TheCaretWindowKeepsTheCaretInView) {
    const std::string name = "A very long name of a saved game that does not fit";
    const float size = 16;
    const std::vector<float> xs = ui::text_edit::caret_xs(name, size);
    // There is one x for each caret position, so the last is the width of the whole name. A third
    // of it makes sure that the name does not fit.
    const float width = xs.back() / 3;
    const std::string tail = frame(
        [&] { return saves::caret_window(name, ui::text_edit::char_count(name), width, size); });
    // With the caret at the end the window slides to the right, so the beginning of the name is
    // what gets cut off.
    EXPECT_LT(tail.size(), name.size());
    EXPECT_TRUE(name.ends_with(tail)) << "the longest tail that fits";
    // Near enough to the start to fit without sliding, so the text shown must begin with the first
    // character.
    const std::size_t caret = 10;
    const std::string inside = frame([&] { return saves::caret_window(name, caret, width, size); });
    EXPECT_TRUE(name.starts_with(inside)) << "as far left as the caret allows";
    EXPECT_GT(inside.size(), caret) << "the character after the caret shows";
    // A name that fits comes back whole, wherever the caret is.
    EXPECT_EQ(saves::caret_window("Short", 2, width, size), "Short");
}

}  // namespace load_screen_tests
}  // namespace

namespace {
namespace load_screen_portrait_tests {

namespace fs = std::filesystem;
namespace saves = ui::saves;

// The load screen on a tall handheld screen, for the reviewed pictures.
class LoadScreenPortrait : public chrome_test::WindowSuite<480, 800> {};

TEST_F(LoadScreenPortrait, RowsFollowTheHandheldLayout) {
    const char* shots = std::getenv("MORVEK_TEST_SHOTS");
    testing_support::TempDir dir;
    // Declared after dir, so the variable is put back before the folder is removed.
    testing_support::EnvVar save_dir("MORVEK_SAVE_DIR", dir.path().string());
    rules::save::clear_install();
    rules::save::forget_claims();
    saves::LAST_TAB.slot() = false;
    chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
    chrome_test::reset_chrome();
    ui::frame_state::SCREEN.slot() = {480.0f, 800.0f, 1.0f};
    // A density above zero together with the tall screen gives the handheld layout; the other
    // suite leaves it at 0.
    ui::display::DP.store(1.5f);
    const auto game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    for (const char* name : {"Alpha", "Beta"})
        ASSERT_TRUE(rules::save::write(dir.path(), false, name, game));
    saves::LoadView view = saves::LoadView::make(true);
    saves_test::FakeCloud cloud;
    saves::LoadBehind behind{cloud};
    std::optional<std::string> request;
    std::optional<std::string> error;
    saves::LackingBox lacking;
    ui::text_probe::detail::FORCE_ON.slot() = true;
    for (int i = 0; i < 40 && !view.metas_done; ++i) {
        // Cleared in each round, so that the checks below see just the texts of the last frame and
        // do not count earlier ones.
        ui::text_probe::LOG.slot().clear();
        gfx::next_frame();
        ui::input::begin_frame({});
        gfx::clear_background({0.2f, 0.2f, 0.25f, 1});
        (void)saves::load_screen(behind, view, request, error, lacking);
        gfx::flush();
        rules::save::wait_for_meta_readers();
    }
    // Switched off once the headers are in; the log itself is kept for the counts below.
    ui::text_probe::detail::FORCE_ON.slot() = false;
    EXPECT_TRUE(view.metas_done);
    EXPECT_EQ(view.saves.size(), 2u);
    // The second column's lines are drawn smaller before they are cut, and a
    // line the selected row's buttons would cut takes the room right of the
    // title: both rows' lines show whole.
    // (A shadowed line is drawn twice, a pixel or two apart.)
    const auto lines = [](auto&& wanted) {
        // Holds the height of each line found so far. Drawings less than 5 pixels apart count as
        // one: a text at 100 and its shadow at 101 give one line, while the same text in the next
        // row gives a second.
        std::vector<float> ys;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (!wanted(d.text)) continue;
            if (std::none_of(ys.begin(), ys.end(), [&](float y) { return std::abs(y - d.y) < 5; }))
                ys.push_back(d.y);
        }
        return ys.size();
    };
    // The whole text has to match, so a line cut short would not be counted and the result would
    // fall below 2.
    EXPECT_EQ(lines([](const std::string& t) { return t == "Demo kingdom"; }), 2u);
    // The time differs from run to run, so the start of the line is compared, and an ellipsis at
    // the end marks a line that was cut.
    EXPECT_EQ(lines([](const std::string& t) {
                  return t.starts_with("Time:") && !t.ends_with("\u2026");
              }),
              2u);
    if (shots) (void)gfx::write_png(fs::path(shots) / "load_portrait.png", gfx::read_screen());
    ui::display::DP.store(0.0f);
    ui::frame_state::SCREEN.slot() = {};
    // Done before dir goes out of scope, since writes still under way need the folder.
    rules::save::finish_pending_writes();
    rules::save::forget_claims();
    chrome_test::reset_chrome();
}

}  // namespace load_screen_portrait_tests
}  // namespace
