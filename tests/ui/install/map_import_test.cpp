// The modal frame's layout and the notice window's closing with a stand-in
// for the faces; the map import's notices after writing, its size limits, the
// refusal of maps the content cannot play, and the whole pick through a
// stand-in zenity: confirmation, writing and the notice.
#include "ui/install/map_import.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "ka/install.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/draw/pan_fake.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace {
namespace map_import_ui_tests {

namespace mi = ui::map_import;
using testing_support::TempDir;
using testing_support::write_file;

// The size is shared by the layout tests, which set it as the screen without a window, and by
// PickFlow, which opens its offscreen window with it. The height cap tested below is derived from
// SH.
constexpr float SW = 800;
constexpr float SH = 600;

// Every character 7 pixels wide at any size; nothing drawn.
class FrameTest : public ::testing::Test {
  protected:
    pan_test::Frame pan_frame;
    void SetUp() override {
        // Widths come from size(), which counts bytes, so a letter of several UTF-8 bytes measures
        // wider than 7 pixels. The wrapping numbers below therefore use plain ASCII text.
        seam.measure = [](std::string_view text, float size) {
            return gfx::TextSize{float(text.size()) * 7.0f, size, size};
        };
        seam.draw = [](std::string_view, float, float, float, gfx::Color) {};
        // The slot borrows the address of a fixture member, so TearDown has to clear it before the
        // fixture is destroyed.
        ui::widgets::SEAM.slot() = &seam;
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {SW, SH, 1.0f};
        // An engaged log is what collects the drawn shapes for TheBarFillsItsPart. TearDown
        // disengages it again.
        ui::paint::LOG.slot() = std::vector<ui::paint::Shape>{};
        mi::MODAL.slot().reset();
    }
    void TearDown() override {
        ui::widgets::SEAM.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        ui::paint::LOG.slot().reset();
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::BLOCKED.slot() = false;
        mi::MODAL.slot().reset();
        scale.reset();
    }
    // The window's height for these lines.
    static float height(const mi::Lines& lines) {
        // Clearing first makes back() the window drawn by this very call rather than one left by
        // an earlier measurement.
        ui::chrome::DRAWN_WINDOWS.slot().clear();
        mi::frame_bar("Title", lines, std::nullopt, true);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // The conditional below then keeps back() from being called on an empty list and yields 0.
        EXPECT_FALSE(ui::chrome::DRAWN_WINDOWS.slot().empty());
        return ui::chrome::DRAWN_WINDOWS.slot().empty() ? 0
                                                        : ui::chrome::DRAWN_WINDOWS.slot().back().h;
    }
    ui::widgets::TextSeam seam;
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(FrameTest, TheWindowGrowsByALinePerWrappedLine) {
    const float one = height({"short"});
    // One line of text costs 20 pixels on top of a fixed 136, which gives 156.
    EXPECT_FLOAT_EQ(one, 44 + 92 + 20);
    // 412 pixels for the text: 58 characters a line.
    const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk ";
    // One copy of words is 55 characters with its last space. The next "aaaa" would end at
    // character 59, or 413 pixels, just over the 412 available, so each copy takes a line of its
    // own: two copies add 20 pixels and four add 60.
    EXPECT_FLOAT_EQ(height({words + words}), one + 20);
    EXPECT_FLOAT_EQ(height({words + words + words + words}), one + 60);
    std::string long_text;
    for (int i = 0; i < 60; ++i) long_text += words;
    // Sixty copies would need 60 lines and 1336 pixels. The window stops at 584 instead, which
    // leaves 16 pixels of the screen's height free.
    EXPECT_FLOAT_EQ(height({long_text}), SH - 16);
}

TEST_F(FrameTest, TwoButtonsAreRightAligned) {
    const gfx::Rect c{100, 100, 400, 200};
    // With the content's right edge at 500, the right button spans 326 to 476 and the left one 164
    // to 314. Both start at y 260 and end 12 pixels above the content's bottom.
    const auto rects = mi::button_rects(c, 2);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[1].x + rects[1].w, c.x + c.w - 24);
    EXPECT_FLOAT_EQ(rects[1].x - (rects[0].x + rects[0].w), 12);
    EXPECT_FLOAT_EQ(rects[0].w, 150);
    EXPECT_FLOAT_EQ(rects[0].h, 28);
    EXPECT_FLOAT_EQ(rects[0].y, c.y + c.h - 40);

    // The density mode centres the row: 375 wide, 30 apart, 88 high.
    ui::display::DP.store(2.0f);
    const gfx::Rect wide{0, 0, 1000, 300};
    // The row is 375 + 30 + 375 = 780 wide, so centring it in 1000 leaves 110 on each side.
    const auto dense = mi::button_rects(wide, 2);
    // The density goes back before the first assertion, so a failure that ends the test early
    // cannot leave it set for later tests.
    ui::display::DP.store(0.0f);
    ASSERT_EQ(dense.size(), 2u);
    EXPECT_FLOAT_EQ(dense[0].x, 110);
    EXPECT_FLOAT_EQ(dense[0].w, 375);
    EXPECT_FLOAT_EQ(dense[1].x, 110 + 375 + 30);
    EXPECT_FLOAT_EQ(dense[0].h, 88);
    EXPECT_FLOAT_EQ(dense[0].y, 300 - 88 - 30);
}

TEST_F(FrameTest, TheBarFillsItsPart) {
    mi::draw_bar({10, 10, 200, 14}, 0.25f);
    // This is a reference into the log, so the shapes of the second draw_bar call show up in it
    // too. Each bar logs three shapes with the filled part second, hence index 1 for the first bar
    // and 3 + 1 = 4 for the next.
    const auto& shapes = *ui::paint::LOG.slot();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_FLOAT_EQ(shapes[1].rect.w, 50);
    mi::draw_bar({10, 10, 200, 14}, 3.0f);
    // A fraction above 1 is clamped: 3.0 fills the 200 pixels of the bar and does not run past its
    // end.
    EXPECT_FLOAT_EQ(shapes[4].rect.w, 200);
}

TEST(MapImportNotices, WrittenMapsAndWarnings) {
    TempDir tmp;
    const auto folder = tmp / "Maps";
    std::vector<ka::map_import::Map> maps(2);
    maps[0].file_name = "one.KAm";
    maps[0].bytes = {1, 2, 3};
    maps[1].file_name = "two.KAm";
    maps[1].bytes = {4};
    // One of the two maps is already present, so the call below, made without permission to
    // replace, has one to write and one to skip.
    write_file(folder / "two.KAm", "old");
    const auto written = mi::write(folder, maps, false, {"a warning"});
    // The result names just the maps that were written. The notice repeats them under a count and
    // puts the warnings passed in after them.
    EXPECT_EQ(written, std::vector<std::string>{"one.KAm"});
    ASSERT_TRUE(mi::MODAL.slot().has_value());
    const auto& notice = std::get<mi::Notice>(*mi::MODAL.slot());
    EXPECT_EQ(notice.title, "Add a map…");
    EXPECT_EQ(notice.lines, (mi::Lines{"Maps added: 1", "one.KAm", "a warning"}));

    // Now both names exist, so there is nothing to write. The result is nullopt rather than an
    // empty list, yet a notice still opens to tell the player why.
    EXPECT_EQ(mi::write(folder, maps, false, {}), std::nullopt);
    EXPECT_EQ(std::get<mi::Notice>(*mi::MODAL.slot()).lines,
              mi::Lines{"Nothing was added: the maps are already in the game."});
    mi::MODAL.slot().reset();

    using K = ka::map_import::ImportError::Kind;
    EXPECT_EQ(mi::import_error({K::TooBig, "big.zip"}),
              "«big.zip» is too big to be a Kovendar Ages map.");
    // This message does not mention the file, so an empty name is enough here.
    EXPECT_EQ(mi::import_error({K::WrongKind, ""}), "Pick a .KAm file or a .zip archive.");
}

TEST(MapImportNotices, APickedFileOverItsLimitIsTooBig) {
    TempDir tmp;
    const auto big = tmp / "maps.KAm";
    {
        std::ofstream out(big, std::ios::binary);
        // Seeking past the end and writing one byte gives a file of 16 MiB + 11 bytes, just over
        // the limit for a map. The inner block closes the stream, so the full size is on disk
        // before the file is picked.
        out.seekp((16 << 20) + 10);
        out.put('x');
    }
    mi::take_picked({big, false}, tmp / "Maps", nullptr);
    ASSERT_TRUE(mi::MODAL.slot().has_value());
    EXPECT_EQ(std::get<mi::Notice>(*mi::MODAL.slot()).lines,
              mi::Lines{"«maps.KAm» is too big to be a Kovendar Ages map."});
    mi::MODAL.slot().reset();
}

// A picked pipe or folder is named so at once, in the player's language, and
// nothing is waited on.
TEST(MapImportNotices, APickedFileThatIsNoRegularFileIsNamedSo) {
    TempDir tmp;
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here. The file's type therefore has to be checked before it is opened.
    ASSERT_EQ(::mkfifo((tmp / "pipe.KAm").c_str(), 0600), 0);
    std::filesystem::create_directories(tmp / "folder.zip");
    ::alarm(30);
    // The alarm set above ends the whole process after 30 seconds if a read does block, so a
    // regression shows as a failure and not as an endless run. It is cancelled after the loop.
    for (const char* name : {"pipe.KAm", "folder.zip"}) {
        for (const auto lang : {i18n::Lang::En, i18n::Lang::Ru}) {
            i18n::OVERRIDE.slot() = lang;
            mi::MODAL.slot().reset();
            EXPECT_EQ(mi::take_picked({tmp / name, false}, tmp / "Maps", nullptr), std::nullopt);
            ASSERT_TRUE(mi::MODAL.slot().has_value());
            const std::string told =
                lang == i18n::Lang::En
                    ? std::string("Cannot read «") + name + "»: not a regular file."
                    : std::string("Не удаётся прочитать «") + name + "»: это не обычный файл.";
            EXPECT_EQ(std::get<mi::Notice>(*mi::MODAL.slot()).lines, mi::Lines{told});
        }
    }
    ::alarm(0);
    // The last pass leaves Russian selected, and the other tests compare English texts.
    i18n::OVERRIDE.slot().reset();
    mi::MODAL.slot().reset();
    // A refused pick must not even create the maps folder.
    EXPECT_FALSE(std::filesystem::exists(tmp / "Maps"));
}

// A picked zip over 64 MiB is too big; a map name has 16 MiB. Sparse files:
// nothing of that size is written.
TEST(MapImportNotices, SizeLimitsByName) {
    TempDir tmp;
    // The name may repeat between cases: opening the stream truncates the old file to nothing, and
    // resize_file then extends it to the wanted size. The file has to exist before it can be
    // resized.
    const auto sparse = [&](const std::string& name, std::uint64_t size) {
        const auto path = tmp / name;
        std::ofstream(path, std::ios::binary).close();
        std::filesystem::resize_file(path, size);
        return path;
    };
    constexpr std::uint64_t MIB = 1 << 20;
    const std::string zip_too_big = "«maps.zip» is too big to be a Kovendar Ages map.";
    struct Case {
        const char* name;
        std::uint64_t size;
        bool too_big;
    };
    // The cases sit on both sides of each limit. One byte over 64 MiB is refused for a zip, 17 MiB
    // shows that a zip is not held to the map's limit, and exactly 16 MiB is still allowed for a
    // map.
    for (const Case& c : {Case{"maps.zip", 65 * MIB, true}, Case{"maps.KAm", 65 * MIB, true},
                          Case{"maps.zip", 64 * MIB + 1, true}, Case{"maps.zip", 17 * MIB, false},
                          Case{"maps.KAm", 16 * MIB, false}}) {
        mi::MODAL.slot().reset();
        EXPECT_EQ(mi::take_picked({sparse(c.name, c.size), false}, tmp / "Maps", nullptr),
                  std::nullopt);
        // A notice opens in the accepted sizes as well, because a file of zeros is neither a map
        // nor an archive. So the text is compared, not the mere presence of a notice.
        ASSERT_TRUE(mi::MODAL.slot().has_value());
        const auto& lines = std::get<mi::Notice>(*mi::MODAL.slot()).lines;
        ASSERT_EQ(lines.size(), 1u);
        const std::string too_big =
            std::string("«") + c.name + "» is too big to be a Kovendar Ages map.";
        EXPECT_EQ(lines[0] == too_big, c.too_big) << c.name << " " << c.size << ": " << lines[0];
    }
    mi::MODAL.slot().reset();
    EXPECT_FALSE(std::filesystem::exists(tmp / "Maps"));

    // A temporary copy is deleted once read, even when it is refused.
    const auto copy = sparse("copy.KAm", 17 * MIB);
    // The flag in the picked file marks it as a temporary copy. At 17 MiB it is over the map
    // limit, so this takes the refusal path and still expects the copy to be gone.
    mi::take_picked({copy, true}, tmp / "Maps", nullptr);
    EXPECT_FALSE(std::filesystem::exists(copy));
    mi::MODAL.slot().reset();
}

// A map whose first army has one troop of the given kind.
ka::kam::Scenario map_with_troop(std::uint8_t kind, const std::string& title = "") {
    // The smallest map that serves: one cell, with a terrain list of exactly width times height
    // entries. A kind of 0 leaves the troop slot empty, which the "No troops" case below relies
    // on.
    ka::kam::Scenario s;
    s.header.width = 1;
    s.header.height = 1;
    s.terrain = {5};
    s.title = title;
    s.armies.resize(1);
    s.armies[0].troops[0] = {kind, 0, 1};
    return s;
}

// This number has to be absent from the built-in content. OnlyMapsWithUnknownIdsAreRefused checks
// that before it relies on it.
constexpr std::uint8_t UNKNOWN_KIND = 250;

const rules::content::Content& builtin() {
    // Built on the first call and kept until the program ends, so the tests can hold references
    // and pointers to it.
    static const rules::content::Content content = rules::content::Content::builtin();
    return content;
}

TEST(MapImportRefused, OnlyMapsWithUnknownIdsAreRefused) {
    ASSERT_FALSE(builtin().try_unit(rules::content::UnitId{UNKNOWN_KIND}));
    const std::string needs_mod =
        " uses units or items that are not in your game (units 250). It "
        "needs a mod, so it cannot be started.";
    struct Case {
        std::uint8_t kind;
        const char* title;
        std::optional<std::string> notice;  // none: the map may start
    };
    // A title made only of whitespace counts as blank, just like an empty one, and the notice then
    // falls back to the file name. For kind 250 titled "Dark Forest" it begins with "The map «Dark
    // Forest»".
    const std::vector<Case> cases = {
        {1, "Known", std::nullopt},
        {0, "No troops", std::nullopt},
        {UNKNOWN_KIND, "Dark Forest", "The map «Dark Forest»" + needs_mod},
        // A blank title names the file.
        {UNKNOWN_KIND, " \t\r\n", "The map «forest.KAm»" + needs_mod},
        {UNKNOWN_KIND, "", "The map «forest.KAm»" + needs_mod},
    };
    for (const Case& c : cases) {
        mi::MODAL.slot().reset();
        const bool refused =
            mi::refused("forest.KAm", c.title, map_with_troop(c.kind, c.title), builtin());
        EXPECT_EQ(refused, c.notice.has_value()) << int(c.kind) << " " << c.title;
        // A map that may start must leave the modal slot empty, as an open window would be a
        // notice about nothing.
        if (!c.notice) {
            EXPECT_FALSE(mi::MODAL.slot().has_value());
            continue;
        }
        ASSERT_TRUE(mi::MODAL.slot().has_value());
        const auto& notice = std::get<mi::Notice>(*mi::MODAL.slot());
        EXPECT_EQ(notice.title, "Add a map…");
        EXPECT_EQ(notice.lines, mi::Lines{*c.notice});
    }
    mi::MODAL.slot().reset();
}

// The dialog is a stand-in `zenity` first on PATH: a script that keeps its
// arguments and answers as told. The window is the offscreen one.
class PickFlow : public FrameTest {
  protected:
    // The button row draws its frames for real.
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(int(SW), int(SH))); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        // The base goes first because it resets the modal and installs the text measuring that the
        // windows below need. TearDown runs the other way round and calls the base last.
        FrameTest::SetUp();
        std::filesystem::create_directories(bin);
        root = tmp / "KA";
        // The import is expected to choose this folder inside the install; the first test checks
        // it through the confirmation's folder.
        std::filesystem::create_directories(root / "Maps_Rus");
        install.root = root;
        // The base directory is state shared with other tests, so the earlier value is kept for
        // TearDown to put back.
        previous_base = ka::install::base_dir();
        ka::install::set_base_dir(root);
        mi::REQUESTED.slot() = false;
        mi::PICKER.slot().reset();
        ui::input::STATE.slot().injected_keys_last.clear();
    }
    void TearDown() override {
        // Let a dialog still running finish before its folder goes.
        for (int i = 0; i < 500 && mi::PICKER.slot(); ++i) {
            mi::tick(&install, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (previous_base) ka::install::set_base_dir(*previous_base);
        mi::REQUESTED.slot() = false;
        mi::PICKER.slot().reset();
        ui::input::STATE.slot() = {};
        // A test may end between a press and its release. Clearing the held buttons and the button
        // capture keeps that half click from reaching the next test.
        gfx::input_mut() = {};
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        FrameTest::TearDown();
    }
    void zenity(const std::string& body) const {
        // The script stores its arguments one per line, then runs the body, whose output and exit
        // code are the dialog's answer. Since PATH holds nothing but the bin folder, bodies should
        // keep to shell builtins such as echo and exit.
        const auto script = bin / "zenity";
        write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (tmp / "args").string() +
                               "'\n" + body + "\n");
        ::chmod(script.c_str(), 0755);
    }
    // Asks for the dialog and runs frames until its answer is taken.
    std::optional<std::vector<std::string>> pick(const rules::content::Content* content) {
        // The first tick turns the request into a running dialog, and later ticks poll it until
        // PICKER empties. The tick that takes the answer also returns the names written, so its
        // result is the one kept. Polling gives up after about five seconds.
        mi::REQUESTED.slot() = true;
        auto written = mi::tick(&install, content);
        for (int i = 0; i < 500 && mi::PICKER.slot(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            written = mi::tick(&install, content);
        }
        EXPECT_FALSE(mi::PICKER.slot().has_value()) << "the dialog did not answer";
        return written;
    }
    // A zip of the maps in this order, made by the real tool.
    std::filesystem::path zip_of(
        const std::vector<std::pair<std::string, ka::kam::Scenario>>& maps) {
        const auto dir = tmp / "zipped";
        std::filesystem::create_directories(dir);
        for (const auto& [name, scenario] : maps) {
            const auto payload = scenario.to_payload();
            EXPECT_TRUE(payload);
            write_file(dir / name, std::string(payload->begin(), payload->end()));
        }
        const auto out = tmp / "maps.zip";
        // Changing into the folder first stores the members under plain names without directories.
        // The saved PATH is put back for this one command, as the test's own PATH does not contain
        // zip.
        std::string command =
            "cd '" + dir.string() + "' && PATH='" + tools_path + "' zip -q '" + out.string() + "'";
        for (const auto& m : maps) command += " '" + m.first + "'";  // members in this order
        command += " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return out;
    }
    static void press_escape() {
        ui::input::STATE.slot().injected_keys_last = {ui::widgets::keys::ESCAPE};
    }
    // One frame of the open window with the pointer at `at` and, when given,
    // the left button going down (true) or up (false).
    static std::optional<std::vector<std::string>> modal_frame(gfx::Vec2 at,
                                                               std::optional<bool> down) {
        // The order matters: a new input frame starts, the pointer and button changes go in, the
        // interface takes them over, and only then does the window look at them. A button stays
        // held between calls until a call with false lets it go.
        gfx::Input& in = gfx::input_mut();
        in.begin_frame();
        in.mouse = at;
        const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(gfx::MouseButton::Left));
        // An empty optional equals neither true nor false, so without a value the pointer moves
        // and the button is left alone.
        if (down == true) {
            in.buttons_held |= bit;
            in.buttons_pressed |= bit;
        } else if (down == false) {
            in.buttons_held &= static_cast<std::uint8_t>(~bit);
            in.buttons_released |= bit;
        }
        ui::input::begin_frame({});
        return mi::modal();
    }
    const mi::Notice& notice() const {
        EXPECT_TRUE(mi::MODAL.slot().has_value());
        // The reference points into the modal slot and holds only until the window is replaced or
        // reset. If a confirmation is open instead, std::get throws and the test fails.
        return std::get<mi::Notice>(*mi::MODAL.slot());
    }

    // Members are initialised in the order they are declared, and two of them depend on it: bin is
    // built from tmp, and tools_path must read PATH before the next member replaces it with bin
    // alone.
    TempDir tmp;
    std::filesystem::path bin = tmp / "bin";
    std::string tools_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    testing_support::EnvVar path{"PATH", bin.string()};
    std::filesystem::path root;
    ka::install::KaInstall install;
    std::optional<std::filesystem::path> previous_base;
};

TEST_F(PickFlow, AZipWithAnExistingMapIsConfirmedThenWrittenWithItsWarning) {
    // One map is new but needs a mod, the other is playable but already present. The two concerns
    // must stay apart: the conflict asks a question, the unknown unit just adds a warning.
    const auto zip = zip_of(
        {{"one.KAm", map_with_troop(UNKNOWN_KIND, "One")}, {"two.KAm", map_with_troop(1, "Two")}});
    write_file(root / "Maps_Rus" / "two.KAm", "old");
    zenity("echo '" + zip.string() + "'");

    EXPECT_EQ(pick(&builtin()), std::nullopt);  // nothing written before the answer
    const std::string args = testing_support::read_file(tmp / "args");
    // The whole argument list is compared, so an added, missing or reordered option fails here.
    EXPECT_EQ(args,
              "--file-selection\n--title=Add a map…\n"
              "--file-filter=Kovendar Ages maps and archives | *.KAm *.kam *.zip\n"
              "--file-filter=All files | *\n");
    ASSERT_TRUE(mi::MODAL.slot().has_value());
    const auto* confirm = std::get_if<mi::Confirm>(&*mi::MODAL.slot());
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->conflicts, std::vector<std::string>{"two.KAm"});
    EXPECT_EQ(confirm->folder, root / "Maps_Rus");
    // The new map waits as well, although it conflicts with nothing: the archive is held back as a
    // whole until the player answers.
    EXPECT_FALSE(std::filesystem::exists(root / "Maps_Rus" / "one.KAm"));

    // No answer: the confirmation stays, and no new dialog opens meanwhile.
    EXPECT_EQ(mi::modal(), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<mi::Confirm>(*mi::MODAL.slot()));
    mi::REQUESTED.slot() = true;
    mi::tick(&install, &builtin());
    EXPECT_FALSE(mi::PICKER.slot().has_value());
    // The request is used up and not queued, so no dialog springs up once the confirmation closes.
    EXPECT_FALSE(mi::REQUESTED.slot());

    // Escape keeps the old map and adds the other.
    press_escape();
    EXPECT_EQ(mi::modal(), std::vector<std::string>{"one.KAm"});
    EXPECT_EQ(notice().title, "Add a map…");
    // A map with unknown units is still added, with a warning in the notice. It is refused at the
    // start of a game, not at the import.
    EXPECT_EQ(notice().lines,
              (mi::Lines{"Maps added: 1", "one.KAm",
                         "«one.KAm» uses units or items that are not in your game (units 250): it "
                         "needs a mod, and it may work wrongly. It cannot be started."}));
    EXPECT_EQ(testing_support::read_file(root / "Maps_Rus" / "two.KAm"), "old");
    EXPECT_TRUE(std::filesystem::exists(root / "Maps_Rus" / "one.KAm"));

    // Picked again with both present and kept: nothing added.
    mi::MODAL.slot().reset();
    // Drops the injected Escape so that it cannot count as an answer to the next confirmation.
    ui::input::STATE.slot().injected_keys_last.clear();
    EXPECT_EQ(pick(nullptr), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<mi::Confirm>(*mi::MODAL.slot()));
    EXPECT_EQ(std::get<mi::Confirm>(*mi::MODAL.slot()).conflicts,
              (std::vector<std::string>{"one.KAm", "two.KAm"}));
    press_escape();
    EXPECT_EQ(mi::modal(), std::nullopt);
    EXPECT_EQ(notice().lines, mi::Lines{"Nothing was added: the maps are already in the game."});
}

TEST_F(PickFlow, ANewMapIsWrittenAtOnce) {
    const auto map = tmp / "Fresh.kam";
    const auto payload = map_with_troop(1, "Fresh").to_payload();
    ASSERT_TRUE(payload);
    write_file(map, std::string(payload->begin(), payload->end()));
    zenity("echo '" + map.string() + "'");
    // No name conflicts, so the file is written without a confirmation and pick returns its name
    // straight away. The suffix is normalised on the way, from ".kam" to ".KAm", while the bytes
    // stay as they were.
    EXPECT_EQ(pick(&builtin()), std::vector<std::string>{"Fresh.KAm"});
    EXPECT_EQ(notice().lines, (mi::Lines{"Maps added: 1", "Fresh.KAm"}));
    EXPECT_EQ(testing_support::read_file(root / "Maps_Rus" / "Fresh.KAm"),
              std::string(payload->begin(), payload->end()));
    // The player's own file stays.
    EXPECT_TRUE(std::filesystem::exists(map));
}

TEST_F(PickFlow, DialogAnswersWithoutAFile) {
    struct Case {
        const char* name;
        std::optional<std::string> script;  // none: no zenity at all
        std::optional<std::string> line;    // the notice, when any
    };
    // Exit code 1 and an empty answer both mean the player chose nothing and stay silent. Other
    // failures are reported with their cause, and a chosen file with a foreign suffix gets the
    // hint about what to pick.
    const std::vector<Case> cases = {
        {"cancel", "exit 1", std::nullopt},
        {"empty answer", "exit 0", std::nullopt},
        {"failed", "exit 3", "The file picker cannot be opened: zenity: exit code 3."},
        {"missing", std::nullopt,
         "The file picker cannot be opened: zenity: No such file or directory."},
        {"not a map", "echo '" + (tmp / "notes.txt").string() + "'",
         "Pick a .KAm file or a .zip archive."},
    };
    write_file(tmp / "notes.txt", "hello");
    for (const Case& c : cases) {
        mi::MODAL.slot().reset();
        // Removes the script of the case before, so that "missing" really finds no zenity on PATH.
        // When there is none yet, remove does nothing.
        std::filesystem::remove(bin / "zenity");
        if (c.script) zenity(*c.script);
        EXPECT_EQ(pick(nullptr), std::nullopt) << c.name;
        if (!c.line) {
            EXPECT_FALSE(mi::MODAL.slot().has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(mi::MODAL.slot().has_value()) << c.name;
        EXPECT_EQ(notice().lines, mi::Lines{*c.line}) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(root / "Maps_Rus"));

    // Without an install a request is dropped.
    mi::MODAL.slot().reset();
    mi::REQUESTED.slot() = true;
    EXPECT_EQ(mi::tick(nullptr, nullptr), std::nullopt);
    // The flag is cleared even though no dialog could open, so the request does not come back once
    // an install appears.
    EXPECT_FALSE(mi::REQUESTED.slot());
    EXPECT_FALSE(mi::PICKER.slot().has_value());
}

TEST_F(PickFlow, ReplaceOverwritesTheExistingMap) {
    const auto payload = map_with_troop(1, "Two").to_payload();
    ASSERT_TRUE(payload);
    const auto zip = zip_of({{"two.KAm", map_with_troop(1, "Two")}});
    write_file(root / "Maps_Rus" / "two.KAm", "old");
    zenity("echo '" + zip.string() + "'");
    EXPECT_EQ(pick(nullptr), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<mi::Confirm>(*mi::MODAL.slot()));

    // The first button of the row is "Replace": pressed, then released on it.
    const auto framed =
        mi::frame_bar("Replace?", {"These maps are already in the game: two.KAm. Replace them?"},
                      std::nullopt, true);
    // The button is located by laying out a window with the confirmation's own title and text. The
    // text is 58 characters, 406 of 412 pixels, and just fits one line; a longer wording here
    // would wrap, make the window taller and move the row off the real button.
    const gfx::Rect replace = mi::button_rects(framed.content, 2)[0];
    const gfx::Vec2 on{replace.x + replace.w / 2, replace.y + replace.h / 2};
    // Pressing alone must not answer, and the old file is checked to be untouched in between. The
    // answer comes when the button is released over the same place.
    EXPECT_EQ(modal_frame(on, true), std::nullopt);
    EXPECT_EQ(testing_support::read_file(root / "Maps_Rus" / "two.KAm"), "old");
    EXPECT_EQ(modal_frame(on, false), std::vector<std::string>{"two.KAm"});
    EXPECT_EQ(notice().lines, (mi::Lines{"Maps added: 1", "two.KAm"}));
    EXPECT_EQ(testing_support::read_file(root / "Maps_Rus" / "two.KAm"),
              std::string(payload->begin(), payload->end()));
}

}  // namespace map_import_ui_tests
}  // namespace
