// The Dialogs tab's text field in the app's real task in an offscreen window
// over the fixture install, on a copy of the example package opened from
// the main menu's Editor entry: the welcome text shown whole in wrapped
// lines, then edited by keys as a modder edits it, each result read back
// from the package the next build gives: Backspace at a wrapped line's
// start, typing at the end with Enter and a paste, a copy and a cut with
// a paste back, Esc, and the workspace's undo. Then the Speaker cell's
// refusals with a dialog the reader refused kept in the tab, and the
// example's inline choices listed, added to in place and undone. Last, a
// new package's dialog made from a template, written in the tab and saved
// by Ctrl+S with no file picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../windows/town/town_program.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "ka/install.h"
#include "pack/open/open.h"
#include "rules/triggers/story.h"
#include "runtime/i18n.h"
#include "studio/newpkg.h"
#include "studio_program.h"
#include "support/support.h"
#include "ui/display/display_mode.h"
#include "ui/shell/app/app.h"
#include "ui/studio/screen.h"
#include "ui/studio/story_dialogs.h"
#include "ui/text/text_probe.h"

namespace {
namespace studio_story_text_program_tests {

namespace fs = std::filesystem;
using ui::studio::StudioScreen;

struct Line {
    std::string text;
    gfx::Vec2 at;  // the middle of its first letter's height, at its left
};

class StoryTextProgram : public studio_program::StudioProgram,
                         public ::testing::WithParamInterface<const char*> {
  protected:
    // The studio on a copy of the example package, the Story workspace's
    // Dialogs tab shown.
    void open_dialogs() {
        copy = window.dir / "text";
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(start(copy, GetParam()));
        ASSERT_NO_FATAL_FAILURE(enter_studio());
        key(gfx::Key(gfx::char_key('2')), {gfx::Key::LeftAlt});
        frames(2);
        click_text(i18n::tr("Dialogs"));
        frames(3);
    }
    void key(gfx::Key k, std::vector<gfx::Key> mods = {}) {
        gfx::Input& in = gfx::input_mut();
        in.held = mods;
        in.held.push_back(k);
        in.pressed.push_back(k);
        ASSERT_TRUE(task->frame());
        in.held.clear();
        ASSERT_TRUE(task->frame());
    }
    void ctrl(char c) { key(gfx::Key(gfx::char_key(c)), {gfx::Key::LeftControl}); }
    // One letter a frame.
    void type(const std::u32string& text) {
        gfx::Input& in = gfx::input_mut();
        for (const char32_t c : text) {
            in.chars = std::u32string(1, c);
            ASSERT_TRUE(task->frame());
        }
        in.chars.clear();
        ASSERT_TRUE(task->frame());
    }
    void click_text(std::string_view text) {
        const auto d = drawn(text);
        ASSERT_TRUE(d) << text;
        town_program::click(*task, {d->x + d->width / 2, d->y - d->ascent / 2});
    }
    // The field let go of by a click on its label, and the package built
    // again.
    void leave_field() {
        click_text(i18n::tr("Text"));
        frames(2);
        settle();
        frames(2);
    }
    std::string stored() {
        const auto& package = screen().ws.package;
        if (!package) return "no package";
        return ui::studio::story_dialogs::text_or_key(*package, GetParam(), "welcome.text");
    }
    // The field's lines, top first, while they show `text` whole: each line
    // one of its pieces between the line breaks and spaces, in order.
    std::vector<Line> lines_showing(const std::string& text) {
        auto drawn = ui::text_probe::LOG.slot();
        std::stable_sort(drawn.begin(), drawn.end(),
                         [](const auto& a, const auto& b) { return a.y < b.y; });
        std::vector<Line> out;
        std::size_t at = 0;
        for (const auto& d : drawn) {
            if (d.text.empty() || text.compare(at, d.text.size(), d.text) != 0) continue;
            if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\n') continue;
            out.push_back({d.text, {d.x, d.y - d.ascent / 2}});
            at += d.text.size();
            if (at >= text.size()) return out;
            if (text[at] != ' ' && text[at] != '\n') break;
            ++at;
        }
        ADD_FAILURE() << "shown up to byte " << at << " of: " << text;
        return out;
    }
    void shot(const std::string& name) {
        gfx::input_mut().mouse = {-50, -50};
        frames(3);
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H), "ui/studio/" + name + ".png");
    }
};

TEST_P(StoryTextProgram, TheTextWrapsAndEveryEditKeepsIt) {
    open_dialogs();
    StudioScreen& s = screen();
    const std::string first = stored();
    ASSERT_EQ(first.find('\n'), std::string::npos) << first;
    const std::vector<Line> lines = lines_showing(first);
    ASSERT_GE(lines.size(), 2u);
    shot(std::string("story_text_wrapped_") + GetParam());

    // Backspace at the second line's start takes the space the line broke
    // at.
    town_program::click(*task, {lines[1].at.x - 2, lines[1].at.y});
    key(gfx::Key::Backspace);
    leave_field();
    std::string want = first;
    want.erase(lines[0].text.size(), 1);
    EXPECT_EQ(stored(), want);
    (void)lines_showing(want);

    // Typed at the end a letter a frame, over the width; Enter; a paste.
    const std::string joined = want;
    town_program::click(*task, lines[0].at);
    key(gfx::Key::End, {gfx::Key::LeftControl});
    type(U" Bring the militia, every one of them.");
    key(gfx::Key::Enter);
    type(U"Go.");
    gfx::set_clipboard_text("Now\nor never");
    ctrl('V');
    leave_field();
    want += " Bring the militia, every one of them.\nGo.Now\nor never";
    EXPECT_EQ(stored(), want);
    const std::vector<Line> typed = lines_showing(want);
    EXPECT_GE(typed.size(), lines.size() + 2);

    // All copied: the text's own spaces; all cut and pasted back: no
    // change to keep.
    const std::size_t steps = s.ws.history.undo.size();
    town_program::click(*task, typed[0].at);
    ctrl('A');
    ctrl('C');
    EXPECT_EQ(gfx::clipboard_text(), want);
    ctrl('X');
    EXPECT_EQ(gfx::clipboard_text(), want);
    ctrl('V');
    leave_field();
    EXPECT_EQ(stored(), want);
    EXPECT_EQ(s.ws.history.undo.size(), steps);

    // Esc puts back what the field started with.
    town_program::click(*task, typed[0].at);
    type(U"zzz ");
    key(gfx::Key::Escape);
    leave_field();
    EXPECT_EQ(stored(), want);
    EXPECT_EQ(s.ws.history.undo.size(), steps);

    // The workspace's undo gives the text before the typing back, shown
    // whole.
    ctrl('Z');
    settle();
    frames(2);
    EXPECT_EQ(stored(), joined);
    const std::vector<Line> back = lines_showing(joined);
    ASSERT_GE(back.size(), 2u);

    // The break at the first line's end selected and typed over with
    // Enter: a line feed in place of its space, though nothing moves.
    town_program::click(*task, back[0].at);
    key(gfx::Key::End);
    key(gfx::Key::Right, {gfx::Key::LeftShift});
    key(gfx::Key::Enter);
    leave_field();
    want = joined;
    want[back[0].text.size()] = '\n';
    EXPECT_EQ(stored(), want);
}

// The Speaker cell: a name the reader would refuse is not written and the
// reason shows beside the cell; a dialog the reader refused (its speaker
// written by hand) stays in the tab with the reader's message, and a unit
// reference or an empty speaker mends it; the cell's drop-down offers the
// units.
TEST_P(StoryTextProgram, ASpeakerTheReaderRefusesNeitherWrittenNorLost) {
    open_dialogs();
    StudioScreen& s = screen();
    const std::string file = "dialogs/welcome.toml";
    const std::string original = *s.ws.text_of(file);
    const auto shown = [&](std::string_view part) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.find(part) != std::string::npos) return true;
        return false;
    };
    // Below its label as the dialog chooser is below "Dialog".
    const auto speaker_cell = [&]() -> gfx::Vec2 {
        std::optional<float> dialog, chooser;
        std::optional<gfx::Vec2> speaker;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.text == i18n::tr("Dialog") && !dialog) dialog = d.y;
            if (d.text == "welcome" && dialog && !chooser) chooser = d.y;
            if (d.text == i18n::tr("Speaker") && !speaker) speaker = gfx::Vec2{d.x, d.y};
        }
        if (!dialog || !chooser || !speaker) throw std::runtime_error("no Speaker cell");
        return {speaker->x + 40, speaker->y + (*chooser - *dialog) - 4};
    };
    const auto commit_speaker = [&](const std::u32string& text) {
        town_program::click(*task, speaker_cell());
        ctrl('A');
        if (text.empty())
            key(gfx::Key::Backspace);
        else
            type(text);
        leave_field();
    };
    const auto t004_hints = [&] {
        std::vector<std::string> out;
        for (const auto& d : s.ws.diagnostics)
            if (d.code == "T004" && d.message.find("welcome") != std::string::npos)
                out.push_back(d.hint.value_or(""));
        return out;
    };

    commit_speaker(U"Elder");
    EXPECT_EQ(*s.ws.text_of(file), original) << "a refused speaker is not written";
    const std::string not_written(i18n::tr("Not written: {reason}"));
    EXPECT_TRUE(shown(not_written.substr(0, not_written.find('{')) + "`Elder` is not an id"));

    // Written by hand, the reader refuses the dialog: it stays in the tab,
    // the reader's message under the Speaker cell, and the trigger that
    // opens it is sent to the file.
    const auto doc = s.ws.open_doc(file);
    ASSERT_TRUE(doc);
    s.ws.docs[*doc].text = "[[dialog]]\nid = \"welcome\"\nspeaker = \"Elder\"\n" +
                           original.substr(original.find("title"));
    s.user_edit();
    settle();
    frames(3);
    ASSERT_TRUE(s.ws.package);
    EXPECT_TRUE(s.ws.package->dialogs.empty());
    EXPECT_FALSE(shown(i18n::tr("This map has no dialogs.")));
    EXPECT_TRUE(shown(i18n::tr("Preview")));
    EXPECT_TRUE(shown("`Elder` is not an id"));
    const auto hints = t004_hints();
    ASSERT_FALSE(hints.empty());
    for (const std::string& hint : hints) {
        EXPECT_EQ(hint.find("has no dialogs"), std::string::npos) << hint;
        EXPECT_NE(hint.find("dialogs/welcome.toml"), std::string::npos) << hint;
    }
    shot(std::string("story_dialog_refused_") + GetParam());

    commit_speaker(U"ka:bandit");
    settle();
    frames(2);
    ASSERT_EQ(s.ws.package->dialogs.size(), 1u);
    EXPECT_FALSE(shown("`Elder` is not an id"));
    EXPECT_TRUE(t004_hints().empty());
    EXPECT_NE(s.ws.text_of(file)->find("speaker = \"ka:bandit\""), std::string::npos);
    commit_speaker(U"");
    settle();
    EXPECT_EQ(s.ws.text_of(file)->find("speaker"), std::string::npos);
    EXPECT_EQ(s.ws.package->dialogs.size(), 1u);

    // The drop-down at the cell's end offers the package's units and the
    // base game's; a pick is written.
    const gfx::Vec2 cell = speaker_cell();
    town_program::click(*task, {float(W) - 23, cell.y});
    frames(2);
    EXPECT_TRUE(shown("ka:a"));  // the first aliases, in byte order
    click_text("guard");
    frames(2);
    settle();
    EXPECT_NE(s.ws.text_of(file)->find("speaker = \"guard\""), std::string::npos);
    EXPECT_EQ(s.ws.package->dialogs.size(), 1u);
}

// The example's choices, an inline array: listed and previewed, a third one
// added in the array's own form that the game's reader still reads, and
// undo giving the file back byte for byte.
TEST_P(StoryTextProgram, TheInlineChoicesAreListedAndEditedInPlace) {
    open_dialogs();
    StudioScreen& s = screen();
    const std::string file = "dialogs/welcome.toml";
    const std::string original = *s.ws.text_of(file);
    const auto shown = [&](std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return true;
        return false;
    };
    const auto& texts = s.ws.package->texts.at(GetParam());
    // The choices' ids beside Remove, and their texts on the preview's
    // buttons.
    for (const char* id : {"yes", "later"}) {
        EXPECT_TRUE(shown(id)) << id;
        EXPECT_TRUE(shown(texts.at(std::string("welcome.") + id))) << id;
    }
    click_text(i18n::tr("New choice"));
    frames(2);
    settle();
    frames(2);
    const std::string added = *s.ws.text_of(file);
    EXPECT_EQ(added.find("[[dialog.choice]]"), std::string::npos) << added;
    EXPECT_NE(added.find("{ id = \"later\", text = \"welcome.later\" },\n"
                         "          { id = \"choice\", text = \"welcome.choice\" }]"),
              std::string::npos)
        << added;
    EXPECT_TRUE(shown("choice"));
    // The game's reader takes the file with its three choices.
    ASSERT_TRUE(s.ws.package);
    ASSERT_EQ(s.ws.package->dialogs.size(), 1u);
    EXPECT_EQ(s.ws.package->dialogs[0].value.choice.size(), 3u);
    for (const auto& d : s.ws.package->report.items) EXPECT_NE(d.file, file) << d.message;

    ctrl('Z');
    settle();
    EXPECT_EQ(*s.ws.text_of(file), original);
}

// A new package's first dialog, made by the template of a place's dialog
// and written in the Dialogs tab (its title, text and choice, none of its
// files on disk yet): Ctrl+S with no file picked in the file tree saves
// every changed file, each named in Output, the status bar reads Saved and
// the game's reader loads the dialog as written.
TEST_P(StoryTextProgram, SaveWithNoFilePickedSavesTheNewDialog) {
    const auto made = studio::newpkg::create(window.dir.path(), "Ford");
    ASSERT_TRUE(made) << made.error();
    const fs::path folder = *made;
    ASSERT_NO_FATAL_FAILURE(start(folder, GetParam()));
    ASSERT_NO_FATAL_FAILURE(enter_studio());
    StudioScreen& s = screen();
    key(gfx::Key(gfx::char_key('2')), {gfx::Key::LeftAlt});
    frames(2);
    click_text(i18n::tr("From template"));
    frames(3);
    click_text(i18n::tr("Hero enters an area: dialog"));
    frames(2);
    settle();
    click_text(i18n::tr("Dialogs"));
    frames(3);
    settle();
    frames(2);
    ASSERT_FALSE(fs::exists(folder / "dialogs/main.toml"));

    // The first drawn `text` below the label `below` and above `above`.
    const auto field = [&](std::string_view below, std::string_view text,
                           std::string_view above) -> gfx::Vec2 {
        std::optional<float> top, bottom;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            if (d.text == below && !top) top = d.y;
            if (d.text == above && !bottom) bottom = d.y;
        }
        if (!top || !bottom) throw std::runtime_error("no label " + std::string(below));
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text && d.y > *top && d.y < *bottom)
                return {d.x + d.width / 2, d.y - d.ascent / 2};
        throw std::runtime_error("no field showing " + std::string(text));
    };
    const auto write = [&](gfx::Vec2 at, const std::u32string& text) {
        town_program::click(*task, at);
        frames(2);
        ctrl('A');
        type(text);
        leave_field();
    };
    const std::string title(i18n::tr("Title")), text(i18n::tr("Text")),
        new_choice(i18n::tr("New choice"));
    write(field(title, "new_dialog", text), U"Watch Castle");
    write(field(text, "new_dialog", new_choice), U"The warden opens the gate.");
    write(field(text, "choice", new_choice), U"Thank you.");
    ASSERT_TRUE(s.ws.any_dirty());
    ASSERT_FALSE(s.script_doc);
    ASSERT_FALSE(fs::exists(folder / "dialogs/main.toml"));

    const std::size_t logged = s.log.size();
    ctrl('S');
    frames(2);
    EXPECT_FALSE(s.ws.any_dirty());
    const std::vector<std::string> said(s.log.begin() + std::ptrdiff_t(logged), s.log.end());
    for (const char* path :
         {"dialogs/main.toml", "triggers/main.toml", "texts/en.toml", "texts/ru.toml"}) {
        EXPECT_TRUE(fs::exists(folder / path)) << path;
        const std::string line = i18n::fill(i18n::tr("Saved {path}"), {{"path", path}});
        EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line;
    }
    bool saved_shown = false;
    for (const auto& d : ui::text_probe::LOG.slot())
        saved_shown |= d.text.ends_with(" " + std::string(i18n::tr("Saved")));
    EXPECT_TRUE(saved_shown);

    const auto install = ka::install::KaInstall::load(window.dir / "Kovendar");
    ASSERT_TRUE(install);
    const auto opened = pack::open::open(folder, "main", GetParam(), *install);
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_EQ(opened->story->dialogs.size(), 1u);
    const rules::triggers::DialogDef& dialog = opened->story->dialogs[0];
    const auto& texts = opened->story->texts;
    EXPECT_EQ(texts.at(dialog.title), "Watch Castle");
    EXPECT_EQ(texts.at(dialog.text), "The warden opens the gate.");
    ASSERT_EQ(dialog.choices.size(), 1u);
    EXPECT_EQ(texts.at(dialog.choices[0].text), "Thank you.");
}

INSTANTIATE_TEST_SUITE_P(Languages, StoryTextProgram, ::testing::Values("en", "ru"),
                         [](const auto& run) { return std::string(run.param); });

}  // namespace studio_story_text_program_tests
}  // namespace
