// The event window over scripted input frames and the paint log: keys and
// buttons, the confirming key's press-then-release rule, body scrolling,
// defeat and compact offers.
#include <gtest/gtest.h>

#include <memory>

#include "rules/content/content.h"
#include "rules/game/start.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/dialogs/event_window.h"
#include "ui/dialogs/game_bar.h"
#include "ui/dialogs/window_input.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/fake_text.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"

namespace {

namespace dialog = ui::dialog;
using dialog::Dialog;

// Feeds one dialog with input frame by frame and checks both the answer code that drawing returns
// and the shapes left in the paint log. The codes the tests expect are 4 while unanswered, 0 for
// closing, 1 for yes, 2 for no and 3 for loading the last save.
class EventDraw : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        // The log slot is an optional, and the helpers below dereference it without asking, so it
        // has to be filled before the first frame.
        ui::paint::LOG.slot().emplace();
    }
    void TearDown() override {
        // These two are global switches set by `upright_touch`; left on, they would change the
        // layout in later tests.
        ui::display::LARGE_WINDOWS.store(false);
        ui::display::DP.store(0.0f);
        WindowInput::TearDown();
    }
    // One frame: the keys pressed and released, then the dialog drawn.
    std::uint8_t frame(Dialog& d, std::vector<gfx::Key> down = {}, std::vector<gfx::Key> up = {}) {
        // The order matters: a new input frame is opened, the keys go into it, `begin_frame` takes
        // it up, and only then is the dialog drawn and able to react.
        next();
        for (gfx::Key k : down) press(k);
        for (gfx::Key k : up) release(k);
        ui::input::begin_frame({});
        // Emptied just before drawing, so the log holds this frame alone; pointers found in it
        // earlier are no longer valid.
        ui::paint::LOG.slot()->clear();
        ui::chrome::BIGGEST.slot().reset();
        return dialog::draw_content(d, assets, playing ? &*playing : nullptr);
    }
    // A frame with the pointer at p, the left button pressed or let go.
    std::uint8_t click(Dialog& d, gfx::Vec2 p, bool down) {
        // Gives half a click. A button answers on the release, so a test calls this twice at one
        // point, first with `down` true and then false.
        next();
        in().mouse = p;
        button(gfx::MouseButton::Left, down);
        ui::input::begin_frame({});
        ui::paint::LOG.slot()->clear();
        return dialog::draw_content(d, assets, playing ? &*playing : nullptr);
    }
    // Without this call the dialog is drawn with a null game. Tests that need spells from the
    // content must call it first.
    void play() {
        playing = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    }
    // Takes the first ids in the content's own order, and fewer than n if the content has fewer;
    // `play` must have run, since the game is dereferenced.
    std::vector<std::uint32_t> spell_ids(std::size_t n) const {
        std::vector<std::uint32_t> out;
        for (const auto& s : playing->content->spells()) {
            if (out.size() < n) out.push_back(s.id);
        }
        return out;
    }
    // An upright phone in the large-windows mode.
    void upright_touch() {
        // At a density of 2 this is 360 by 640 density units, so a length of 120 units covers 240
        // pixels.
        ui::frame_state::SCREEN.slot() = {720, 1280, 1.0f};
        ui::display::DP.store(2.0f);
        ui::display::LARGE_WINDOWS.store(true);
    }
    // Finds shapes by kind and size, since the log does not say which part of the window drew
    // them. The small tolerance absorbs rounding in the scaled sizes, and the copies stay usable
    // after the log is cleared.
    static std::vector<ui::paint::Shape> shapes(ui::paint::Kind kind, float w, float h) {
        std::vector<ui::paint::Shape> out;
        for (const ui::paint::Shape& s : *ui::paint::LOG.slot()) {
            if (s.kind == kind && std::abs(s.rect.w - w) < 0.01f && std::abs(s.rect.h - h) < 0.01f)
                out.push_back(s);
        }
        return out;
    }
    // Points into the log itself, at the first exact match, so the result must be used before the
    // next frame is drawn. Null means the text was not drawn.
    static const ui::paint::Shape* text_shape(std::string_view text) {
        for (const ui::paint::Shape& s : *ui::paint::LOG.slot()) {
            if (s.kind == ui::paint::Kind::Text && s.text == text) return &s;
        }
        return nullptr;
    }
    static bool drew(std::string_view text) {
        for (const ui::paint::Shape& s : *ui::paint::LOG.slot()) {
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        }
        return false;
    }
    static Dialog question() {
        Dialog d = Dialog::make("Ask");
        d.lines.push_back("Go on?");
        d.question = true;
        return d;
    }
    ui::assets::Assets assets;
    // Empty until `play`; the frame helpers turn that into a null game pointer.
    std::optional<rules::game::Game> playing;
};

TEST_F(EventDraw, QuestionKeys) {
    struct Case {
        gfx::Key key;
        std::uint8_t want;
    };
    const Case cases[] = {
        {static_cast<gfx::Key>('y'), 1}, {static_cast<gfx::Key>('n'), 2}, {gfx::Key::Escape, 2}};
    for (const Case& c : cases) {
        Dialog d = question();
        EXPECT_EQ(frame(d), 4);
        // Yes and No answer on the press itself, unlike OK, which waits for the release.
        EXPECT_EQ(frame(d, {c.key}), c.want) << static_cast<int>(c.key);
        // Lets the key go so that the next case, with a fresh dialog, does not begin with it held
        // down.
        frame(d, {}, {c.key});
    }
    Dialog d = question();
    frame(d);
    EXPECT_TRUE(drew("Yes") && drew("No") && drew("Go on?"));
    // While widgets are blocked, neither the press nor the release of the key answers. The flag is
    // global and is put back right after.
    ui::widgets::BLOCKED.slot() = true;
    EXPECT_EQ(frame(d, {static_cast<gfx::Key>('y')}), 4);
    EXPECT_EQ(frame(d, {}, {static_cast<gfx::Key>('y')}), 4);
    ui::widgets::BLOCKED.slot() = false;
}

TEST_F(EventDraw, OkClosesOnAReleaseOfAKeyPressedWhileShown) {
    Dialog d = Dialog::make("Note");
    d.lines.push_back("Hello");
    // Held from before the dialog came up: its release does not close.
    press(gfx::Key::Enter);
    EXPECT_EQ(frame(d, {}, {gfx::Key::Enter}), 4);
    // `ok_down` remembers a press made while the dialog was up. A release without it is ignored,
    // so the Enter that ended something earlier cannot close this dialog unseen.
    EXPECT_FALSE(d.ok_down);
    EXPECT_EQ(frame(d, {gfx::Key::Enter}), 4);
    EXPECT_TRUE(d.ok_down);
    EXPECT_EQ(frame(d, {}, {gfx::Key::Enter}), 0);
    EXPECT_TRUE(drew("OK"));
}

TEST_F(EventDraw, BodyScrolling) {
    Dialog d = Dialog::make("Long");
    const gfx::Rect box{100, 100, 300, 200};
    struct Step {
        gfx::Key key;
        std::uint64_t want;
    };
    // The steps share one dialog and build on each other's position. With 30 lines and 10 in view,
    // a page moves by 9, keeping one line in sight; End stops at 30 - 10 = 20, and Up at 0 stays
    // at 0.
    const Step steps[] = {{gfx::Key::PageDown, 9}, {gfx::Key::End, 20}, {gfx::Key::Home, 0},
                          {gfx::Key::Down, 1},     {gfx::Key::Up, 0},   {gfx::Key::Up, 0}};
    for (const Step& s : steps) {
        next();
        press(s.key);
        ui::input::begin_frame({});
        EXPECT_EQ(dialog::scrolled(d, 30, 10, box, 1), s.want) << static_cast<int>(s.key);
        release(s.key);
    }
    // All lines fit: no key is read.
    next();
    press(gfx::Key::End);
    ui::input::begin_frame({});
    // 8 lines fit into a view of 10, so the position stays 0 even with End pressed.
    EXPECT_EQ(dialog::scrolled(d, 8, 10, box, 1), 0u);
}

TEST_F(EventDraw, DefeatWithoutASave) {
    Dialog d = Dialog::defeat_dialog(false);
    frame(d);
    EXPECT_TRUE(drew("Exit to main menu"));
    // Load is there but disabled: a click on it answers nothing.
    const ui::paint::Shape* load = text_shape("Load the last save");
    ASSERT_TRUE(load);
    // Halfway across the label and a third of its height above the logged y. The copy of the
    // coordinates is needed because the clicks clear the log that `load` points into.
    const gfx::Vec2 on{load->rect.x + load->rect.w / 2, load->rect.y - load->rect.h / 3};
    EXPECT_EQ(click(d, on, true), 4);
    EXPECT_EQ(click(d, on, false), 4);
    // The same point now answers 3, which proves that the clicks before did hit the button and
    // were refused only because it was disabled.
    d.can_load = true;
    EXPECT_EQ(click(d, on, true), 4);
    EXPECT_EQ(click(d, on, false), 3);
    d.can_load = false;
    // With Load disabled again, Enter still closes the defeat by its press and release.
    EXPECT_EQ(frame(d, {gfx::Key::Enter}), 4);
    EXPECT_EQ(frame(d, {}, {gfx::Key::Enter}), 0);
}

TEST_F(EventDraw, CompactOfferIgnoresAYesKeyWhenDisabled) {
    Dialog d = question();
    d.text = "^An offer";
    d.compact = true;
    // Disables only the Yes side: the 'y' key leaves the dialog unanswered, while 'n' still
    // answers 2.
    d.yes_disabled = true;
    EXPECT_EQ(frame(d, {static_cast<gfx::Key>('y')}), 4);
    frame(d, {}, {static_cast<gfx::Key>('y')});
    EXPECT_EQ(frame(d, {static_cast<gfx::Key>('n')}), 2);
}

TEST_F(EventDraw, ListsShowEightItemsAndFourSpells) {
    play();
    Dialog d = Dialog::make("Gifts");
    d.items = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Each list is one longer than what may be shown: 9 received for 8, 5 lost for 4, and 5 spells
    // for 4.
    d.items_lost = {1, 2, 3, 4, 5};
    d.spells = spell_ids(5);
    ASSERT_EQ(d.spells.size(), 5u);
    const float s = dialog::measure(d).scale;
    frame(d);
    // An item without art is a tile inset by 0.12 of its side.
    const float tile = 55 * s * (1 - 2 * 0.12f);
    std::size_t received = 0;
    std::size_t lost = 0;
    const std::vector<ui::paint::Shape> tiles = shapes(ui::paint::Kind::Fill, tile, tile);
    ASSERT_FALSE(tiles.empty());
    const float lost_row = tiles.front().rect.y;  // items lost come first
    // Both lists draw tiles of the same size, so they are told apart by row: a tile level with the
    // first one is lost, any other is received.
    for (const ui::paint::Shape& t : tiles) ++(t.rect.y == lost_row ? lost : received);
    EXPECT_EQ(lost, 4u);
    EXPECT_EQ(received, 8u);
    // A spell without art is drawn on brown paper.
    std::size_t spells = 0;
    // The size alone might match another surface, so the paper's kind, which the log keeps in the
    // texture field, is checked too.
    for (const ui::paint::Shape& p : shapes(ui::paint::Kind::Surface, 50 * s, 50 * s))
        spells += p.texture == static_cast<gfx::TextureId>(ui::chrome::SurfaceKind::BrownPaper);
    EXPECT_EQ(spells, 4u);
}

TEST_F(EventDraw, NoTipForAnItemScrolledOut) {
    upright_touch();
    // A shorter screen than the helper's 1280, which together with the 60 lines leaves the lists
    // too little room to show everything.
    ui::frame_state::SCREEN.slot() = {720, 1100, 1.0f};
    Dialog d = Dialog::make("Riches");
    for (int i = 0; i < 60; ++i) d.lines.push_back("A line of the long story " + std::to_string(i));
    d.resources = {{dialog::Resource::Gold, "Gold + 5"}, {dialog::Resource::Mana, "Mana + 5"}};
    d.units = {1, 2};
    d.units_lost = {3};
    d.items_lost = {4};
    d.spells = {1};
    d.items = {7};
    d.note = "All of it yours";
    frame(d);
    const float s = dialog::measure(d).scale;
    // On a touch screen the icons are enlarged by this factor on top of the scale, so a search
    // without it would look for the wrong tile size.
    const float g = dialog::measure(d).grow;
    const float tile = 55 * g * s * (1 - 2 * 0.12f);
    // Reads the log of the latest frame, so it must be called after the drawing it asks about.
    // Lost items are drawn first, which makes the last tile the received one, item 7.
    const auto item_at = [&] {
        const std::vector<ui::paint::Shape> tiles = shapes(ui::paint::Kind::Fill, tile, tile);
        EXPECT_EQ(tiles.size(), 2u);  // the one lost, the one received
        const gfx::Rect r = tiles.back().rect;
        return gfx::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    // Below the lists' room: pressing there pins nothing.
    const gfx::Vec2 hidden = item_at();
    click(d, hidden, true);
    // A tip of kind 2 is let through, as the dialog also has a spell; a tip of any other kind
    // would mean that the hidden item had taken the press.
    EXPECT_FALSE(d.tip && d.tip->kind != 2);
    click(d, hidden, false);
    // Scrolled to the end it is in view, and a press pins its tip.
    d.list_scroll = 1e6f;
    frame(d);
    const gfx::Vec2 shown = item_at();
    EXPECT_LT(shown.y, hidden.y);
    click(d, shown, true);
    ASSERT_TRUE(d.tip);
    // Id 7 is the item received; the lost one, 4, would mean that the wrong tile was hit.
    EXPECT_EQ(d.tip->id, 7u);
    EXPECT_EQ(d.tip->kind, 0);
}

TEST_F(EventDraw, GoldIconPictureBySize) {
    // The pictures are written before `use_install` so that they are there when the install is
    // taken up. The two gold files differ in size, not colour, so only the texture id tells which
    // was used.
    art("res0", chrome_test::bmp(64, 64, {250, 200, 30, 255}));
    art("res0-44", chrome_test::bmp(44, 44, {250, 200, 30, 255}));
    art("res4", chrome_test::bmp(64, 64, {250, 200, 30, 255}));
    use_install();
    const gfx::TextureId small = ui::chrome::win("res0-44")->id();
    const gfx::TextureId large = ui::chrome::win("res0")->id();
    struct Case {
        float size;
        gfx::TextureId want;
    };
    // 48 and 49 stand on either side of the switch: up to 48 the 44-pixel picture is used, and
    // from 49 the 64-pixel one.
    const Case cases[] = {{44, small}, {48, small}, {49, large}, {64, large}};
    for (const Case& c : cases) {
        clear_log();
        dialog::resource_icon(dialog::Resource::Gold, 100, 100, c.size);
        const piece_test::Shapes images = of(piece_test::Kind::Image);
        ASSERT_EQ(images.size(), 1u) << c.size;
        EXPECT_EQ(images[0].texture, c.want) << c.size;
        // The given point is the icon's centre, so at size 44 the picture starts at 100 - 22 = 78
        // in both directions and keeps the requested size, not the file's.
        EXPECT_EQ(images[0].rect, (gfx::Rect{100 - c.size / 2, 100 - c.size / 2, c.size, c.size}));
    }
    // Experience is always the drawn star.
    clear_log();
    dialog::resource_icon(dialog::Resource::Experience, 100, 100, 64);
    EXPECT_TRUE(of(piece_test::Kind::Image).empty());
    EXPECT_FALSE(of(piece_test::Kind::Triangle).empty());
}

TEST_F(EventDraw, SpellCardsUnderTheTitleOnAnUprightTouchScreen) {
    play();
    upright_touch();
    Dialog d = Dialog::make("New magic");
    d.spells = spell_ids(3);
    frame(d);
    // The first spell's card, found by the tip's shadow 8 pixels right and
    // down of it, stands centred under the title.
    const ui::paint::Shape* card = nullptr;
    for (const ui::paint::Shape& p : *ui::paint::LOG.slot()) {
        // The shadow is known by its colour, black at 45 %; if several shapes match, the last one
        // drawn is kept.
        if (p.kind == ui::paint::Kind::Fill && p.color == gfx::Color{0, 0, 0, 0.45f}) card = &p;
    }
    ASSERT_TRUE(card);
    // The shadow moved back by its offset of 8 pixels gives the card itself, which the checks
    // below use as the only box paper allowed.
    const gfx::Rect paper{card->rect.x - 8, card->rect.y - 8, card->rect.w, card->rect.h};
    // No text box: the only box paper is the card's own, without its picture.
    for (const ui::paint::Shape& p : *ui::paint::LOG.slot()) {
        EXPECT_FALSE(p.kind == ui::paint::Kind::Surface &&
                     p.texture == static_cast<gfx::TextureId>(ui::chrome::SurfaceKind::BoxPaper) &&
                     p.rect != paper);
    }
    const std::string& name = playing->content->spell(d.spells[0])->name;
    const ui::paint::Shape* label = text_shape(name);
    ASSERT_TRUE(label) << name;
    const dialog::EventLayout l = dialog::measure(d);
    const float s = l.scale;
    const std::vector<ui::paint::Shape> icons =
        shapes(ui::paint::Kind::Surface, 50 * l.grow * s, 50 * l.grow * s);
    ASSERT_EQ(icons.size(), 3u);
    // The screen is 720 pixels wide, so its middle is at 360; the 8 is taken off because the
    // shadow and not the card was found.
    EXPECT_NEAR(card->rect.x - 8 + card->rect.w / 2, 360, 1);
    EXPECT_LE(paper.y + paper.h, icons[0].rect.y) << "the card clears the icons";
    // 1.6 times 14 units at 2 pixels a unit is 44.8 pixels, the least height a grown card may
    // have.
    EXPECT_GE(card->rect.h, 1.6f * 14 * 2) << "grown by 1.6 of the margin";
    // Hovering the second spell shows its card instead.
    const gfx::Rect second = icons[1].rect;
    // The frame is stepped by hand because the pointer only hovers here; the `click` helper would
    // also send a button event.
    next();
    in().mouse = {second.x + second.w / 2, second.y + second.h / 2};
    ui::input::begin_frame({});
    ui::paint::LOG.slot()->clear();
    dialog::draw_content(d, assets, &*playing);
    EXPECT_TRUE(text_shape(playing->content->spell(d.spells[1])->name));
    // The first spell's name must be gone, so the hovered card takes its place and is not drawn
    // beside it.
    EXPECT_FALSE(text_shape(name));
}

TEST_F(EventDraw, ABigMarbleButtonOnAnUprightTouchScreen) {
    upright_touch();
    Dialog d = Dialog::make("Found");
    d.text = "^A chest under the roots.";
    d.items = {3};
    frame(d);
    const ui::paint::Shape* ok = text_shape("OK");
    ASSERT_TRUE(ok);
    EXPECT_NEAR(ok->rect.h, 13.8f * 2, 0.5f) << "the label at 13.8 density units";
    // 120 density units wide: a press 55 units right of the centre hits it.
    const gfx::Vec2 at{360 + 55 * 2, ok->rect.y - ok->rect.h / 3};
    EXPECT_EQ(click(d, at, true), 4);
    EXPECT_EQ(click(d, at, false), 0);
    // A question keeps its two buttons of the touch growth.
    Dialog q = question();
    frame(q);
    const ui::paint::Shape* yes = text_shape("Yes");
    ASSERT_TRUE(yes);
    EXPECT_NEAR(yes->rect.h, 13.8f * 2, 0.5f);
}

}  // namespace

namespace {

// The older game's Russian texts (cp1251) win where they exist.
class OlderButtons : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        // The language is forced before the install is taken up and lifted again in TearDown, as
        // it is a global that later tests would otherwise see.
        i18n::OVERRIDE.slot() = i18n::Lang::Ru;
        // "Ладно" for OK, "Запись" for the Save tooltip, "Дары" over the items
        // received; no Load text, nothing over the items lost.
        testing_support::write_file(install.path() / "Rus_KovendarAges.ini",
                                    "[Buttons]\r\nOk=\xcb\xe0\xe4\xed\xee\r\n[GameMenu]\r\n"
                                    "cSave=\xc7\xe0\xef\xe8\xf1\xfc\r\n[Event]\r\n"
                                    "AddItem=\xc4\xe0\xf0\xfb\r\n");
        use_install();
    }
    void TearDown() override {
        i18n::OVERRIDE.slot().reset();
        WindowInput::TearDown();
    }
    ui::assets::Assets assets;
};

TEST_F(OlderButtons, WinAndFallBackToTheCatalogue) {
    Dialog d = Dialog::make("T");
    d.items = {1};
    d.items_lost = {2};
    next();
    ui::input::begin_frame({});
    dialog::draw_content(d, assets, nullptr);
    // Searches the log of the frame just drawn for an exact text.
    const auto drew = [](std::string_view text) {
        for (const ui::paint::Shape& s : log())
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        return false;
    };
    EXPECT_TRUE(drew("Ладно"));
    EXPECT_TRUE(drew("Дары"));
    // The ini has no text for lost items, so this heading comes from the catalogue, while the one
    // for received items comes from the ini: the choice is made text by text.
    EXPECT_TRUE(drew("Потеряны предметы:"));
    const gfx::Rect slot{100, 100, 80, 40};
    next();
    // The middle of the slot, which spans 100 to 180 across and 100 to 140 down; the tooltips
    // below are asked for with the pointer resting there.
    in().mouse = {140, 120};
    ui::input::begin_frame({});
    EXPECT_EQ(ui::game_bar::oval(2, slot, ui::game_bar::ButtonLook::Normal).second, "Запись");
    const std::optional<std::string> load =
        ui::game_bar::oval(3, slot, ui::game_bar::ButtonLook::Normal).second;
    ASSERT_TRUE(load);
    // Only the beginning is compared, so the catalogue's text may go on after these words.
    EXPECT_TRUE(load->starts_with("Загрузить игру")) << *load;
    // A disabled button has no tooltip.
    EXPECT_FALSE(ui::game_bar::oval(3, slot, ui::game_bar::ButtonLook::Disabled).second);
}

}  // namespace
