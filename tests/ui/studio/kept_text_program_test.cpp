// Texts a modder stored in the package or types, kept byte for byte by the
// studio, in the app's real task in an offscreen window over the fixture
// install, on a copy of the example package opened from the main menu's
// Editor entry, every key, click and typed character pushed into SDL's
// queue. Each stored text (characters above U+FFFF among them) is the
// welcome dialog's title or text in `texts/en.toml`; "x" and a dragon typed
// after it in the Dialogs tab's Title or Text field, or "#x" and a dragon
// typed on a new last line of the file in the Script tab, then saved: the
// file on disk is the stored one with exactly what was typed, and the
// game's reader opens the package with the text as stored and typed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "../shell/sdl_events.h"
#include "base/utf8.h"
#include "ka/install.h"
#include "pack/open/open.h"
#include "rules/triggers/story.h"
#include "runtime/i18n.h"
#include "studio_program.h"
#include "support/support.h"
#include "ui/shell/app/app.h"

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

class KeptTextProgram : public studio_program::StudioProgram,
                        public ::testing::WithParamInterface<Row> {
  protected:
    void click(gfx::Vec2 p) {
        sdl_events::mouse(p, std::nullopt);
        frames(1);
        sdl_events::mouse(p, true);
        sdl_events::mouse(p, false);
        frames(3);
    }
    void click_text(std::string_view text) {
        const auto d = drawn(text);
        ASSERT_TRUE(d) << "not drawn: " << text;
        click({d->x + 2, d->y - d->ascent / 2});
    }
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
};

TEST_P(KeptTextProgram, TheSavedFileHoldsTheStoredTextAndWhatWasTyped) {
    const Row row = GetParam();
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    const fs::path texts = copy / "texts/en.toml";
    std::string file = testing_support::read_file(texts);
    // The welcome dialog's title (its text in the Text row) as stored.
    const std::string leaf = row.site == TEXT ? "text = \"" : "title = \"";
    const std::size_t at = file.find("\n" + leaf, file.find("[welcome]")) + 1;
    ASSERT_NE(at, std::string::npos + 1);
    file.replace(at, file.find('\n', at) - at, leaf + row.stored + "\"");
    testing_support::write_file(texts, file);

    ASSERT_NO_FATAL_FAILURE(start(copy, "en"));
    frames(1);
    click_text(i18n::tr("Editor"));
    ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
    settle();

    const std::string typed = std::string("x") + DRAGON;
    std::string want = file;
    if (row.site == SCRIPT) {
        click_text("en.toml");
        frames(2);
        ASSERT_TRUE(screen().script_doc);
        click_text("[welcome]");
        chord(SDLK_END, {SDLK_LCTRL});
        type("#" + typed);
        want += "#" + typed;
    } else {
        chord(SDLK_2, {SDLK_LALT});
        click_text(i18n::tr("Dialogs"));
        frames(3);
        // The field between its label and the next row.
        const auto label = drawn(i18n::tr(row.site == TEXT ? "Text" : "Title"));
        const auto next = drawn(row.site == TEXT ? "I will deal with them." : i18n::tr("Text"));
        ASSERT_TRUE(label && next);
        click({label->x + 6, (label->y + next->y) / 2 - label->ascent / 2});
        chord(SDLK_END, {SDLK_LCTRL});
        type(typed);
        click_text(i18n::tr("Speaker"));
        settle();
        want.insert(want.find('\n', at) - 1, typed);
    }
    chord(SDLK_s, {SDLK_LCTRL});
    frames(2);
    settle();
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

}  // namespace studio_kept_text_program_tests
}  // namespace
