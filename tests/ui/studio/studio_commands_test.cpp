// The studio's command table, the binding text form, matching presses to
// commands, capturing a key and rebinding with the clash rule.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "base/panic.h"
#include "runtime/i18n.h"
#include "ui/studio/commands.h"
#include "ui/studio/icons.h"

namespace {

namespace commands = ui::studio::commands;
using commands::Binding;
using commands::Keys;
using commands::Press;

// Builds a press from the same text form the bindings use, so the tests read like the key table.
// The order of the members is ctrl, shift, alt, key name, key code; the 1 is a filler code, as
// matching goes by name. A text that does not parse is reported and gives an empty press, which
// starts nothing.
Press press(std::string_view text) {
    const auto b = Binding::parse(text);
    EXPECT_TRUE(b) << text;
    return b ? Press{b->ctrl, b->shift, b->alt, b->key, 1} : Press{};
}

// Keeps only the started ids of a match. The defaults stand for no stored keys, the Map workspace
// and no text field in focus.
std::vector<std::string_view> run(std::vector<Press> presses, const Keys& keys = {},
                                  bool story = false, bool field = false) {
    return commands::pressed(presses, keys, story, field).ids;
}

TEST(StudioCommands, TheTableIsWhole) {
    std::size_t fixed = 0;
    for (const commands::Command& c : commands::TABLE) {
        // Addresses are compared, not ids. If two rows shared an id, find could return only one of
        // them and the check would fail for the other.
        EXPECT_EQ(commands::find(c.id), &c);
        EXPECT_NE(ui::studio::icons::glyph(c.icon), 0) << c.id << " has no glyph";
        // A bool adds as 0 or 1, so this counts the commands whose keys cannot be rebound.
        fixed += c.fixed;
        if (c.key) {
            // A default key must survive being written and parsed again, because stored keys go
            // through that same text form.
            EXPECT_EQ(Binding::parse(c.key->text()), c.key) << c.id;
        }
    }
    EXPECT_EQ(fixed, 4u);
    EXPECT_EQ(commands::find("nothing"), nullptr);
    EXPECT_EQ(commands::find("tool-trigger")->note, "not in the package format yet");
}

TEST(StudioCommands, BindingTextForm) {
    // Modifiers are read in any order and written as Ctrl, Alt, Shift, so "Shift+Alt+Ctrl+F12"
    // comes back as "Ctrl+Alt+Shift+F12". The refused rows cover a wrong case, a missing key, an
    // unknown or repeated modifier, a stray space, and names outside the list such as F13.
    const struct {
        const char* text;
        const char* written;  // nullptr: refused
    } cases[] = {
        {"Ctrl+Alt+S", "Ctrl+Alt+S"},
        {"Alt+Ctrl+S", "Ctrl+Alt+S"},
        {"Shift+[", "Shift+["},
        {"Shift+Alt+Ctrl+F12", "Ctrl+Alt+Shift+F12"},
        {"Ctrl+-", "Ctrl+-"},
        {"Ctrl+=", "Ctrl+="},
        {"\\", "\\"},
        {"`", "`"},
        {"PageDown", "PageDown"},
        {"Ctrl+,", "Ctrl+,"},
        {"ctrl+s", nullptr},
        {"Ctrl+", nullptr},
        {"Meta+S", nullptr},
        {"", nullptr},
        {"Ctrl+Ctrl+S", nullptr},
        {"s", nullptr},
        {"Ctrl+S ", nullptr},
        {"F13", nullptr},
        {"Ctrl+Shift", nullptr},
        {"?", nullptr},
    };
    for (const auto& c : cases) {
        const auto b = Binding::parse(c.text);
        if (c.written) {
            // This must stop the test on failure, because the next step reads through the
            // optional.
            ASSERT_TRUE(b) << c.text;
            EXPECT_EQ(b->text(), c.written);
        } else {
            EXPECT_FALSE(b) << c.text;
        }
    }
    // The members run ctrl, shift, alt, which is not the written order of Ctrl, Alt, Shift. Keep
    // this in mind when filling a Binding by position.
    EXPECT_EQ(Binding::parse("Shift+["), (Binding{false, true, false, "["}));
    // Adding or removing a key name means changing this count too.
    EXPECT_EQ(commands::KEY_NAMES.size(), 72u);
}

// A stored entry wins over the default, even when it gives no key. Both the empty text and one
// that does not parse, such as "?", leave the command without a key instead of falling back to
// Ctrl+S.
TEST(StudioCommands, StoredKeysReplaceTheDefault) {
    const commands::Command& save = *commands::find("save");
    EXPECT_EQ(commands::binding_of(save, {})->text(), "Ctrl+S");
    EXPECT_EQ(commands::binding_of(save, {{"save", "F2"}})->text(), "F2");
    EXPECT_FALSE(commands::binding_of(save, {{"save", ""}}));
    EXPECT_FALSE(commands::binding_of(save, {{"save", "?"}}));
    EXPECT_FALSE(commands::binding_of(*commands::find("exit"), {}));
    // A tip is the label, then the key after a dot, then the note after a dash. A part that is
    // missing takes its separator with it, so save without a key is plain "Save".
    EXPECT_EQ(commands::tip(save, {}), "Save · Ctrl+S");
    EXPECT_EQ(commands::tip(save, {{"save", ""}}), "Save");
    EXPECT_EQ(commands::tip_of("tool-trigger", {}),
              "Trigger zone · R — not in the package format yet");
    EXPECT_EQ(commands::tip_of("nothing", {}), "");
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(commands::tip(save, {}), "Сохранить · Ctrl+S");
    EXPECT_EQ(commands::tip_of("tool-trigger", {}),
              "Зона триггера · R — пока нет в формате пакета");
    // Storing the empty text takes the key out of the tip, so that it cannot hide a label left in
    // English.
    for (const commands::Command& c : commands::TABLE)
        EXPECT_NE(commands::tip(c, {{std::string(c.id), ""}}), std::string(c.label)) << c.id;
    i18n::OVERRIDE.slot() = std::nullopt;
}

TEST(StudioCommands, MatchingPresses) {
    // The rows come in groups that pin one rule each. Modifiers must match exactly, so "[" and
    // "Shift+[" start different commands and "Shift+S" starts none. A field in focus keeps plain
    // letters and Delete, but lets Ctrl, Alt and function keys through. Map commands stay silent
    // in the Story workspace. R starts nothing although the trigger tool shows it, since that
    // command has a note, and Ctrl+C is left to the clipboard function.
    const struct {
        const char* press;
        bool story, field;
        const char* started;  // "" for none
    } cases[] = {
        {"Ctrl+Shift+Z", false, false, "redo"},
        {"Ctrl+Y", false, false, "redo"},
        {"Delete", false, false, "delete"},
        {"Backspace", false, false, "delete"},
        {"S", false, false, "tool-stamp"},
        {"S", false, true, ""},
        {"Ctrl+S", false, true, "save"},
        {"F5", false, true, "play"},
        {"B", true, false, ""},
        {"B", false, false, "tool-brush"},
        {"Ctrl+Z", true, false, "undo"},
        {"R", false, false, ""},
        {"Ctrl+C", false, false, ""},
        {"Shift+[", false, false, "density-less"},
        {"[", false, false, "brush-smaller"},
        {"Alt+2", false, true, "ws-story"},
        {"Delete", false, true, ""},
        {"Ctrl+Alt+S", false, false, "save-stamp"},
        {"Ctrl+Alt+S", true, false, ""},
        {"Ctrl+Shift+S", true, true, "save-all"},
        {"Esc", false, false, "cancel"},
        {"Shift+S", false, false, ""},
    };
    for (const auto& c : cases) {
        const auto ids = run({press(c.press)}, {}, c.story, c.field);
        // Looks at the first character, so the empty text means that no command may start.
        if (*c.started) {
            EXPECT_EQ(ids, std::vector<std::string_view>{c.started}) << c.press;
        } else {
            EXPECT_TRUE(ids.empty()) << c.press << " started " << ids.front();
        }
    }
    // In press order; a press with no key name starts nothing.
    std::vector<Press> both{press("F7"), Press{}, press("Ctrl+S")};
    const auto matched = commands::pressed(both, {}, false, false);
    EXPECT_EQ(matched.ids, (std::vector<std::string_view>{"check", "save"}));
    // The nameless press in the middle is not among the taken ones, which leaves it for others to
    // handle.
    EXPECT_EQ(matched.taken.size(), 2u);
    // A rebound key starts its command; the old one no longer does.
    EXPECT_EQ(run({press("F2")}, {{"save", "F2"}}), std::vector<std::string_view>{"save"});
    // The stored key replaces the default and does not join it.
    EXPECT_TRUE(run({press("Ctrl+S")}, {{"save", "F2"}}).empty());
}

// Clipboard commands are matched by a function of their own, apart from pressed(). Six presses
// give four ids: Ctrl+Alt+V has a modifier too many and a bare C one too few.
TEST(StudioCommands, TheClipboardsKeysReachTheFixedCommands) {
    const std::vector<Press> presses{press("Ctrl+C"),       press("Ctrl+X"),     press("Ctrl+V"),
                                     press("Ctrl+Shift+V"), press("Ctrl+Alt+V"), press("C")};
    EXPECT_EQ(commands::clipboard(presses, false).ids,
              (std::vector<std::string_view>{"copy", "cut", "paste", "paste-in-place"}));
    EXPECT_TRUE(commands::clipboard(presses, true).ids.empty()) << "the field's own clipboard";
}

// An empty result means that no key has come yet and the capture goes on. Esc cancels only without
// modifiers; Ctrl+Esc is a binding like any other. When two keys arrive in one frame the first is
// taken, and a key without a name gives Unnamed.
TEST(StudioCommands, CapturingAKey) {
    const auto captured = [](std::vector<Press> presses) { return commands::capture(presses); };
    EXPECT_FALSE(captured({}));
    EXPECT_EQ(captured({press("Esc")}), commands::Captured{commands::Cancel{}});
    const commands::Captured ctrl_esc = Binding{true, false, false, "Esc"};
    EXPECT_EQ(captured({press("Ctrl+Esc")}), ctrl_esc);
    EXPECT_EQ(captured({press("F9"), press("A")}), commands::Captured{*Binding::parse("F9")});
    EXPECT_EQ(captured({Press{false, false, false, {}, '/'}}),
              commands::Captured{commands::Unnamed{}});
}

// rebind returns a refusal or nothing, so EXPECT_FALSE means it was not refused. A refusal carries
// whether the command is fixed and, for a clash, the id that holds the key. The same keys map runs
// through the whole test, so the steps depend on their order.
TEST(StudioCommands, RebindingAndItsClashes) {
    Keys keys;
    // Ctrl+Y is redo's alternate key.
    EXPECT_EQ(commands::rebind(keys, "check", Binding::parse("Ctrl+Y")),
              (commands::Refused{false, "redo"}));
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(commands::rebind(keys, "redo", Binding::parse("Ctrl+Y")));
    // A command does not clash with itself: redo may take its own alternate key as its main one.
    EXPECT_EQ(keys, (Keys{{"redo", "Ctrl+Y"}}));
    // Its own default removes the entry.
    EXPECT_FALSE(commands::rebind(keys, "redo", Binding::parse("Ctrl+Shift+Z")));
    // The map holds only differences from the defaults, so going back to the default erases the
    // entry and leaves the map empty.
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(commands::rebind(keys, "copy", Binding::parse("F2")), (commands::Refused{true, {}}));
    // Two Map workspace commands clash; an Everywhere one clashes with both.
    EXPECT_EQ(commands::rebind(keys, "tool-brush", Binding::parse("E")),
              (commands::Refused{false, "tool-eraser"}));
    EXPECT_EQ(commands::rebind(keys, "save", Binding::parse("B")),
              (commands::Refused{false, "tool-brush"}));
    EXPECT_EQ(commands::rebind(keys, "tool-brush", Binding::parse("Ctrl+S")),
              (commands::Refused{false, "save"}));
    // A stored key counts in place of the default.
    EXPECT_FALSE(commands::rebind(keys, "save", Binding::parse("F2")));
    // Ctrl+S was refused for the brush a moment ago and is accepted now, because save has moved to
    // F2 and its default no longer counts.
    EXPECT_FALSE(commands::rebind(keys, "tool-brush", Binding::parse("Ctrl+S")));
    EXPECT_EQ(commands::rebind(keys, "check", Binding::parse("F2")),
              (commands::Refused{false, "save"}));
    // No key is stored as the empty text; an unknown id changes nothing.
    EXPECT_FALSE(commands::rebind(keys, "check", std::nullopt));
    // The empty entry has to stay in the map. Erasing it would bring back the default key, which
    // is a different wish.
    EXPECT_EQ(keys.at("check"), "");
    EXPECT_FALSE(commands::rebind(keys, "nothing", Binding::parse("F3")));
    // An unknown id is not refused either, so the return value cannot tell it from success; the
    // map has to be looked at.
    EXPECT_FALSE(keys.contains("nothing"));
}

// take() returns the codes of the presses it used up. Here the slash is used up although it cannot
// be bound, the capture ends, and the note tells the user why nothing changed.
TEST(StudioCommands, TheGridsCaptureRefusesKeysWithoutAName) {
    commands::Grid grid;
    Keys keys;
    bool changed = false;
    EXPECT_TRUE(grid.take(std::vector{press("F3")}, keys, changed).empty()) << "not capturing";
    grid.capturing = "save";
    const Press slash{false, false, false, {}, '/'};
    EXPECT_EQ(grid.take(std::vector{slash}, keys, changed), std::vector<std::uint16_t>{'/'});
    EXPECT_FALSE(changed);
    EXPECT_TRUE(keys.empty()) << "the command keeps its key";
    ASSERT_TRUE(grid.note);
    EXPECT_TRUE(grid.note->unnamed);
    EXPECT_FALSE(grid.capturing);
    grid.capturing = "save";
    grid.take(std::vector{press("Esc")}, keys, changed);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(grid.capturing);
    grid.capturing = "save";
    grid.take(std::vector{press("B")}, keys, changed);
    EXPECT_EQ(grid.note->taken_by, "tool-brush");
    grid.capturing = "save";
    // The refusal of B left a note. It is cleared here so that the last check speaks about this
    // capture alone.
    grid.note.reset();
    grid.take(std::vector{press("Ctrl+Esc")}, keys, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(keys.at("save"), "Ctrl+Esc");
    EXPECT_FALSE(grid.note);
}

// There is no window or GUI frame in this test, so the unknown id has to be found out before
// anything is drawn.
TEST(StudioCommands, AButtonOfAnUnknownCommandIsAFault) {
    try {
        commands::cmd_button("no-such-command", {}, true, false);
        ADD_FAILURE() << "no panic";
    } catch (const base::Panic& p) {
        EXPECT_NE(std::string(p.what()).find("a studio command"), std::string::npos) << p.what();
    }
}

TEST(StudioCommands, KeyNamesOfTheInputLayersCodes) {
    // Letters and digits use their upper-case character codes. The function keys run on in order:
    // 0xffc9 is 11 above 0xffbe, as F12 is 11 after F1. A code without a name gives the empty
    // text; the slash is one of these, which is why a capture reports it as unnamed.
    const struct {
        std::uint16_t code;
        const char* name;
    } cases[] = {{'A', "A"},
                 {'Z', "Z"},
                 {'0', "0"},
                 {'9', "9"},
                 {0xffbe, "F1"},
                 {0xffc9, "F12"},
                 {0xff1b, "Esc"},
                 {0xff8d, "Enter"},
                 {0xffff, "Delete"},
                 {0xff08, "Backspace"},
                 {'`', "`"},
                 {'\\', "\\"},
                 {'/', ""},
                 {0xff04, ""},
                 {0, ""}};
    for (const auto& c : cases) EXPECT_EQ(commands::key_name(c.code), c.name) << c.code;
}

}  // namespace
