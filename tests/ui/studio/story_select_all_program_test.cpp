// The Dialogs tab's fields in the app's real task in an offscreen window
// over the fixture install, on a copy of the example package opened from
// the main menu's Editor entry, every key and click pushed into SDL's queue
// as a modder's come, with the package's builds held back by the test when
// a case asks.
//
// Ctrl+A: one field edited, another clicked and Ctrl+A and a letter typed,
// with the click or a frame after it, with the builds held and let go
// between the click and Ctrl+A, and with Ctrl down a frame before A and let
// go in A's frame, as a quick hand does on a slow frame. The clicked field
// holds the letter alone.
//
// A save typed without leaving the field (the title, the text, a choice;
// Ctrl+S and Ctrl+Shift+S): the file holds what was typed, the log names
// the save and the status says it is saved. And a title edited and left,
// then typed back and left before the first edit's build lands: once the
// builds come and all is saved, the field and the file hold one title.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "../shell/sdl_events.h"
#include "../windows/town/town_program.h"
#include "gated_stages.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "studio/build.h"
#include "studio_program.h"
#include "support/support.h"
#include "ui/shell/app/app.h"
#include "ui/studio/screen.h"
#include "ui/studio/story_dialogs.h"
#include "ui/text/text_probe.h"

namespace {
namespace studio_story_select_all_program_tests {

namespace fs = std::filesystem;
using ui::studio::StudioScreen;

using gated_stages::Gate;
using gated_stages::GatedStages;

// Fields of the example's dialog by the text they show and their keys.
enum Field : std::uint8_t { TITLE, YES, TEXT };
constexpr const char* SHOWN[] = {"Welcome", "I will deal with them.", "Raiders have"};
constexpr const char* KEY[] = {"welcome.title", "welcome.yes", "welcome.text"};

// One way to Ctrl+A: `edited` typed into, then `clicked` and Ctrl+A with a
// letter, pushed with the click or a frame after it. With `held`, the builds
// wait from before the first edit and are let go after the click, their
// package taken in before Ctrl+A; with `first`, `clicked` was edited before
// `edited`, so that package brings back the clicked field's own commit;
// with `rolled`, Ctrl goes down a frame before A and is let go in A's frame.
struct Row {
    const char* name;
    Field edited;
    Field clicked;
    bool next_frame;
    bool held;
    bool first;
    bool rolled = false;
};

class StoryFieldsProgram : public studio_program::StudioProgram {
  protected:
    // Just inside the start of the drawn text that begins with `text`.
    gfx::Vec2 at(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(text)) return {d.x + 2, d.y - d.ascent / 2};
        ADD_FAILURE() << "not drawn: " << text;
        return {};
    }
    // The first line the field `f` shows: in the form, between the labels
    // "Title" and "New choice", not in the preview below.
    std::optional<ui::text_probe::Drawn> shown(Field f) {
        std::optional<float> top, bottom;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.text == i18n::tr("Title") && !top) top = d.y;
            if (d.text == i18n::tr("New choice") && !bottom) bottom = d.y;
        }
        if (!top || !bottom) return std::nullopt;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.y > *top && d.y < *bottom && d.text.starts_with(SHOWN[f])) return d;
        return std::nullopt;
    }
    // The package started on the example's copy, the Dialogs tab shown;
    // with `text`, the copy's dialog text is that.
    void open_dialogs(const std::string& text = {}) {
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        if (!text.empty()) {
            std::string file = testing_support::read_file(copy / "texts/en.toml");
            const std::string line = "text = \"Raiders have";
            const std::size_t from = file.find(line);
            ASSERT_NE(from, std::string::npos);
            const std::size_t to = file.find('\n', from);
            file.replace(from, to - from, "text = \"" + text + "\"");
            testing_support::write_file(copy / "texts/en.toml", file);
        }
        ASSERT_NO_FATAL_FAILURE(start(copy, "en"));
        task->app().studio_state.hooks.stages = [g = gate] {
            return std::make_unique<GatedStages>(g);
        };
        ASSERT_NO_FATAL_FAILURE(enter_studio());
        chord(SDLK_2, {SDLK_LALT});
        town_program::click(*task, at(i18n::tr("Dialogs")));
        frames(3);
    }
    void tap(SDL_Keycode code) {
        sdl_events::key(code, true);
        sdl_events::key(code, false);
        frames(2);
    }
    void type(std::string_view text) {
        for (const char c : text) {
            letter(c);
            frames(1);
        }
        frames(2);
    }
    // The text of `key` ("welcome.title") in the copy's `texts/en.toml` on
    // disk, read as plain `leaf = "..."` lines of its table.
    std::string on_disk(std::string_view key) {
        std::ifstream in(copy / "texts/en.toml");
        const std::string table = "[" + std::string(key.substr(0, key.find('.'))) + "]";
        const std::string leaf = std::string(key.substr(key.find('.') + 1)) + " = \"";
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("[")) inside = line == table;
            if (inside && line.starts_with(leaf))
                return line.substr(leaf.size(), line.rfind('"') - leaf.size());
        }
        return "not in the file";
    }
    bool saved_shown() {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.ends_with(" " + std::string(i18n::tr("Saved")))) return true;
        return false;
    }
    void click(gfx::Vec2 p) {
        sdl_events::mouse(p, std::nullopt);
        sdl_events::mouse(p, true);
        sdl_events::mouse(p, false);
    }
    void letter(char c) {
        const auto code = SDL_Keycode(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        sdl_events::key(code, true);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = c;
        sdl_events::push(e);
        sdl_events::key(code, false);
    }
    void select_all(bool rolled) {
        sdl_events::key(SDLK_LCTRL, true);
        for (int i = 0; rolled && !gfx::input().control(); ++i) {
            ASSERT_LT(i, 50) << "Ctrl is not seen";
            frames(1);
        }
        sdl_events::key(SDLK_a, true);
        if (rolled) sdl_events::key(SDLK_LCTRL, false);
        sdl_events::key(SDLK_a, false);
        if (!rolled) sdl_events::key(SDLK_LCTRL, false);
    }
    void hold_builds(bool closed) {
        std::lock_guard hold(gate->lock);
        gate->closed = closed;
        gate->moved.notify_all();
    }
    // Frames until the newest job's package is in, Ctrl+A not pressed yet.
    void let_builds_go() {
        hold_builds(false);
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task->frame());
            const StudioScreen& s = screen();
            if (!s.build_wanted && s.fast_gen == s.requested_gen) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not come";
    }
    void edit(gfx::Vec2 field, char c) {
        click(field);
        frames(3);
        letter(c);
        frames(3);
    }
    std::string stored(Field f) {
        return ui::studio::story_dialogs::text_or_key(*screen().ws.package, "en", KEY[f]);
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

class StorySelectAllProgram : public StoryFieldsProgram,
                              public ::testing::WithParamInterface<Row> {};

TEST_P(StorySelectAllProgram, TheClickedFieldHoldsTheLetterAlone) {
    const Row row = GetParam();
    open_dialogs();

    // Where the fields are, before their texts change.
    const gfx::Vec2 edited = at(SHOWN[row.edited]);
    const gfx::Vec2 clicked = at(SHOWN[row.clicked]);
    if (row.held) hold_builds(true);
    if (row.first) edit(clicked, 'y');
    edit(edited, 'z');
    click(clicked);
    if (row.next_frame) frames(1);
    if (row.held) let_builds_go();
    select_all(row.rolled);
    letter('q');
    frames(8);
    click(at(i18n::tr("Speaker")));
    frames(2);
    settle();
    EXPECT_EQ(stored(row.clicked), "q");
    EXPECT_NE(stored(row.edited).find('z'), std::string::npos) << stored(row.edited);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StorySelectAllProgram,
    ::testing::Values(Row{"SameFrame", TITLE, YES, false, false, false},
                      Row{"NextFrame", TITLE, YES, true, false, false},
                      Row{"UpwardsSameFrame", YES, TITLE, false, false, false},
                      Row{"BuildBetween", TITLE, YES, true, true, false},
                      Row{"BuildBetweenBringsBackItsEdit", TITLE, YES, true, true, true},
                      Row{"CtrlLetGoWithA", TITLE, YES, false, false, false, true},
                      Row{"UpwardsCtrlLetGoWithA", YES, TITLE, true, false, false, true}),
    [](const auto& run) { return std::string(run.param.name); });

// A save typed in a field without leaving it.
struct SaveRow {
    const char* name;
    Field field;
    bool all;  // Ctrl+Shift+S, else Ctrl+S with no file picked
};

class StorySaveTypingProgram : public StoryFieldsProgram,
                               public ::testing::WithParamInterface<SaveRow> {};

TEST_P(StorySaveTypingProgram, TheSaveHoldsWhatTheFieldIsTyping) {
    const SaveRow row = GetParam();
    open_dialogs();
    ASSERT_FALSE(screen().script_doc);
    const auto field = shown(row.field);
    ASSERT_TRUE(field) << SHOWN[row.field];
    click({field->x + 2, field->y - field->ascent / 2});
    frames(3);
    chord(SDLK_a, {SDLK_LCTRL});
    type("Harvest");
    const std::size_t logged = screen().log.size();
    if (row.all)
        chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    else
        chord(SDLK_s, {SDLK_LCTRL});
    frames(2);
    settle();
    frames(2);
    EXPECT_EQ(on_disk(KEY[row.field]), "Harvest");
    const std::vector<std::string> said(screen().log.begin() + std::ptrdiff_t(logged),
                                        screen().log.end());
    const std::string line =
        row.all ? std::string(i18n::tr("All files saved."))
                : i18n::fill(i18n::tr("Saved {path}"), {{"path", "texts/en.toml"}});
    EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line;
    EXPECT_TRUE(saved_shown());
    EXPECT_FALSE(screen().ws.any_dirty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StorySaveTypingProgram,
    ::testing::Values(SaveRow{"TitleCtrlS", TITLE, false}, SaveRow{"TitleCtrlShiftS", TITLE, true},
                      SaveRow{"TextCtrlS", TEXT, false}, SaveRow{"TextCtrlShiftS", TEXT, true},
                      SaveRow{"ChoiceCtrlS", YES, false}, SaveRow{"ChoiceCtrlShiftS", YES, true}),
    [](const auto& run) { return std::string(run.param.name); });

// With the builds held: "Welcome" edited to "Welcomez" and left, then typed
// back and left; the builds let go and all saved.
TEST_F(StoryFieldsProgram, ATitleTypedBackBeforeItsBuildLandsIsTheOneSaved) {
    open_dialogs();
    const gfx::Vec2 title = at(SHOWN[TITLE]);
    const gfx::Vec2 away = at(i18n::tr("Speaker"));
    hold_builds(true);
    click(title);
    frames(3);
    tap(SDLK_END);
    type("z");
    click(away);
    frames(3);
    click(title);
    frames(3);
    tap(SDLK_END);
    tap(SDLK_BACKSPACE);
    click(away);
    frames(3);
    let_builds_go();
    settle();
    chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    frames(2);
    settle();
    frames(2);
    const auto field = shown(TITLE);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text, "Welcome");
    EXPECT_EQ(on_disk(KEY[TITLE]), field->text);
}

// A dialog text of 20 KiB, 40 KiB and 2 MiB in short words: the Dialogs tab
// opens and draws the text's first line in the form and in the preview, the
// frames go on, and the text's file is left as it was.
class StoryLongTextProgram : public StoryFieldsProgram,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StoryLongTextProgram, TheDialogsTabDrawsTheFirstLines) {
    std::string text = "Raiders have camped by the old road.";
    for (std::size_t i = 0; text.size() < GetParam(); ++i)
        text += i % 7 == 6 ? " road." : " the old";
    open_dialogs(text);
    frames(5);
    EXPECT_TRUE(shown(TEXT));
    std::optional<float> preview;
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text == i18n::tr("Preview")) preview = d.y;
    ASSERT_TRUE(preview);
    bool first = false;
    for (const auto& d : ui::text_probe::LOG.slot())
        first = first || (d.y > *preview && d.text.starts_with("Raiders have camped"));
    EXPECT_TRUE(first);
    EXPECT_NE(testing_support::read_file(copy / "texts/en.toml").find("text = \"" + text + "\"\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoryLongTextProgram,
                         ::testing::Values(std::size_t{20} << 10, std::size_t{40} << 10,
                                           std::size_t{2} << 20),
                         [](const auto& run) { return std::to_string(run.param >> 10) + "KiB"; });

}  // namespace studio_story_select_all_program_tests
}  // namespace
