// Texts a modder stored in the package or types, kept byte for byte by the
// studio, in the app's real task in an offscreen window over the fixture
// install, on a copy of the example package opened from the main menu's
// Editor entry, every key, click and typed character pushed into SDL's
// queue. Each stored text (characters above U+FFFF among them) is the
// welcome dialog's title or text in `texts/en.toml`; "x" and a dragon typed
// after it in the Dialogs tab's Title or Text field, or "#x" and a dragon
// typed on a new last line of the file in the Script tab, then saved: the
// file on disk is the stored one with exactly what was typed, and the
// game's reader opens the package with the text as stored and typed. Then
// the edits around the typing: Ctrl+Z and Ctrl+Y with the caret still in
// the field, a paste that is not UTF-8, a text the field's stand-ins
// cannot hold beside fields that stay editable, typed Private Use
// characters, and a typed text its file refuses. A save over a private or
// another user's file keeps its mode and owner. Last, the keys after a
// save, an undo, a redo or a play with the caret in a field type on there,
// and Ctrl+Z or Ctrl+Y on a typing its file refused answer that typing
// alone.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../shell/sdl_events.h"
#include "base/utf8.h"
#include "gfx/window.h"
#include "ka/install.h"
#include "pack/open/open.h"
#include "rules/triggers/story.h"
#include "runtime/i18n.h"
#include "studio_program.h"
#include "support/support.h"
#include "ui/shell/app/app.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/screen.h"

namespace {
namespace studio_kept_text_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;

constexpr const char* DRAGON = "🐉";

// Where the typing goes: the dialog's Title field, its Text field (lines
// that wrap) or the Script tab's editor on `texts/en.toml`.
enum Site : std::uint8_t { TITLE, TEXT, SCRIPT };

struct Row {
    const char* name;
    std::string stored;
    Site site;
};

class KeptText : public studio_program::StudioProgram {
  protected:
    // Each character as its own text event, as a keyboard sends them.
    void type(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t from = pos;
            (void)base::unicode::next_lossy(text, pos);
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            std::memcpy(e.text.text, text.data() + from, pos - from);
            sdl_events::push(e);
            frames(1);
        }
        frames(2);
    }
    // The first text drawn that starts with `start`.
    static std::optional<ui::text_probe::Drawn> drawn_from(std::string_view start) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(start)) return d;
        return std::nullopt;
    }
    void click_from(std::string_view start) {
        const auto d = drawn_from(start);
        ASSERT_TRUE(d) << "not drawn: " << start << "…";
        click({d->x + 2, d->y - d->ascent / 2});
    }
    // The example package copied, its `texts/en.toml` with `replace`'s
    // lines of the welcome dialog ("title", "text", "yes") set to their
    // texts; the file as written.
    std::string copy_pack(const std::map<std::string, std::string>& replace = {}) {
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        std::string file = testing_support::read_file(copy / "texts/en.toml");
        for (const auto& [key, text] : replace) {
            const std::string leaf = key + " = \"";
            const std::size_t at = file.find("\n" + leaf, file.find("[welcome]")) + 1;
            EXPECT_NE(at, std::string::npos + 1) << key;
            file.replace(at, file.find('\n', at) - at, leaf + text + "\"");
        }
        testing_support::write_file(copy / "texts/en.toml", file);
        return file;
    }
    // The studio in `lang` (English unless named) on the copy.
    void open_studio(const std::string& lang = "en") {
        ASSERT_NO_FATAL_FAILURE(start(copy, lang));
        frames(1);
        click_text(i18n::tr("Editor"));
        ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
        settle();
    }
    void open_dialogs() {
        chord(SDLK_2, {SDLK_LALT});
        click_text(i18n::tr("Dialogs"));
        frames(3);
    }
    // The caret at the end of the field between the label drawn as `label`
    // and the next drawn from `next`.
    void into_field(std::string_view label, std::string_view next) {
        const auto l = drawn(label);
        const auto n = drawn_from(next);
        ASSERT_TRUE(l && n) << label << " / " << next;
        click({l->x + 6, (l->y + n->y) / 2 - l->ascent / 2});
        chord(SDLK_END, {SDLK_LCTRL});
    }
    void into_title() { into_field(i18n::tr("Title"), i18n::tr("Text")); }
    // The Script tab on `texts/en.toml`, its caret at the file's end.
    void into_script() {
        click_text("en.toml");
        frames(2);
        ASSERT_TRUE(screen().script_doc);
        click_text("[welcome]");
        chord(SDLK_END, {SDLK_LCTRL});
    }
    // The field being typed in lets go: its text is committed.
    void leave_field() {
        click_text(i18n::tr("Speaker"));
        settle();
    }
    void save() {
        chord(SDLK_s, {SDLK_LCTRL});
        frames(2);
        settle();
    }
    // The Script tab on the meadow's map file, its caret at the end of the
    // raiders' id line (which picks the army).
    void into_map_script() {
        click_text("map.toml");
        frames(2);
        ASSERT_TRUE(screen().script_doc);
        click_text(ARMY_LINE);
        chord(SDLK_END, {});
        frames(2);
    }
    // What the Output said from line `from` on that starts with `start`.
    std::vector<std::string> said(std::size_t from, std::string_view start) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < screen().log.size(); ++i)
            if (screen().log[i].starts_with(start)) out.push_back(screen().log[i]);
        return out;
    }
    // The middle of a map cell on the screen.
    gfx::Vec2 cell_at(int x, int y) {
        const ui::studio::map_tab::Canvas& c = screen().canvas;
        EXPECT_TRUE(c.cam && c.rect);
        if (!c.cam) return {};
        const gfx::Vec2 p = c.cam->point_of({float(x) + 0.5f, float(y) + 0.5f});
        return {p.x / c.pixels_per_point, p.y / c.pixels_per_point};
    }
    static constexpr std::string_view ARMY_LINE = "id = \"raiders\"";
};

class KeptTextProgram : public KeptText, public ::testing::WithParamInterface<Row> {};

TEST_P(KeptTextProgram, TheSavedFileHoldsTheStoredTextAndWhatWasTyped) {
    const Row row = GetParam();
    // The welcome dialog's title (its text in the Text row) as stored.
    const std::string file = copy_pack({{row.site == TEXT ? "text" : "title", row.stored}});
    const fs::path texts = copy / "texts/en.toml";
    ASSERT_NO_FATAL_FAILURE(open_studio());

    const std::string typed = std::string("x") + DRAGON;
    std::string want = file;
    if (row.site == SCRIPT) {
        ASSERT_NO_FATAL_FAILURE(into_script());
        type("#" + typed);
        want += "#" + typed;
    } else {
        open_dialogs();
        if (row.site == TEXT) {
            ASSERT_NO_FATAL_FAILURE(into_field(i18n::tr("Text"), "I will deal with them."));
        } else {
            ASSERT_NO_FATAL_FAILURE(into_title());
        }
        type(typed);
        leave_field();
        const std::string leaf = row.site == TEXT ? "text = \"" : "title = \"";
        const std::size_t at = want.find("\n" + leaf, want.find("[welcome]")) + 1;
        want.insert(want.find('\n', at) - 1, typed);
    }
    save();
    EXPECT_FALSE(screen().ws.any_dirty());

    const std::string saved = testing_support::read_file(texts);
    EXPECT_EQ(saved, want);
    EXPECT_EQ(saved.find("\uFFFD"), std::string::npos);
    EXPECT_EQ(saved.find('\0'), std::string::npos);
    const auto install = ka::install::KaInstall::load(window.dir / "Kovendar");
    ASSERT_TRUE(install);
    const auto opened = pack::open::open(copy, "meadow", "en", *install);
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_EQ(opened->story->dialogs.size(), 1u);
    const rules::triggers::DialogDef& dialog = opened->story->dialogs[0];
    EXPECT_EQ(opened->story->texts.at(row.site == TEXT ? dialog.text : dialog.title),
              row.stored + (row.site == SCRIPT ? "" : typed));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeptTextProgram,
    ::testing::Values(
        Row{"TitleLatinAndDragon", "Zoë 🐉", TITLE}, Row{"TitleExtensionB", "𠮷野家", TITLE},
        Row{"TitleMathLetter", "𝐀", TITLE}, Row{"TitleBasicPlane", "中文 á ☃", TITLE},
        Row{"TextLatinAndDragon", "Zoë 🐉", TEXT}, Row{"TextExtensionB", "𠮷野家", TEXT},
        Row{"TextMathLetter", "𝐀", TEXT}, Row{"TextBasicPlane", "中文 á ☃", TEXT},
        Row{"ScriptLatinAndDragon", "Zoë 🐉", SCRIPT}, Row{"ScriptExtensionB", "𠮷野家", SCRIPT},
        Row{"ScriptMathLetter", "𝐀", SCRIPT}, Row{"ScriptBasicPlane", "中文 á ☃", SCRIPT}),
    [](const auto& run) { return std::string(run.param.name); });

// Ctrl+Z with the caret still where the typing went takes the typing back,
// a second Ctrl+Z the edit before it (a Script-tab edit, saved), and
// Ctrl+Y brings the typing back: the Output names each step, the field
// shows the text the step left, and the saved file holds it.
enum class Keys : std::uint8_t { UNDO, UNDO_REDO, UNDO_UNDO };

struct UndoRow {
    const char* name;
    Site site;
    Keys keys;
};

class TypedUndoProgram : public KeptText, public ::testing::WithParamInterface<UndoRow> {};

TEST_P(TypedUndoProgram, UndoTakesBackWhatWasTypedLast) {
    const UndoRow row = GetParam();
    const std::string file = copy_pack();
    const fs::path texts = copy / "texts/en.toml";
    ASSERT_NO_FATAL_FAILURE(open_studio());

    // The earlier edit: a comment on the file's last line, saved.
    ASSERT_NO_FATAL_FAILURE(into_script());
    type("#e");
    save();
    // The typing pauses: the Script tab's edit ends as a step of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    frames(2);
    const std::string earlier = file + "#e";
    ASSERT_EQ(testing_support::read_file(texts), earlier);

    std::string typed = earlier;
    std::string label = "edit texts/en.toml";
    if (row.site == SCRIPT) {
        ASSERT_NO_FATAL_FAILURE(into_script());
        type("WWW");
        typed += "WWW";
    } else {
        open_dialogs();
        if (row.site == TITLE) {
            ASSERT_NO_FATAL_FAILURE(into_title());
        } else {
            ASSERT_NO_FATAL_FAILURE(into_field(i18n::tr("Text"), "I will deal with them."));
        }
        type("KK");
        const std::string leaf = row.site == TITLE ? "title = \"Welcome" : "will reward you.";
        typed.insert(typed.find(leaf, typed.find("[welcome]")) + leaf.size(), "KK");
        label = i18n::tr(row.site == TITLE ? "Title" : "Text");
    }
    const std::size_t logged = screen().log.size();
    chord(SDLK_z, {SDLK_LCTRL});
    std::vector<std::string> said{"Undone: " + label};
    std::string want = earlier;
    if (row.keys == Keys::UNDO_REDO) {
        chord(SDLK_y, {SDLK_LCTRL});
        said.push_back("Redone: " + label);
        want = typed;
    } else if (row.keys == Keys::UNDO_UNDO) {
        chord(SDLK_z, {SDLK_LCTRL});
        said.emplace_back("Undone: edit texts/en.toml");
        want = file;
    }
    settle();
    std::vector<std::string> steps;
    for (std::size_t i = logged; i < screen().log.size(); ++i)
        if (screen().log[i].starts_with("Undone: ") || screen().log[i].starts_with("Redone: "))
            steps.push_back(screen().log[i]);
    EXPECT_EQ(steps, said);
    if (row.site == TITLE) {
        EXPECT_TRUE(drawn(row.keys == Keys::UNDO_REDO ? "WelcomeKK" : "Welcome"));
        EXPECT_FALSE(drawn(row.keys == Keys::UNDO_REDO ? "Welcome" : "WelcomeKK"));
    }
    save();
    EXPECT_FALSE(screen().ws.any_dirty());
    EXPECT_EQ(testing_support::read_file(texts), want);
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedUndoProgram,
                         ::testing::Values(UndoRow{"ScriptUndo", SCRIPT, Keys::UNDO},
                                           UndoRow{"ScriptUndoRedo", SCRIPT, Keys::UNDO_REDO},
                                           UndoRow{"ScriptUndoUndo", SCRIPT, Keys::UNDO_UNDO},
                                           UndoRow{"TitleUndo", TITLE, Keys::UNDO},
                                           UndoRow{"TitleUndoRedo", TITLE, Keys::UNDO_REDO},
                                           UndoRow{"TitleUndoUndo", TITLE, Keys::UNDO_UNDO},
                                           UndoRow{"TextUndo", TEXT, Keys::UNDO},
                                           UndoRow{"TextUndoRedo", TEXT, Keys::UNDO_REDO},
                                           UndoRow{"TextUndoUndo", TEXT, Keys::UNDO_UNDO}),
                         [](const auto& run) { return std::string(run.param.name); });

// A paste of bytes that are not UTF-8, into the Title and into the Script
// tab: each stray byte arrives as U+FFFD, the saved file is UTF-8 the game
// reads, and the dialog's fields still show their texts.
TEST_F(KeptText, APasteIsUtf8) {
    std::string want = copy_pack();
    const fs::path texts = copy / "texts/en.toml";
    ASSERT_NO_FATAL_FAILURE(open_studio());
    gfx::set_clipboard_text(
        "A\xff"
        "B\xc3");
    open_dialogs();
    ASSERT_NO_FATAL_FAILURE(into_title());
    chord(SDLK_v, {SDLK_LCTRL});
    leave_field();
    chord(SDLK_1, {SDLK_LALT});
    frames(2);
    ASSERT_NO_FATAL_FAILURE(into_script());
    type("#");
    chord(SDLK_v, {SDLK_LCTRL});
    save();

    const std::string pasted = "A\uFFFDB\uFFFD";
    want.insert(want.find("\"", want.find("title = \"Welcome") + 9), pasted);
    want += "#" + pasted;
    const std::string saved = testing_support::read_file(texts);
    EXPECT_TRUE(base::unicode::is_valid(saved));
    EXPECT_EQ(saved, want);
    const auto install = ka::install::KaInstall::load(window.dir / "Kovendar");
    ASSERT_TRUE(install);
    const auto opened = pack::open::open(copy, "meadow", "en", *install);
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_EQ(opened->story->dialogs.size(), 1u);
    EXPECT_EQ(opened->story->texts.at(opened->story->dialogs[0].title), "Welcome" + pasted);
    open_dialogs();
    EXPECT_TRUE(drawn_from("WelcomeA"));
    EXPECT_TRUE(drawn_from("Raiders have camped"));
    EXPECT_TRUE(drawn("I will deal with them."));
}

// A dialog Text of more characters above U+FFFF than there are stand-ins:
// that field alone is read-only; the choice label beside it (a flag and a
// toned emoji) and the Title take every typed character, and a copy from
// the Text puts its own characters on the clipboard.
TEST_F(KeptText, ATextTheStandInsCannotHoldDisablesNoOtherField) {
    std::string many;
    for (char32_t c = 0x20000; c < 0x20000 + 7000; ++c) base::unicode::append(many, c);
    const std::string label = "Да 🇷🇺 👍🏿 ok";
    std::string want = copy_pack({{"text", many}, {"yes", label}});
    ASSERT_NO_FATAL_FAILURE(open_studio());
    open_dialogs();
    const std::string typed = "ZZU🦄V";
    ASSERT_NO_FATAL_FAILURE(into_title());
    type(typed);
    ASSERT_NO_FATAL_FAILURE(click_from("Да"));
    chord(SDLK_END, {SDLK_LCTRL});
    type(typed);
    leave_field();

    gfx::set_clipboard_text("before");
    ASSERT_NO_FATAL_FAILURE(into_field(i18n::tr("Text"), "Да"));
    chord(SDLK_a, {SDLK_LCTRL});
    chord(SDLK_c, {SDLK_LCTRL});
    const auto clip = gfx::clipboard_text();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->find("\uFFFD"), std::string::npos);
    EXPECT_EQ(*clip, many);
    save();

    want.insert(want.find("\"", want.find("title = \"Welcome") + 9), typed);
    want.insert(want.find(label) + label.size(), typed);
    EXPECT_EQ(testing_support::read_file(copy / "texts/en.toml"), want);
}

// Private Use characters typed into the Title are kept as typed.
TEST_F(KeptText, TypedPrivateUseCharactersAreKept) {
    std::string want = copy_pack();
    ASSERT_NO_FATAL_FAILURE(open_studio());
    open_dialogs();
    ASSERT_NO_FATAL_FAILURE(into_title());
    const std::string typed = "T\uE000\uF8FFU";
    type(typed);
    leave_field();
    save();
    want.insert(want.find("\"", want.find("title = \"Welcome") + 9), typed);
    EXPECT_EQ(testing_support::read_file(copy / "texts/en.toml"), want);
}

// `texts/en.toml` a link out of the package: a typed Title is answered
// under the field with why it was not written, the field keeps it, and
// neither the outside file nor the package is written, Save all included.
TEST_F(KeptText, ATitleItsFileRefusesSaysSo) {
    const std::string file = copy_pack();
    const fs::path outside = window.dir / "outside.toml";
    testing_support::write_file(outside, file);
    fs::remove(copy / "texts/en.toml");
    fs::create_symlink(outside, copy / "texts/en.toml");
    const auto snapshot = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(copy))
            out[e.path().string()] = e.is_symlink()        ? fs::read_symlink(e.path()).string()
                                     : e.is_regular_file() ? testing_support::read_file(e.path())
                                                           : std::string("/");
        return out;
    };
    const auto before = snapshot();
    ASSERT_NO_FATAL_FAILURE(open_studio());
    open_dialogs();
    ASSERT_NO_FATAL_FAILURE(into_title());
    type("Hi there");
    leave_field();
    const auto said = drawn_from("Not written: ");
    ASSERT_TRUE(said);
    EXPECT_NE(said->text.find("texts/en.toml"), std::string::npos) << said->text;
    EXPECT_TRUE(drawn("Hi there"));
    chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    frames(2);
    settle();
    EXPECT_TRUE(drawn_from("Not written: "));
    EXPECT_TRUE(drawn("Hi there"));
    EXPECT_EQ(testing_support::read_file(outside), file);
    EXPECT_EQ(snapshot(), before);
}

// A save over a texts file the modder keeps private, and (as root) over one
// another user owns: the file is written afresh and keeps its mode and
// owner.
struct KeptMode {
    const char* name;
    mode_t mode;
    // Given to nobody (uid and gid 65534) before the studio opens it.
    bool nobody;
};

class KeptModeProgram : public KeptText, public ::testing::WithParamInterface<KeptMode> {};

TEST_P(KeptModeProgram, TheSavedFileKeepsItsModeAndOwner) {
    const KeptMode row = GetParam();
    if (row.nobody && ::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another owner needs root";
    }
    const std::string file = copy_pack();
    const fs::path texts = copy / "texts/en.toml";
    ASSERT_EQ(::chmod(texts.c_str(), row.mode), 0);
    constexpr uid_t NOBODY = 65534;
    if (row.nobody) {
        ASSERT_EQ(::chown(texts.c_str(), NOBODY, NOBODY), 0);
    }
    struct stat st {};
    ASSERT_EQ(::stat(texts.c_str(), &st), 0);
    const ino_t before = st.st_ino;
    ASSERT_NO_FATAL_FAILURE(open_studio());

    ASSERT_NO_FATAL_FAILURE(into_script());
    type("#m");
    save();
    EXPECT_FALSE(screen().ws.any_dirty());
    EXPECT_EQ(testing_support::read_file(texts), file + "#m");
    ASSERT_EQ(::stat(texts.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before);
    EXPECT_EQ(st.st_mode & 07777, row.mode);
    EXPECT_EQ(st.st_uid, row.nobody ? NOBODY : ::geteuid());
    EXPECT_EQ(st.st_gid, row.nobody ? NOBODY : ::getegid());
}

INSTANTIATE_TEST_SUITE_P(Files, KeptModeProgram,
                         ::testing::Values(KeptMode{"Private", 0600, false},
                                           KeptMode{"NobodysFile", 0640, true}),
                         [](const auto& run) { return std::string(run.param.name); });

// `texts/en.toml` a link out of the package and a Road cell painted: Ctrl+Z
// on a Title typing the file refuses takes back that typing alone (the
// painted cell stays, the Title is empty again as its file is unread, no
// "Not written"), and the next Ctrl+Z undoes the painting; Ctrl+Y on a
// refused typing redoes nothing and the typing stays; an undo made after
// the field let go leaves the refused typing and its reason shown.
TEST_F(KeptText, ARefusedTypingIsAnsweredAlone) {
    const std::string file = copy_pack();
    const fs::path outside = window.dir / "outside.toml";
    testing_support::write_file(outside, file);
    fs::remove(copy / "texts/en.toml");
    fs::create_symlink(outside, copy / "texts/en.toml");
    ASSERT_NO_FATAL_FAILURE(open_studio());
    const std::string unsaved(i18n::tr("Unsaved changes"));
    const std::string paint = "paint meadow terrain";
    ASSERT_FALSE(drawn(unsaved));
    click_text(i18n::tr("Road"));
    click(cell_at(8, 10));
    settle();
    frames(2);
    ASSERT_TRUE(drawn(unsaved)) << "the cell is painted";
    open_dialogs();
    // The Title is empty: the game does not read a text file linked in.
    ASSERT_TRUE(drawn_from("a symbolic link out of the package folder"));
    const auto typed_hi = [&] {
        ASSERT_NO_FATAL_FAILURE(into_title());
        type("Hi");
    };

    // Ctrl+Z: the typing alone, then the painting.
    ASSERT_NO_FATAL_FAILURE(typed_hi());
    std::size_t logged = screen().log.size();
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    EXPECT_TRUE(said(logged, "Undone: ").empty());
    EXPECT_TRUE(drawn(unsaved));
    EXPECT_FALSE(drawn("Hi"));
    EXPECT_FALSE(drawn_from("Not written: "));
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    EXPECT_EQ(said(logged, "Undone: "), std::vector<std::string>{"Undone: " + paint});
    EXPECT_FALSE(drawn(unsaved));

    // Ctrl+Y: nothing redone, the typing kept with its reason; Ctrl+Z takes
    // it back and Ctrl+Y then brings the painting back.
    ASSERT_NO_FATAL_FAILURE(typed_hi());
    logged = screen().log.size();
    chord(SDLK_y, {SDLK_LCTRL});
    settle();
    frames(2);
    EXPECT_TRUE(said(logged, "Redone: ").empty());
    EXPECT_FALSE(drawn(unsaved));
    EXPECT_TRUE(drawn("Hi"));
    EXPECT_TRUE(drawn_from("Not written: "));
    chord(SDLK_z, {SDLK_LCTRL});
    chord(SDLK_y, {SDLK_LCTRL});
    settle();
    frames(2);
    EXPECT_TRUE(said(logged, "Undone: ").empty());
    EXPECT_EQ(said(logged, "Redone: "), std::vector<std::string>{"Redone: " + paint});
    EXPECT_TRUE(drawn(unsaved));
    EXPECT_FALSE(drawn("Hi"));
    EXPECT_FALSE(drawn_from("Not written: "));

    // Refused as the field let go, the typing outlives an undo of the
    // painting.
    ASSERT_NO_FATAL_FAILURE(typed_hi());
    leave_field();
    ASSERT_TRUE(drawn_from("Not written: "));
    logged = screen().log.size();
    chord(SDLK_z, {SDLK_LCTRL});
    settle();
    frames(2);
    EXPECT_EQ(said(logged, "Undone: "), std::vector<std::string>{"Undone: " + paint});
    EXPECT_FALSE(drawn(unsaved));
    EXPECT_TRUE(drawn("Hi"));
    EXPECT_TRUE(drawn_from("Not written: "));
    EXPECT_EQ(testing_support::read_file(outside), file);
}

// A command with the caret in the Title, the Text or the Script tab on the
// meadow's map file (the raiders' line, the army picked): the field has the
// keyboard again, so `b` lands at its caret rather than picking the Brush,
// and Backspace takes it back rather than deleting the army. Play runs
// without the install, so the studio stays.
enum class Command : std::uint8_t { UNDO, REDO, SAVE, SAVE_ALL, PLAY };
enum class Field : std::uint8_t { TITLE, TEXT, MAP_SCRIPT };

struct CaretRow {
    const char* name;
    Field field;
    Command command;
};

class CaretStaysProgram : public KeptText, public ::testing::WithParamInterface<CaretRow> {};

TEST_P(CaretStaysProgram, TheNextKeysTypeWhereTheCaretWas) {
    const CaretRow row = GetParam();
    const std::string texts_file = copy_pack();
    const fs::path texts = copy / "texts/en.toml";
    const fs::path map = copy / "maps/meadow/map.toml";
    const std::string map_file = testing_support::read_file(map);
    std::optional<testing_support::EnvVar> no_install;
    if (row.command == Command::PLAY)
        no_install.emplace("MORVEK_KA_DIR", (window.dir / "no-install").string());
    ASSERT_NO_FATAL_FAILURE(open_studio());
    ASSERT_EQ(task->app().install_present(), row.command != Command::PLAY);

    // What the field holds at its caret's end after the typing and the
    // command: an undo takes the last typing back (the Script tab's after a
    // pause, as its own step). The Text shows it wrapped, in lines.
    const bool undo = row.command == Command::UNDO;
    std::string held;
    if (row.field == Field::MAP_SCRIPT) {
        ASSERT_NO_FATAL_FAILURE(into_map_script());
        ASSERT_TRUE(drawn(i18n::tr("Army"))) << "the Inspector on the raiders";
        type(" #");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        frames(2);
        type("x");
        held = std::string(ARMY_LINE) + (undo ? " #" : " #x");
    } else {
        open_dialogs();
        if (row.field == Field::TITLE) {
            ASSERT_NO_FATAL_FAILURE(into_title());
        } else {
            ASSERT_NO_FATAL_FAILURE(into_field(i18n::tr("Text"), "I will deal with them."));
        }
        type("K");
        held = std::string(row.field == Field::TITLE ? "Welcome" : "will reward you.") +
               (undo ? "" : "K");
    }
    const auto shows = [&](const std::string& end) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.ends_with(end) && (row.field != Field::TITLE || d.text == end)) return true;
        return false;
    };
    // The line of the file the field's text ends in.
    const auto in_file = [&](const std::string& end) {
        const std::string now =
            testing_support::read_file(row.field == Field::MAP_SCRIPT ? map : texts);
        return now.find(row.field == Field::MAP_SCRIPT ? end + "\n" : end + "\"\n") !=
               std::string::npos;
    };
    const std::string hint(i18n::tr(ui::studio::tool_hint(0)));
    EXPECT_EQ(drawn(hint).has_value(), row.field == Field::MAP_SCRIPT);
    const std::size_t logged = screen().log.size();
    switch (row.command) {
        case Command::UNDO:
            chord(SDLK_z, {SDLK_LCTRL});
            break;
        case Command::REDO:
            chord(SDLK_z, {SDLK_LCTRL});
            chord(SDLK_y, {SDLK_LCTRL});
            break;
        case Command::SAVE:
            chord(SDLK_s, {SDLK_LCTRL});
            break;
        case Command::SAVE_ALL:
            chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
            break;
        case Command::PLAY:
            chord(SDLK_F5, {});
            break;
    }
    const bool undone = undo || row.command == Command::REDO;
    EXPECT_EQ(said(logged, "Undone: ").size(), undone ? 1u : 0u);
    EXPECT_EQ(said(logged, "Redone: ").size(), row.command == Command::REDO ? 1u : 0u);
    if (row.command == Command::PLAY) {
        EXPECT_EQ(
            said(logged, i18n::tr("Playing needs the game's install (MORVEK_KA_DIR).")).size(), 1u);
        EXPECT_EQ(task->app().screen.id(), ScreenId::Studio);
    }

    // `b` at the caret, in the field and in the file the next save writes;
    // the map's tool is the one before.
    const std::size_t steps = screen().log.size();
    sdl_events::letter('b', [this](int n) { frames(n); });
    EXPECT_TRUE(shows(held + "b")) << held << "b";
    save();
    EXPECT_TRUE(in_file(held + "b")) << held << "b";
    if (row.field == Field::MAP_SCRIPT) {
        EXPECT_TRUE(drawn(hint)) << "the tool is not the Brush";
        EXPECT_FALSE(drawn(i18n::tr(ui::studio::tool_hint(5))));
    }

    // Backspace takes the `b` back; the army stays.
    chord(SDLK_BACKSPACE, {});
    EXPECT_TRUE(shows(held)) << held;
    save();
    EXPECT_FALSE(shows(held + "b"));
    EXPECT_TRUE(in_file(held)) << held;
    EXPECT_TRUE(said(steps, "Undone: ").empty());
    const std::string map_now = testing_support::read_file(map);
    if (row.field == Field::MAP_SCRIPT) {
        EXPECT_NE(map_now.find("[[army]]\n" + held + "\nname = "), std::string::npos) << map_now;
        EXPECT_EQ(testing_support::read_file(texts), texts_file);
    } else {
        EXPECT_EQ(map_now, map_file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CaretStaysProgram,
    ::testing::Values(CaretRow{"TitleUndo", Field::TITLE, Command::UNDO},
                      CaretRow{"TitleRedo", Field::TITLE, Command::REDO},
                      CaretRow{"TitleSave", Field::TITLE, Command::SAVE},
                      CaretRow{"TitleSaveAll", Field::TITLE, Command::SAVE_ALL},
                      CaretRow{"TitlePlay", Field::TITLE, Command::PLAY},
                      CaretRow{"TextUndo", Field::TEXT, Command::UNDO},
                      CaretRow{"TextRedo", Field::TEXT, Command::REDO},
                      CaretRow{"TextSave", Field::TEXT, Command::SAVE},
                      CaretRow{"ScriptUndo", Field::MAP_SCRIPT, Command::UNDO},
                      CaretRow{"ScriptRedo", Field::MAP_SCRIPT, Command::REDO},
                      CaretRow{"ScriptSave", Field::MAP_SCRIPT, Command::SAVE},
                      CaretRow{"ScriptSaveAll", Field::MAP_SCRIPT, Command::SAVE_ALL},
                      CaretRow{"ScriptPlay", Field::MAP_SCRIPT, Command::PLAY}),
    [](const auto& run) { return std::string(run.param.name); });

// A command with the caret in the Title after a typed `Q`: the typing is
// committed first, so the status says so, the Exit button asks, and Save
// all writes it; the palette's Save writes it at once and the palette's
// Exit asks.
enum class Run : std::uint8_t { WORKSPACES, PALETTE_ESC, SETTINGS, PALETTE_SAVE, PALETTE_EXIT };

struct RunRow {
    const char* name;
    Run run;
    std::string_view lang = "en";
};

class TypingFirstProgram : public KeptText, public ::testing::WithParamInterface<RunRow> {
  protected:
    void click_noted(const char* id) {
        const auto at = screen().drawn.find(id);
        ASSERT_NE(at, screen().drawn.end()) << id;
        click({at->second.first, at->second.second});
    }
};

TEST_P(TypingFirstProgram, TheTypingIsInTheDocument) {
    const RunRow row = GetParam();
    const bool ru = row.lang == "ru";
    (void)copy_pack();
    const fs::path texts = copy / (ru ? "texts/ru.toml" : "texts/en.toml");
    const std::string title = ru ? "Добро пожаловать" : "Welcome";
    const std::string file = testing_support::read_file(texts);
    std::string want = file;
    want.insert(want.find("title = \"" + title) + 9 + title.size(), "Q");
    ASSERT_NO_FATAL_FAILURE(open_studio(std::string(row.lang)));
    open_dialogs();
    ASSERT_NO_FATAL_FAILURE(into_title());
    type("Q");
    const std::string unsaved(i18n::tr("Unsaved changes"));
    const std::string question(i18n::tr("Save the changed files before leaving?"));
    ASSERT_FALSE(drawn(unsaved));
    const auto palette = [&](std::string_view query) {
        chord(SDLK_p, {SDLK_LCTRL, SDLK_LSHIFT});
        frames(2);
        type(query);
        chord(SDLK_RETURN, {});
        frames(2);
    };
    switch (row.run) {
        case Run::WORKSPACES:
            chord(SDLK_1, {SDLK_LALT});
            chord(SDLK_2, {SDLK_LALT});
            break;
        case Run::PALETTE_ESC:
            chord(SDLK_p, {SDLK_LCTRL, SDLK_LSHIFT});
            frames(2);
            chord(SDLK_ESCAPE, {});
            break;
        case Run::SETTINGS:
            chord(SDLK_COMMA, {SDLK_LCTRL});
            frames(2);
            ASSERT_TRUE(drawn(i18n::tr("Keyboard shortcuts")));
            ASSERT_NO_FATAL_FAILURE(click_noted("settings-close"));
            frames(2);
            ASSERT_FALSE(drawn(i18n::tr("Keyboard shortcuts")));
            break;
        case Run::PALETTE_SAVE:
            palette(i18n::tr_ctx("studio", "Save"));
            break;
        case Run::PALETTE_EXIT:
            palette(i18n::tr_ctx("studio", "Exit"));
            break;
    }
    frames(2);
    EXPECT_TRUE(drawn(title + "Q"));
    if (row.run == Run::PALETTE_SAVE) {
        settle();
        frames(2);
        EXPECT_FALSE(drawn(unsaved));
        EXPECT_EQ(testing_support::read_file(texts), want);
        return;
    }
    if (row.run != Run::PALETTE_EXIT) {
        EXPECT_TRUE(drawn(unsaved));
        EXPECT_EQ(testing_support::read_file(texts), file);
        ASSERT_NO_FATAL_FAILURE(click_noted("exit"));
        frames(2);
    }
    EXPECT_TRUE(drawn(question)) << "the studio's Exit asks";
    ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
    ASSERT_NO_FATAL_FAILURE(click_noted("cancel"));
    frames(2);
    EXPECT_FALSE(drawn(question));
    chord(SDLK_s, {SDLK_LCTRL, SDLK_LSHIFT});
    frames(2);
    settle();
    EXPECT_EQ(testing_support::read_file(texts), want);
}

INSTANTIATE_TEST_SUITE_P(Commands, TypingFirstProgram,
                         ::testing::Values(RunRow{"AltOneAltTwo", Run::WORKSPACES},
                                           RunRow{"PaletteEscape", Run::PALETTE_ESC},
                                           RunRow{"SettingsClosed", Run::SETTINGS},
                                           RunRow{"PaletteSave", Run::PALETTE_SAVE},
                                           RunRow{"PaletteExit", Run::PALETTE_EXIT},
                                           RunRow{"AltOneAltTwoRu", Run::WORKSPACES, "ru"},
                                           RunRow{"PaletteSaveRu", Run::PALETTE_SAVE, "ru"}),
                         [](const auto& run) { return std::string(run.param.name); });

}  // namespace studio_kept_text_program_tests
}  // namespace
