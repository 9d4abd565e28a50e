// The Dialogs tab's changes on temporary packages through the real
// workspace: texts written into the interface language's file only, the
// speaker set (a unit reference only) and removed, "New choice" as one
// change of every file it touches and refused in words at five choices and
// on a dialog the reader refused, a removed choice keeping its text;
// and in headless frames the fallback to the first dialog and a cell whose
// text changes underneath it.
#include <gtest/gtest.h>

#include <functional>

#include "../../studio/story_pack.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/story_dialogs.h"

namespace {
namespace studio_story_dialogs_tab_test {

using namespace ui::studio;
using story_test::Folder;
namespace story = ::studio::story;

// Checks what the Dialogs tab writes to a package's files, what it refuses, and how its cell
// behaves over several frames. The file tests build a Folder from files(), call the tab's
// functions directly, then read the files, the undo history and the output list back. The frame
// tests drive the same tab through gui_frame with made-up input, one call of frame() per step. The
// package is read once per folder, so after a change the tests look at the files through draft()
// and not at the package.
std::string choices(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += "\n[[dialog.choice]]\nid = \"c" + std::to_string(i) + "\"\ntext = \"gate.c" +
               std::to_string(i) + "\"\n";
    return out;
}

// A map with the dialogs gate and king and both language files.
story_test::Files files(int gate_choices) {
    // The order matters: the test of a refused dialog edits the second entry, the dialog file, by
    // its index. The language files hold a text for c1 and for no later choice, and none of them
    // contains the word choice, which the New choice test relies on.
    return {{"maps/north/map.toml", story_test::map_text()},
            {"dialogs/north.toml",
             "[[dialog]]\nid = \"gate\"\ntitle = \"gate.title\"\ntext = \"gate.text\"\n"
             "speaker = \"guard\"\n" +
                 choices(gate_choices) +
                 "\n[[dialog]]\nid = \"king\"\ntitle = \"king.title\"\ntext = \"king.text\"\n"},
            {"texts/en.toml", "[gate]\ntitle = \"The gate\"\ntext = \"Halt!\"\nc1 = \"Pass\"\n"},
            {"texts/ru.toml", "[gate]\ntitle = \"Ворота\"\ntext = \"Стой!\"\nc1 = \"Пройти\"\n"}};
}

class StudioDialogsTab : public ::testing::Test {
  protected:
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }

    // Parses the file anew on each call, so a commit gets a draft that includes the commits before
    // it. A missing dialog is recorded as a failure and an empty draft returned, so the test goes
    // on without reading an empty optional.
    story::DialogDraft draft(Folder& f, const std::string& id) {
        const auto d = story::dialog_draft(f.text("dialogs/north.toml"), id);
        EXPECT_TRUE(d) << id;
        return d ? *d : story::DialogDraft{};
    }
};

TEST_F(StudioDialogsTab, TextsGoToTheInterfaceLanguagesFileOnly) {
    Folder f(files(1));
    const std::optional<std::string> map = "north";
    std::optional<std::string> chosen;
    std::vector<std::string> output;
    const auto p = f.package();
    // Borrowed refers to the locals above, so they have to outlive it; messages from every commit
    // through it gather in the same output.
    const story_dialogs::Borrowed b{f.ws, &p, map, chosen, output};
    const std::string en = f.text("texts/en.toml");
    struct Case {
        story_dialogs::Commit commit;
        const char* written;
    };
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    for (const Case& c :
         {Case{{story_dialogs::Commit::Cell::Title, {}, "Северные ворота"},
               "title = \"Северные ворота\""},
          Case{{story_dialogs::Commit::Cell::Text, {}, "Кто идёт?"}, "text = \"Кто идёт?\""},
          Case{{story_dialogs::Commit::Cell::Choice, "c1", "Уйти"}, "c1 = \"Уйти\""}}) {
        // Counted again for each case, since every commit must add exactly one undo step to those
        // already there.
        const std::size_t steps = f.ws.history.undo.size();
        story_dialogs::commit(b, "dialogs/north.toml", draft(f, "gate"), c.commit);
        ASSERT_TRUE(output.empty()) << output.front();
        EXPECT_EQ(f.ws.history.undo.size(), steps + 1) << c.written;
        EXPECT_NE(f.text("texts/ru.toml").find(c.written), std::string::npos)
            << f.text("texts/ru.toml");
        EXPECT_EQ(f.text("texts/en.toml"), en) << "the other language is untouched";
    }
    // The last case was a Choice cell, and its undo label is in the interface language, as the
    // text is.
    EXPECT_EQ(f.ws.history.undo.back().label, "Выбор");
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    story_dialogs::commit(b, "dialogs/north.toml", draft(f, "gate"),
                          {story_dialogs::Commit::Cell::Title, {}, "North gate"});
    EXPECT_NE(f.text("texts/en.toml").find("title = \"North gate\""), std::string::npos);
    EXPECT_EQ(f.ws.history.undo.back().label, "Title");
}

TEST_F(StudioDialogsTab, TheSpeakerIsWrittenAndAnEmptyOneRemoved) {
    Folder f(files(1));
    const std::optional<std::string> map = "north";
    std::optional<std::string> chosen;
    std::vector<std::string> output;
    const auto p = f.package();
    const story_dialogs::Borrowed b{f.ws, &p, map, chosen, output};
    story_dialogs::commit(b, "dialogs/north.toml", draft(f, "gate"),
                          {story_dialogs::Commit::Cell::Speaker, {}, "captain"});
    EXPECT_EQ(draft(f, "gate").speaker, "captain");
    story_dialogs::commit(b, "dialogs/north.toml", draft(f, "gate"),
                          {story_dialogs::Commit::Cell::Speaker, {}, ""});
    EXPECT_EQ(draft(f, "gate").speaker, std::nullopt);
    // Searching the whole file is enough because gate is the one dialog here with a speaker: the
    // key itself must be gone, not left with an empty value.
    EXPECT_EQ(f.text("dialogs/north.toml").find("speaker"), std::string::npos);
    EXPECT_TRUE(output.empty()) << output.front();
    EXPECT_EQ(f.ws.history.undo.back().label, "Speaker");

    // Only a unit reference is written; anything else comes back refused
    // with the reference reader's words, and the file stays as it was.
    struct Case {
        const char* text;
        const char* refusal;  // null: written
    };
    for (const Case& c :
         {Case{"ka:bandit", nullptr}, Case{"elves:elder", nullptr},
          Case{"Elder", "`Elder` is not an id: use lowercase letters, digits and _ only"},
          Case{"ka:item/ruby", "`ka:item/ruby` is not a unit"},
          Case{"ka:Bandit", "`ka:Bandit`: the alias must be lowercase letters, digits and _"}}) {
        // Taken per case, because the accepted references change the file: by the first refused
        // one the speaker is already elves:elder.
        const std::string before = f.text("dialogs/north.toml");
        const auto refused =
            story_dialogs::commit(b, "dialogs/north.toml", draft(f, "gate"),
                                  {story_dialogs::Commit::Cell::Speaker, {}, c.text});
        if (c.refusal) {
            EXPECT_EQ(refused, c.refusal) << c.text;
            EXPECT_EQ(f.text("dialogs/north.toml"), before) << c.text;
        } else {
            EXPECT_EQ(refused, std::nullopt) << c.text;
            EXPECT_EQ(draft(f, "gate").speaker, c.text);
        }
    }
}

TEST_F(StudioDialogsTab, NewChoiceIsOneChangeAndRefusedAtFive) {
    {
        // Four choices leave room for exactly one more, so this is the last addition that is
        // accepted.
        Folder f(files(4));
        const std::optional<std::string> map = "north";
        std::optional<std::string> chosen;
        std::vector<std::string> output;
        const auto p = f.package();
        const std::size_t steps = f.ws.history.undo.size();
        story_dialogs::new_choice({f.ws, &p, map, chosen, output}, "gate");
        ASSERT_TRUE(output.empty()) << output.front();
        // The dialog file and both language files change, unlike a text commit, which writes to
        // one language.
        ASSERT_EQ(f.ws.history.undo.size(), steps + 1) << "three files, one change";
        EXPECT_EQ(f.ws.history.undo.back().label, "New choice");
        EXPECT_EQ(draft(f, "gate").choices.size(), 5u);
        // Neither language file had the word choice before, so finding it shows that the new
        // choice's text went in; its absence after the undo shows that it came out again.
        for (const char* lang : {"texts/en.toml", "texts/ru.toml"})
            EXPECT_NE(f.text(lang).find("choice"), std::string::npos) << lang << f.text(lang);
        // Undo takes back every file at once.
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(draft(f, "gate").choices.size(), 4u);
        EXPECT_EQ(f.text("texts/en.toml").find("choice"), std::string::npos);
    }
    Folder f(files(5));
    const std::optional<std::string> map = "north";
    std::optional<std::string> chosen;
    std::vector<std::string> output;
    const auto p = f.package();
    const std::string before = f.text("dialogs/north.toml");
    const std::size_t steps = f.ws.history.undo.size();
    // The refusal is both returned and put in the output list, and neither the history nor the
    // file moves.
    EXPECT_EQ(story_dialogs::new_choice({f.ws, &p, map, chosen, output}, "gate"),
              "The choice was not added: a window shows at most 5 choices");
    EXPECT_EQ(output.size(), 1u);
    EXPECT_EQ(f.ws.history.undo.size(), steps);
    EXPECT_EQ(f.text("dialogs/north.toml"), before);

    // The reader refused the dialog: nothing to add a choice to yet.
    story_test::Files refused = files(1);
    // The 7 characters are the word guard with its two quotes. The capital letter makes the
    // speaker an invalid id, so the reader refuses gate while king still loads.
    refused[1].second.replace(refused[1].second.find("\"guard\""), 7, "\"Guard\"");
    Folder g(refused);
    const auto q = g.package();
    ASSERT_EQ(q.refused_dialogs.size(), 1u);
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    // Here the returned words alone are compared, since output still holds the refusal from the
    // folder before.
    EXPECT_EQ(story_dialogs::new_choice({g.ws, &q, map, chosen, output}, "gate"),
              "Игра пока не загружает этот диалог: сначала исправьте его ошибку.");
}

TEST_F(StudioDialogsTab, StepsAreGatheredByFileInPathOrder) {
    using Step = story::Step;
    // The keys a, b and c are mere marks that let the checks below follow each step into its
    // group.
    const auto remove = [](const char* key) { return ::studio::doc::Remove{{}, key}; };
    std::vector<std::string> output;
    const auto files =
        story_dialogs::gathered({Step{Step::EditFile{"texts/ru.toml", {remove("a")}}},
                                 Step{Step::EditFile{"dialogs/north.toml", {remove("b")}}},
                                 Step{Step::NewFile{"texts/de.toml", ""}},
                                 Step{Step::EditFile{"texts/ru.toml", {remove("c")}}}},
                                output);
    // Four steps give two files: a and c join under texts/ru.toml although b stood between them,
    // and dialogs sorts before texts. The NewFile step gets no group and is reported in the output
    // instead.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "dialogs/north.toml");
    EXPECT_EQ(files[1].first, "texts/ru.toml");
    ASSERT_EQ(files[1].second.size(), 2u);
    EXPECT_EQ(std::get<::studio::doc::Remove>(files[1].second[0]).key, "a") << "in step order";
    EXPECT_EQ(std::get<::studio::doc::Remove>(files[1].second[1]).key, "c");
    EXPECT_EQ(output, std::vector<std::string>{"texts/de.toml: the file is missing"});
}

TEST_F(StudioDialogsTab, ARemovedChoiceKeepsItsText) {
    Folder f(files(2));
    std::vector<std::string> output;
    // drop_choice yields the edit for the dialog file alone, so the text in the language file is
    // left as an entry that no choice uses.
    story_dialogs::apply_one(f.ws, output, "dialogs/north.toml", "Remove",
                             story::drop_choice("gate", "c1"));
    ASSERT_TRUE(output.empty()) << output.front();
    ASSERT_EQ(draft(f, "gate").choices.size(), 1u);
    // The remaining choice keeps its id and is not renumbered to c1, so its text key still fits.
    EXPECT_EQ(draft(f, "gate").choices[0].id, "c2");
    EXPECT_NE(f.text("texts/en.toml").find("c1 = \"Pass\""), std::string::npos);
}

// Headless frames of one window; each frame's input is set before it
// starts.
class StudioDialogsFrames : public StudioDialogsTab {
  protected:
    void SetUp() override { gfx::gui::set_headless_size({640, 480}); }

    // Runs body inside one window for one frame. The input is reset first and then changed by the
    // callback, all before begin(), so a key or typed text lasts for a single frame unless the
    // next call sets it again.
    void frame(const std::function<void()>& body,
               const std::function<void(gfx::Input&)>& input = {}) {
        gfx::Input& in = gfx::input_mut();
        in = gfx::Input{};
        // Near the bottom right corner of the 640 by 480 window, away from the cell at its top, so
        // the mouse does not hover over what is tested.
        in.mouse = {600, 460};
        if (input) input(in);
        (void)gui_frame::begin(keys, 100, true);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 480));
        ImGui::Begin("##dialogs", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        body();
        ImGui::End();
        gui_frame::end();
    }
    // Presses the key for this frame only; the reset in the next call of frame() releases it.
    void key(gfx::Key k, const std::function<void()>& body) {
        frame(body, [&](gfx::Input& in) {
            in.pressed = {k};
            in.held = {k};
        });
    }

    commands::Keys keys;
};

TEST_F(StudioDialogsFrames, ASelectionNoLongerReachedFallsBackToTheFirstDialog) {
    Folder f(files(1));
    const std::optional<std::string> map = "north";
    std::vector<std::string> output;
    const auto p = f.package();
    // Two starting points must end alike: an id that no dialog has, and no selection at all. Both
    // become gate, the first dialog in the file.
    for (const std::optional<std::string>& start :
         {std::optional<std::string>("gone"), std::optional<std::string>()}) {
        std::optional<std::string> chosen = start;
        frame([&] { story_dialogs::dialogs_tab({f.ws, &p, map, chosen, output}); });
        EXPECT_EQ(chosen, "gate");
    }
    // king comes second, so a fallback applied without looking at the selection would turn it into
    // gate and fail here.
    std::optional<std::string> chosen = "king";
    frame([&] { story_dialogs::dialogs_tab({f.ws, &p, map, chosen, output}); });
    EXPECT_EQ(chosen, "king") << "a listed dialog stays chosen";
    EXPECT_TRUE(output.empty());
}

TEST_F(StudioDialogsFrames, ACellStartsAgainWhenItsTextChangesUnderneath) {
    std::string current = "The gate";
    std::vector<std::string> seen;
    // body captures current by reference, so assigning to it between frames changes the text under
    // the cell, as an undo would. A value is added to seen just when the cell commits.
    const auto body = [&] {
        if (auto t = story_dialogs::inline_cell("title", "gate", current)) seen.push_back(*t);
    };
    frame(body);
    frame([&] {
        // The request applies to the item drawn next, so it must come right before body(); ImGui
        // hands over the focus by the following frame, which is why a plain frame comes after this
        // one.
        ImGui::SetKeyboardFocusHere();
        body();
    });
    frame(body);
    // Moves the caret behind the text, so the typed characters are appended and do not replace a
    // selection: the cell then holds The gate north.
    key(gfx::Key::End, body);
    frame(body, [](gfx::Input& in) { in.chars = U" north"; });
    // An undo elsewhere changes the text: the typed text is dropped.
    current = "Gate";
    // The cell needs a frame to see the new text before Enter arrives; with both in one frame the
    // test would cover a different order.
    frame(body);
    // Enter would commit The gate north if the typed text had survived. The frame after it gives a
    // late commit the chance to show up in seen.
    key(gfx::Key::Enter, body);
    frame(body);
    EXPECT_TRUE(seen.empty());
    // The cell now edits the new text.
    frame([&] {
        ImGui::SetKeyboardFocusHere();
        body();
    });
    frame(body);
    // As before, the caret goes to the end first, so way is added to Gate.
    key(gfx::Key::End, body);
    frame(body, [](gfx::Input& in) { in.chars = U"way"; });
    EXPECT_TRUE(seen.empty()) << "nothing commits while the cell has the focus";
    key(gfx::Key::Enter, body);
    frame(body);
    // Exactly one entry: Gate + way, with nothing left of the dropped text and no second commit
    // from the frame after Enter.
    EXPECT_EQ(seen, std::vector<std::string>{"Gateway"});
}

}  // namespace studio_story_dialogs_tab_test
}  // namespace
