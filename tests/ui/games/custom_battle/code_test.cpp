// The battle code row over the system clipboard: copy, paste and its
// outcomes, the shortcuts beside a focused field, and the message's time.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "custom_battle_fixture.h"
#include "gfx/window.h"
#include "rules/battle/custom_code.h"

namespace {
namespace custom_code_tests {

namespace code = rules::custom_code;
using custom_battle_test::In;
using custom_battle_test::SetupScreen;
using Key = gfx::Key;

// Drives copy and paste through the buttons and the shortcuts, and checks the clipboard, the
// set-up, the AI settings and the message together. The clipboard belongs to the system and not to
// the fixture, so each paste first puts its own text there.
class BattleCodeRow : public SetupScreen {
  protected:
    // The letter is newly pressed while Control is held, all in one frame.
    void shortcut(char c) { key(gfx::char_key(c), {Key::LeftControl}); }
    // The lines drawn this frame that are pieces of the message (a shadowed
    // text is recorded once for its shadow too).
    std::size_t message_lines() const {
        // A set, so a shadow and its text count once. Texts of five bytes or fewer are passed
        // over, since a short label or number could be part of the message by chance.
        std::set<std::string> lines;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (view.message && d.text.size() > 5 &&
                view.message->find(d.text) != std::string::npos)
                lines.insert(d.text);
        return lines.size();
    }
    // Takes units from your army, so it needs at least three picks there when called. Turning
    // `wide` round makes the result differ from the current set-up whatever else is in it, so a
    // paste that did nothing can't pass.
    std::string other_code(std::uint8_t ai) const {
        rules::custom::Setup s;
        s.sides[0].push_back({army(0)[2].unit, 7, {}});
        s.sides[1].push_back({army(0)[1].unit, 3, {}});
        s.sides[1].push_back({army(0)[0].unit, 30, {}});
        s.by_ai = {true, false};
        s.wide = !session.setup.wide;
        return code::encode(s, content, ai);
    }
};

TEST_F(BattleCodeRow, CopyPutsTheCodeOnTheClipboard) {
    // Changes the set-up first, so the decoded code must match the edited armies.
    session.setup.remove(1, 0);
    run();
    click(middle(i18n::tr("Copy the battle code")));
    const std::string clip = gfx::clipboard_text().value_or("");
    EXPECT_TRUE(clip.starts_with("MVB1:")) << clip;
    EXPECT_EQ(view.message, std::optional<std::string>(code::copied_message(clip.size())));
    EXPECT_FALSE(view.message_is_error);
    const auto back = code::decode(clip, content);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->setup, session.setup);

    // Emptied so that the shortcut has to write the code itself; the button's copy would otherwise
    // still be there to match.
    gfx::set_clipboard_text("");
    shortcut('c');
    EXPECT_EQ(gfx::clipboard_text().value_or(""), clip);
}

TEST_F(BattleCodeRow, PasteLoadsACodeFromAChatLine) {
    const std::string text = other_code(1);
    // The code is found amid other text, and the result must equal decoding the code alone.
    gfx::set_clipboard_text("gg, try this one: " + text + " (my best)");
    // A side and a pick are chosen beforehand to show that loading goes back to side 0 with
    // nothing selected.
    view.side = 1;
    view.selected = 0;
    // Cues from earlier frames are dropped, so a cue found below comes from the paste.
    ui::audio::CUES.slot().clear();
    shortcut('v');
    const auto decoded = code::decode(text, content);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(session.setup, decoded->setup);
    EXPECT_EQ(view.side, 0);
    EXPECT_EQ(view.selected, std::nullopt);
    EXPECT_EQ(settings.expert_ai, std::optional<bool>(true));
    EXPECT_FALSE(settings.max_ai);
    EXPECT_EQ(view.message, std::optional<std::string>(code::load_message(decoded)));
    EXPECT_FALSE(view.message_is_error);
    EXPECT_FALSE(ui::audio::CUES.slot().empty());

    // The AI number sets two switches: 1 gives expert only, 2 gives expert and maximum, 0 gives
    // neither. Going from 2 to 0 shows that both are cleared.
    gfx::set_clipboard_text(other_code(2));
    shortcut('v');
    EXPECT_EQ(settings.expert_ai, std::optional<bool>(true));
    EXPECT_TRUE(settings.max_ai);
    // The label is looked for in a new frame, drawn after the paste has changed the settings.
    run();
    EXPECT_TRUE(shown(i18n::tr("Battle AI: maximum")));
    gfx::set_clipboard_text(other_code(0));
    shortcut('v');
    EXPECT_EQ(settings.expert_ai, std::optional<bool>(false));
    EXPECT_FALSE(settings.max_ai);
}

TEST_F(BattleCodeRow, AFailedPasteKeepsTheSetUp) {
    std::string damaged = other_code(0);
    // Puts in x, or y where an x already stood, so the character differs whatever the code was.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'x' ? 'y' : 'x';
    const std::string texts[] = {"  \n\t ", "just some chat", "MVB2:abc", damaged};
    // The damaged code carries AI 0, so if its settings were applied this switch would go off.
    settings.max_ai = true;
    const auto before = session.setup;
    for (const std::string& text : texts) {
        gfx::set_clipboard_text(text);
        // Without the reset, the message of the previous text could satisfy this round.
        view.message.reset();
        run();
        click(middle(i18n::tr("Paste the battle code")));
        // Blank text has a message of its own; the other three get the one for their decoding
        // error.
        const std::string want = base::unicode::trim(text).empty()
                                     ? code::empty_clipboard_message()
                                     : code::load_message(code::decode(text, content));
        EXPECT_EQ(view.message, std::optional<std::string>(want)) << text;
        EXPECT_TRUE(view.message_is_error) << text;
        EXPECT_EQ(session.setup, before) << text;
        EXPECT_TRUE(settings.max_ai);
    }
    EXPECT_EQ(code::load_message(code::decode("just some chat", content)),
              i18n::tr("The clipboard holds no battle code (it starts with MVB1:)."));
}

TEST_F(BattleCodeRow, ACodeWithUnitsThisContentLacksLoadsTheRest) {
    auto units = content.units();
    ka::data::UnitDef extra = units.front();
    extra.global_index = 900;
    extra.name = "Stranger";
    // The code is written with content that has unit 900 and read with content that lacks it. Only
    // that pick drops out: your army keeps one unit at level 4 and the other side is whole.
    const rules::content::Content other = content.with_package({extra}, {});
    rules::custom::Setup s;
    s.sides[0] = {{900, 1, {}}, {army(0)[0].unit, 4, {}}};
    s.sides[1] = {{army(0)[1].unit, 2, {}}};
    gfx::set_clipboard_text(code::encode(s, other, 0));
    ui::audio::CUES.slot().clear();
    shortcut('v');
    ASSERT_EQ(army(0).size(), 1u);
    EXPECT_EQ(army(0)[0].level, 4);
    EXPECT_EQ(army(1).size(), 1u);
    // The rest is loaded, yet the outcome counts as an error: no cue sounds, and the message gives
    // the number of units left out.
    EXPECT_TRUE(view.message_is_error);
    EXPECT_TRUE(ui::audio::CUES.slot().empty());
    EXPECT_NE(view.message->find("1"), std::string::npos);
}

TEST_F(BattleCodeRow, AFocusedFieldKeepsTheShortcutsButNotTheButtons) {
    const auto c = corner();
    // Clicks into a field of the list; the assertion makes sure that it took the focus, since the
    // rest of the test depends on it.
    click(c.list(145, 11));
    ASSERT_TRUE(ui::widgets::FOCUS.slot());
    const std::string text = other_code(0);
    gfx::set_clipboard_text(text);
    const auto before = session.setup;
    shortcut('v');
    shortcut('c');
    EXPECT_EQ(session.setup, before);
    EXPECT_EQ(view.message, std::nullopt);
    // A copy would have replaced this text with the current set-up's code, so finding it unchanged
    // shows that Control+C was left to the field.
    EXPECT_EQ(gfx::clipboard_text().value_or(""), text);
    click(middle(i18n::tr("Paste the battle code")));
    EXPECT_NE(session.setup, before);
}

TEST_F(BattleCodeRow, TheMessageShowsTenSecondsAndItsSecondLineWithBothArmies) {
    run();
    click(middle(i18n::tr("Copy the battle code")));
    run();
    EXPECT_EQ(message_lines(), 1u) << *view.message;
    // The longest outcome takes two lines.
    code::Decoded lacking;
    lacking.missing_units = 2;
    lacking.missing_items = 3;
    view.message = code::load_message(base::Result<code::Decoded, code::CodeError>(lacking));
    run();
    ASSERT_EQ(message_lines(), 2u) << *view.message;
    while (!army(1).empty()) session.setup.remove(1, 0);
    // With the other army empty the same message is cut to one line; the second is drawn only
    // while both armies have units.
    run();
    EXPECT_EQ(message_lines(), 1u);
    // Ten seconds at 60 frames each, skipped without drawing. The message then stays in the view
    // and is merely no longer drawn.
    ui::clock::FRAMES.fetch_add(10 * 60);
    run();
    EXPECT_EQ(message_lines(), 0u);
    EXPECT_TRUE(view.message);
}

}  // namespace custom_code_tests
}  // namespace
