// The studio's small bodies in headless frames with synthetic input: what
// each draws and how it answers a click, the ids that keep their state, and
// the scroll contents run only for lists that have entries.
#include "ui/studio/bodies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gfx/gui_toolkit.h"
#include "ui/studio/commands.h"
#include "ui/studio/frames.h"
#include "ui/studio/icons.h"
#include "ui/studio/stamp_form.h"

namespace {
namespace studio_bodies_test {

namespace bodies = ui::studio::bodies;

// Adds to the shared frame fixture a way to look up a scroll area by its short name, so that tests
// can check its size, its scroll position and whether it was drawn.
class StudioBodies : public studio_frames::Frames {
  protected:
    // The child window `name` of the test window, as the toolkit names it.
    static ImGuiWindow* child(const char* name) {
        ImGuiWindow* parent = ImGui::FindWindowByName(studio_frames::WINDOW);
        if (!parent) return nullptr;
        // The id is hashed with the parent window's id as seed, as ImGui does for a child opened
        // with no other id pushed. A body that opens its child inside a PushID would not be found
        // by this name.
        const ImGuiID id = ImHashStr(name, 0, parent->ID);
        char full[128];
        ImFormatString(full, sizeof full, "%s/%s_%08X", parent->Name, name, id);
        // ImGui keeps windows after the frame that drew them, so a result that is not null says
        // the child was drawn at some time, not in the last frame. Tests that care also look at
        // Active.
        return ImGui::FindWindowByName(full);
    }
};

TEST_F(StudioBodies, TheScaleDropDownOffersEightValues) {
    std::uint32_t scale = 100;
    const auto body = [&] { bodies::scale_choice(scale); };
    // In the logged text, braces mark a drop-down's current value and square brackets mark a
    // button.
    EXPECT_EQ(texts(body),
              "Interface scale { 100 % }\nThe scale changes the whole studio. No text is drawn "
              "under 12 px.");
    ASSERT_TRUE(click_item("##studio-scale", body)) << "the drop-down keeps its id";
    EXPECT_EQ(texts(body),
              "Interface scale { 100 % }\n80 %\n90 %\n100 %\n110 %\n120 %\n130 %\n140 %\n150 %");
    // An open combo's entries live in a popup window of their own, which ImGui names "##Combo_00"
    // at the outermost level, so the item has to be looked for there and not in the test window.
    ASSERT_TRUE(click_item("130 %", body, "##Combo_00"));
    EXPECT_EQ(scale, 130u);
    EXPECT_TRUE(texts(body).starts_with("Interface scale { 130 % }"));
}

// An override that stores an empty key, such as "check" with "", is still a stored binding and is
// cleared with the rest.
TEST_F(StudioBodies, ResetAllIsEnabledOnlyWhileABindingIsStored) {
    struct Case {
        ui::studio::commands::Keys stored;
        bool clears;
    };
    for (const Case& c : {Case{{}, false}, Case{{{"save", "F8"}}, true},
                          Case{{{"save", "F8"}, {"check", ""}}, true}}) {
        SCOPED_TRACE(c.stored.size());
        ui::studio::commands::Keys stored = c.stored;
        ui::studio::commands::Grid grid;
        // A capture is under way before the click, so its survival tells whether the button acted:
        // with nothing stored it stays, otherwise the reset ends it.
        grid.capturing = "undo";
        std::vector<std::string> noted;
        const auto body = [&] {
            bodies::shortcuts_head(stored, grid, [&](const char* id) { noted.push_back(id); });
        };
        ASSERT_TRUE(click_item("Reset all", body));
        EXPECT_TRUE(stored.empty());
        EXPECT_EQ(grid.capturing.has_value(), !c.clears) << "a click ends the capture";
        // The id is noted whether or not the button is enabled, so the case with nothing stored
        // expects it too.
        EXPECT_EQ(noted.back(), "reset-all");
    }
}

// Open means that no answer has been given yet, which is what the question returns in a frame
// without a click on one of its buttons.
TEST_F(StudioBodies, TheLeaveQuestionAnswersItsButton) {
    using enum bodies::Leave;
    struct Case {
        const char* button;
        bodies::Leave answer;
    };
    for (const Case& c : {Case{nullptr, Open}, Case{"Save all", SaveAll}, Case{"Discard", Discard},
                          Case{"Cancel", Cancel}}) {
        SCOPED_TRACE(c.button ? c.button : "no click");
        bodies::Leave answer = Open;
        const auto body = [&] {
            // Frames drawn after the click return Open again, so only a real answer is stored and
            // a later frame cannot wipe it.
            if (const auto a = bodies::leave_question(); a != Open) answer = a;
        };
        if (c.button) {
            ASSERT_TRUE(click_item(c.button, body));
        } else {
            // Without a click the question is drawn once and has to leave the answer at Open.
            frame(body);
        }
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(StudioBodies, TheStoryWorkspacesStatusBarShowsOnlyThePickAndTheSaveState) {
    const std::string saved = ui::studio::icons::text(0xE182) + " Saved";
    const std::pair<std::string, std::optional<std::string>> named{"Raiders", "bandits"};
    using Status = bodies::Status;
    struct Case {
        Status status;
        std::string shown;
    };
    // pick_area has three states: true asks for a drag, false for a single cell, and unset means
    // that no pick is under way. The tool hint needs map_workspace, so the second case drops it
    // while the third shows it beside the pick. Unsaved changes replace the saved mark.
    const std::vector<Case> cases{
        // The pointer's cell, the object and the tool are the map's alone.
        {{.cell = {{12, 40}}, .named = named, .tool_hint = "Click selects"}, saved},
        {{.pick_area = true, .cell = {{12, 40}}, .tool_hint = "Click selects", .unsaved = true},
         "Drag an area on the map · Esc cancels · Unsaved changes"},
        {{.pick_area = false, .map_workspace = true, .tool_hint = "Click selects"},
         "Click a cell on the map · Esc cancels · Click selects " + saved},
        {{.map_workspace = true, .cell = {{12, 40}}, .named = named, .tool_hint = "Click selects"},
         "Cell: 12, 40 · Raiders · bandits · Click selects " + saved},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts([&] { bodies::status_line(c.status); }), c.shown) << c.shown;
}

TEST_F(StudioBodies, TheDrawerHeaderOpensClosesAndSwitchesPages) {
    // The header changes both flags through references. open says whether the drawer is shown, and
    // output picks the Output page over Problems.
    bool open = false, output = false;
    std::size_t problems = 0;
    const auto body = [&] { bodies::drawer_header(open, output, problems); };
    const std::string toggle = "[ " + ui::studio::icons::text(0xE13C) + " ]";
    EXPECT_EQ(texts(body), "Problems Output " + toggle) << "no number without problems";
    problems = 3;
    EXPECT_EQ(texts(body), "Problems 3 Output " + toggle);

    struct Case {
        bool open, output;
        const char* label;
        bool opened, on_output;
    };
    // A click on the tab of the page in view closes the drawer, and a click on the other tab
    // switches the page and leaves it open. A tab clicked while closed opens its page. The toggle
    // flips open and leaves output alone, so a drawer closed on Output opens on Output again.
    for (const Case& c : {
             Case{false, false, "###drawer-problems", true, false},
             Case{true, false, "###drawer-problems", false, false},  // the second click closes
             Case{true, false, "###drawer-output", true, true},      // a switch keeps it open
             Case{true, true, "###drawer-output", false, true},
             Case{true, true, "###drawer-problems", true, false},
             Case{false, true, "##drawer-toggle", true, true},
             Case{true, false, "##drawer-toggle", false, false},
         }) {
        SCOPED_TRACE(std::string(c.label) + (c.open ? " open" : " closed"));
        open = c.open;
        output = c.output;
        // After "###" ImGui hashes the id without the text before it, so the tab labels work
        // whatever count they show. With "##" the visible text is part of the id, so the toggle's
        // label needs the icon that belongs to the current state.
        const std::string label =
            std::string(c.label) == "##drawer-toggle"
                ? ui::studio::icons::text(open ? 0xE136 : 0xE13C) + "##drawer-toggle"
                : c.label;
        const auto at = find(label, body);
        ASSERT_TRUE(at);
        // find is handed the body as well, and the body can change both flags, so the case's
        // starting state is set again before the click.
        open = c.open;
        output = c.output;
        click(*at, body);
        EXPECT_EQ(open, c.opened);
        EXPECT_EQ(output, c.on_output);
    }
    // The toggle's tooltip names the default key, whatever is stored.
    keys = {{"drawer", "F9"}};
    // The last case leaves the drawer closed, so the label is built anew from open and not reused
    // from the loop.
    const auto at = find(ui::studio::icons::text(open ? 0xE136 : 0xE13C) + "##drawer-toggle", body);
    ASSERT_TRUE(at);
    const auto hover = [&](gfx::Input& in) { in.mouse = *at; };
    // The first frame only puts the pointer over the button; the tooltip is read from the frame
    // that follows.
    frame(body, hover);
    EXPECT_TRUE(texts(body, hover).ends_with("Bottom panel · Ctrl+J"));
}

// The caller says whether there are results, and the row callback runs only if so. Without results
// a plain line is drawn in place of the scroll area.
TEST_F(StudioBodies, ThePalettesResultsOrNothingFound) {
    for (const bool any : {false, true}) {
        SCOPED_TRACE(any);
        int rows = 0;
        const auto body = [&] {
            bodies::palette_results(any, [&] {
                ++rows;
                ImGui::TextUnformatted("Save · Ctrl+S");
            });
        };
        EXPECT_EQ(texts(body), any ? "Save · Ctrl+S" : "Nothing found");
        // texts draws the body once, so this counts the callback's runs in a single frame.
        EXPECT_EQ(rows, any ? 1 : 0);
        ImGuiWindow* area = child("##palette-rows");
        // The case without results runs first, when the child may not exist at all, hence the null
        // test before Active is read.
        EXPECT_EQ(area && area->Active, any) << "a scroll area only for rows";
    }
}

TEST_F(StudioBodies, AProblemRowShowsItsHintOnlyWhenItHasOne) {
    struct Case {
        std::optional<std::string> hint;
        std::string shown;
    };
    for (const Case& c : {Case{std::nullopt, "No terrain \"lava\""},
                          Case{"Use one of the package's terrains",
                               "No terrain \"lava\"\nHint: Use one of the package's terrains"}}) {
        pack::diag::Diagnostic problem;
        problem.message = "No terrain \"lava\"";
        // An absent hint leaves out the whole second line, its "Hint: " prefix included.
        problem.hint = c.hint;
        EXPECT_EQ(texts([&] { bodies::problem_row(problem); }), c.shown);
    }
}

TEST_F(StudioBodies, TheBurnQuestionStaysOpenUntilAnswered) {
    struct Case {
        const char* button;
        std::optional<bool> answer;
    };
    for (const Case& c : {Case{nullptr, std::nullopt}, Case{"Burn", true}, Case{"Cancel", false}}) {
        SCOPED_TRACE(c.button ? c.button : "no click");
        std::optional<bool> answer;
        const auto body = [&] {
            // The test is for an answer being present, not for its value: Cancel answers false,
            // which must still be stored. An empty optional means the question is still open.
            if (auto a = bodies::burn_confirm()) answer = a;
        };
        if (c.button) {
            ASSERT_TRUE(click_item(c.button, body));
        } else {
            // Several frames in a row without input must not produce an answer by themselves.
            for (int i = 0; i < 3; ++i) frame(body);
        }
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(texts([] { (void)bodies::burn_confirm(); }),
              "Forests become dead trees and the ground above water becomes scorched land. One "
              "undo step.\n[ Burn ] [ Cancel ]");
}

// Spaces, underscores and hyphens are accepted, and 40 characters is the longest name allowed, so
// 41 fails. An empty name, one with a slash and ".." are refused.
TEST_F(StudioBodies, StampSaveAnswersOnlyForAnAcceptableName) {
    struct Case {
        std::string name;
        ui::studio::stamp_form::Answer save;
    };
    using enum ui::studio::stamp_form::Answer;
    for (const Case& c :
         {Case{"Forest edge_2-b", Save}, Case{std::string(40, 'a'), Save},
          Case{std::string(41, 'a'), None}, Case{"", None}, Case{"a/b", None}, Case{"..", None}}) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        auto answer = None;
        const auto body = [&] {
            if (auto a = ui::studio::stamp_form::naming_body(name); a != None) answer = a;
        };
        // The click lands on the button even when the name is refused, so it is the answer, still
        // None, that shows the refusal.
        ASSERT_TRUE(click_item("Save", body));
        EXPECT_EQ(answer, c.save);
        // Save's answer is cleared first, or a Cancel that did nothing would leave it standing.
        answer = None;
        ASSERT_TRUE(click_item("Cancel", body));
        EXPECT_EQ(answer, Cancel) << "Cancel answers whatever the name";
    }
}

TEST_F(StudioBodies, TheDialogChooserAnswersTheDialogChosen) {
    const std::vector<std::string> names{"Greeting", "Warning", "Farewell"};
    std::optional<std::size_t> chosen;
    std::size_t current = 0;
    const auto body = [&] {
        // The optional is tested and not the index, so choosing the first dialog, index 0, counts
        // as an answer too.
        if (auto c = bodies::dialog_chooser(names, current)) chosen = c;
    };
    EXPECT_EQ(texts(body), "Dialog\n{ Greeting }");
    // The drop-down keeps its id; its list is the dialogs, the current one
    // selected; choosing one answers its index once.
    ASSERT_TRUE(click_item("##studio-story-dialog", body));
    EXPECT_EQ(chosen, std::nullopt) << "opening the list chooses nothing";
    EXPECT_EQ(texts(body), "Dialog\n{ Greeting }\nGreeting\nWarning\nFarewell");
    // The last argument is the entry's index, which tells the entries apart; "Farewell" is the
    // third, so 2.
    ASSERT_TRUE(click_item("Farewell", body, "##Combo_00", 2));
    EXPECT_EQ(chosen, 2u);
    // The chooser reports the choice and the caller stores it. Until current is changed the box
    // goes on showing the old dialog.
    current = 2;
    chosen.reset();
    frame(body);
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(texts(body), "Dialog\n{ Farewell }");
    // A current dialog the list no longer has shows nothing chosen.
    current = 7;
    // Index 7 is past the three names, so the chooser has to check the range before it reads a
    // name for the box.
    EXPECT_EQ(texts(body), "Dialog");
}

TEST_F(StudioBodies, TheFindFieldsClearButtonAndItsFocusMark) {
    const std::string clear = ui::studio::icons::text(0xE4F6) + "##find-clear";
    // With an empty search the button is disabled, yet it must still be found and still show its
    // tooltip, and a click on it changes nothing.
    for (const std::string start : {"", "gate"}) {
        SCOPED_TRACE(start);
        std::string search = start;
        const auto body = [&] { bodies::find_field(search, "Find a field"); };
        const auto at = find(clear, body);
        ASSERT_TRUE(at);
        EXPECT_NE(texts(body, [&](gfx::Input& in) { in.mouse = *at; }).find("Clear the search"),
                  std::string::npos)
            << "the tooltip shows, the button disabled or not";
        click(*at, body);
        EXPECT_EQ(search, "");
    }
    // Marked for focus, the field takes the keyboard in its next frame, and
    // only once.
    std::string search;
    const auto body = [&] { bodies::find_field(search, "Find a field"); };
    const std::string field = "##studio-inspector-find";
    // A frame without the mark comes first, to show that the field does not take the focus by
    // itself.
    frame(body);
    EXPECT_FALSE(active(field));
    frame([&] {
        // The mark is set before the field is drawn in the same frame. The focus arrives a frame
        // later, which is why another frame is drawn before the field is checked.
        bodies::focus_find_field();
        body();
    });
    frame(body);
    EXPECT_TRUE(active(field));
    type(U"fort", body);
    frame(body);
    EXPECT_EQ(search, "fort");
    // The click on an empty spot takes the focus away. The frames after it give a mark that was
    // still standing the chance to bring the focus back.
    click({600, 400}, body);
    frame(body);
    frame(body);
    EXPECT_FALSE(active(field)) << "the mark was taken";
}

// A read-only value and its note stay within the value's area: the note
// beside the value when both fit, else on the line under it, the value then
// as wide as the area.
TEST_F(StudioBodies, AReadOnlyValueAndItsNoteStayWithinTheArea) {
    struct Case {
        const char* value;
        float width;
        bool beside;
    };
    // The same short value is tried with room to spare and without, so the width alone decides
    // where its note goes. The last value is too long for its area and must not push the note
    // outside it.
    const Case cases[] = {
        {"castle", 400.0f, true},
        {"castle", 100.0f, false},
        {"[{ unit = \"ka:militiaman\", level = 1, count = 3 }]", 200.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ImVec2 at{}, note_min{}, note_max{};
        float line = 0.0f;
        const auto body = [&] {
            at = ImGui::GetCursorScreenPos();
            line = ImGui::GetFrameHeight();
            ui::studio::bodies::read_only_value(c.value, c.width);
            // The note is drawn last, so the last item's rectangle is the note's and not the
            // value's.
            note_min = ImGui::GetItemRectMin();
            note_max = ImGui::GetItemRectMax();
        };
        frame(body);
        // Each frame overwrites the measurements, so the checks see the second frame, after the
        // first has created the child window.
        frame(body);
        EXPECT_LE(note_max.x, at.x + c.width + 0.5f);
        // The note counts as beside the value when its top lies in the upper half of the first
        // line. A note on the line below starts at least a full line height further down.
        EXPECT_EQ(note_min.y < at.y + line * 0.5f, c.beside);
        const ImGuiWindow* cell = child("##read-only");
        ASSERT_NE(cell, nullptr);
        if (c.beside) {
            // Beside its note, the value's box must be at least as wide as its text, so that the
            // value is not cut short.
            EXPECT_GE(cell->Size.x, ImGui::CalcTextSize(c.value).x);
        } else {
            EXPECT_NEAR(cell->Size.x, c.width, 0.5f);
        }
    }
}

TEST_F(StudioBodies, TheInspectorsSmallTexts) {
    struct Case {
        std::function<void()> body;
        std::optional<gfx::Vec2> pointer;
        std::string shown;
    };
    // An empty value is drawn as a dash, so the row does not look blank. key_tooltip belongs to
    // the item drawn just before it, so the same body is run with the pointer over "Gold" and
    // without a pointer.
    const Case cases[] = {
        {[] { bodies::read_only_value("", 120); }, {}, "—\nEdit in the Script tab"},
        {[] { bodies::read_only_value("castle", 120); }, {}, "castle\nEdit in the Script tab"},
        {[] {
             ImGui::TextUnformatted("Gold");
             bodies::key_tooltip("Gold", "gold_max");
         },
         gfx::Vec2{12, 12}, "Gold\nGold: key in the file\ngold_max"},
        {[] {
             ImGui::TextUnformatted("Gold");
             bodies::key_tooltip("Gold", "gold_max");
         },
         {},
         "Gold"},
        {[] { bodies::vars_header(3); }, {}, "Variables 3"},
    };
    for (const Case& c : cases) {
        // A tooltip shows in the frame after the one that hovered.
        const auto input = [&](gfx::Input& in) {
            if (c.pointer) in.mouse = *c.pointer;
        };
        frame(c.body, input);
        EXPECT_EQ(texts(c.body, input), c.shown);
    }
}

TEST_F(StudioBodies, TheOutputAreaKeepsToItsEndWhileItIsThere) {
    std::vector<std::string> lines;
    const auto body = [&] { bodies::output_area(lines); };
    // Without messages nothing is logged, not even a placeholder text.
    EXPECT_EQ(texts(body), "") << "no list, no labels";
    lines = {"Checked: 2 problems", "first\nsecond", "All files saved."};
    EXPECT_EQ(texts(body), "Checked: 2 problems\nfirst\nsecond\nAll files saved.")
        << "one label a message, oldest first";
    // Sixty more lines make the content taller than the area, since otherwise there would be
    // nothing to scroll.
    for (int i = 0; i < 60; ++i) lines.push_back("line " + std::to_string(i));
    // ImGui works out the scroll range from the content size of the frame before, so new lines
    // need a second frame before ScrollMax counts them.
    frame(body);
    frame(body);
    // The window lives on between frames, so the pointer is fetched once and its scroll fields are
    // read again after later frames.
    ImGuiWindow* area = child("##studio-output");
    ASSERT_TRUE(area);
    // If everything fitted, both scroll values would be 0 and the next check would pass without
    // proving anything.
    ASSERT_GT(area->ScrollMax.y, 0.0f);
    EXPECT_EQ(area->Scroll.y, area->ScrollMax.y);
    lines.push_back("a new line");
    frame(body);
    frame(body);
    EXPECT_EQ(area->Scroll.y, area->ScrollMax.y) << "a new line comes into view";
    // Scrolled up by the wheel, it stays where the user left it.
    frame(body, [](gfx::Input& in) {
        // The wheel goes to the window under the pointer, so the pointer is put over the output
        // area in the same frame.
        in.mouse = {300, 200};
        in.wheel = {0, 5};
    });
    frame(body);
    const float up = area->Scroll.y;
    EXPECT_LT(up, area->ScrollMax.y);
    lines.push_back("one more");
    frame(body);
    frame(body);
    // Scroll is measured from the top, so a line added at the bottom leaves this number unchanged
    // unless the area jumps to its end.
    EXPECT_EQ(area->Scroll.y, up);
}

TEST_F(StudioBodies, StampRowsRunOnePerStampInOrder) {
    for (const std::size_t count : {0u, 3u}) {
        SCOPED_TRACE(count);
        std::vector<std::size_t> drawn;
        std::optional<std::size_t> pasted;
        const auto body = [&] {
            // Cleared in each run of the body, so drawn holds the rows of the last frame alone
            // however many frames were drawn.
            drawn.clear();
            bodies::stamp_rows(count, [&](std::size_t i) {
                drawn.push_back(i);
                ImGui::TextUnformatted(("Stamp " + std::to_string(i)).c_str());
                ImGui::SameLine();
                if (ImGui::Button("Paste")) pasted = i;
            });
        };
        frame(body);
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < count; ++i) order.push_back(i);
        EXPECT_EQ(drawn, order);
        // With no stamps there is no Paste button to click, and the empty order has been checked
        // already.
        if (count == 0) continue;
        // Each row has its own ids: the second row's Paste answers its stamp.
        ASSERT_TRUE(click_item("Paste", body, nullptr, 1));
        EXPECT_EQ(pasted, 1u);
    }
}

TEST_F(StudioBodies, TheVariablesGridIsOneStripedGridOfThreeColumns) {
    std::vector<ImGuiID> grids;
    const auto body = [&] {
        bodies::vars_area([&] {
            const ImGuiTable* table = ImGui::GetCurrentTable();
            // A failed assertion leaves only this inner lambda, not the test. No id is stored
            // then, and the check on the number of grids below stops the test.
            ASSERT_TRUE(table);
            EXPECT_EQ(table->ColumnsCount, 3);
            EXPECT_TRUE(table->Flags & ImGuiTableFlags_RowBg);
            grids.push_back(table->ID);
            // A table that scrolls by itself gets an inner window from ImGui, so this also shows
            // that the scrolling is left to the area around it.
            EXPECT_EQ(ImGui::GetCurrentWindow(), child("story_vars_scroll"))
                << "inside the tab's scroll area";
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted("Name");
        });
    };
    frame(body);
    frame(body);
    ASSERT_EQ(grids.size(), 2u) << "the rows run once a frame";
    // ImGui keeps a table's state, such as its column widths, under its id, so an id that changed
    // from frame to frame would lose that state.
    EXPECT_EQ(grids[0], grids[1]) << "the grid keeps its id";
}

// The keyboard shortcuts' rows, all in view.
class StudioShortcutRows : public studio_frames::Frames {
  protected:
    // The height leaves room for all the rows without scrolling, and it is set in the constructor
    // so that it holds before a test draws its first frame.
    StudioShortcutRows() { size = {900, 2000}; }
};

TEST_F(StudioShortcutRows, TheNameColumnHoldsTheLabelAndTheNoteUnderIt) {
    ui::studio::commands::Grid grid;
    ui::studio::commands::Keys stored;
    float name_width = 0;
    const auto body = [&] {
        (void)grid.show(stored);
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // The id is hashed from the current window's id, as ImGui does for a table begun with no
        // other id pushed. If the table is not found, name_width stays 0 and the width check at
        // the end fails.
        if (ImGuiTable* table = ImGui::TableFindByID(ImHashStr("##bindings", 0, window->ID)))
            name_width = table->Columns[0].WidthGiven;
    };
    const std::string shown = texts(body);
    // The log writes a row as "| name | key | Reset |".
    EXPECT_NE(shown.find("| Point | [ P ] |"), std::string::npos) << shown;
    // The line break comes before the column bar, which shows that the note shares the label's
    // cell and does not get a row of its own.
    EXPECT_NE(shown.find("| Trigger zone\nnot in the package format yet | [ R ] |"),
              std::string::npos)
        << shown;
    EXPECT_GE(name_width, 230.0f);
}

}  // namespace studio_bodies_test
}  // namespace
