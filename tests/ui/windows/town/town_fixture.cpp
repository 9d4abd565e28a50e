/*
 * Builds small games with the hero inside one location, plays scripted input frames over the
 * building window and stands in for the map behind it. A test makes a location, wraps it with
 * game_in and hands the game and a view to run or click, which pass the fixture's notice, dialogs
 * and map to bv::frame. input() must come before each run: it opens a new frame and clears the
 * paint log, so drew() sees only what was drawn since. SetUp and TearDown reset the shared slots,
 * so that cached tabs and lists do not pass from one test to the next.
 */
#include "ui/windows/town/town_fixture.h"

namespace town_test {

std::optional<ui::Screen> make(std::optional<ui::ScreenId> id) {
    if (!id) return std::nullopt;
    switch (*id) {
        case ui::ScreenId::Army:
            return ui::Screen(ui::screens::Army{});
        case ui::ScreenId::Hero:
            return ui::Screen(ui::screens::Hero{});
        case ui::ScreenId::SpellBook:
            return ui::Screen(ui::screens::SpellBook{});
        // Every id without its own case comes back as the world map, so a test cannot tell such
        // ids apart by the answer.
        default:
            return ui::Screen(ui::screens::WorldMap{});
    }
}

std::optional<ui::Screen> FakeMap::backdrop(bool lit) {
    backdrops.push_back(lit);
    return make(bar);
}

// The events are kept as one batch per call, and the preset answer is given whatever they hold,
// even for an empty batch.
std::optional<ui::Screen> FakeMap::handle_events(std::vector<rules::game::Event> e) {
    handled.push_back(std::move(e));
    return make(events);
}

void FakeMap::spell_effect(std::uint32_t spell) {
    effects.push_back(spell);
}

rules::content::Content town_content() {
    auto kind = [](std::uint32_t id, std::int32_t cost) {
        auto u = rules_test::unit(id, "Kind " + std::to_string(id));
        u.cost = cost;
        u.hits = 30;
        return u;
    };
    ka::data::SpellDef heal;
    heal.id = 1;
    heal.name = "Heal";
    heal.delta_fixed_hits = 10;
    ka::data::SpellDef curse;
    curse.id = 9;
    curse.name = "Curse";
    curse.time_work = 4;
    curse.target = ka::data::SpellTarget::Enemy;
    ka::data::GlobalOptions globals;
    globals.ship_cost = 250;
    return rules::content::Content({kind(1, 0), kind(2, 100)},
                                   {rules_test::item(135, "Furs"), rules_test::item(7, "Axe")},
                                   {heal, curse}, globals, true, 6);
}

rules::world::Location place(LocationKind kind, std::string name, bool owned) {
    rules::world::Location l;
    l.kind = kind;
    l.name = std::move(name);
    if (owned) l.owner = rules::world::PlayerOwner{};
    return l;
}

rules::game::Game game_in(rules::world::Location l) {
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(town_content());
    // The content must be set before this, as the unit is made from it.
    g.squad = {rules::units::Unit::make(*g.content, rules::content::UnitId(1),
                                        rules::formation::Row::Front, 2)};
    g.gold = 500;
    g.world.locations = {rules::world::Location{}, std::move(l)};
    g.location = 1;
    return g;
}

rules::world::Location castle() {
    rules::world::Location l = place(LocationKind::Castle, "Oakhold");
    // Both ids exist in town_content(): kind 2 at a cost of 100, and item 7, the Axe.
    l.recruits.push_back(rules::world::Recruit{rules::content::UnitId(2), std::nullopt});
    l.treasure = {rules::content::ItemId(7)};
    return l;
}

void Town::SetUp() {
    WindowInput::SetUp();
    // Set after the base's SetUp so that these values are the ones in force; the tests' expected
    // positions depend on this screen size.
    ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
    bv::FILTER_KEYS.slot() = false;
    bv::VILLAGE_KEY.slot() = false;
    bv::STORE_TABS.slot().clear();
    bv::HALL_LIST.slot().reset();
    ui::window_layout::STACK.slot() = 0;
}

void Town::TearDown() {
    bv::STORE_TABS.slot().clear();
    bv::HALL_LIST.slot().reset();
    // A test may have pointed these at a recorder that is a member of its fixture, which is
    // destroyed after the test.
    bv::TAB_TEXTURES.slot() = nullptr;
    bv::HALL_TEXTURES.slot() = nullptr;
    WindowInput::TearDown();
}

void Town::input(gfx::Vec2 at, bool down, bool up, std::vector<gfx::Key> keys) {
    next();
    in().mouse = at;
    // With both flags set, the press is entered before the release. All of it goes in before
    // begin_frame, which opens the frame the window will read.
    if (down) button(gfx::MouseButton::Left, true);
    if (up) button(gfx::MouseButton::Left, false);
    for (gfx::Key k : keys) press(k);
    ui::input::begin_frame({});
    ui::widgets::OUTSIDE_TAP.slot() = false;
    ui::widgets::SWALLOWED.slot() = false;  // as each frame's key tracking does
    clear_log();
}

std::optional<ui::Screen> Town::click(rules::game::Game& game, bv::BuildingView& view,
                                      gfx::Vec2 at) {
    // The answer of the press frame is dropped, and the second input() clears the log, so after a
    // click drew() knows only the release frame.
    input(at, true);
    run(game, view);
    input(at, false, true);
    return run(game, view);
}

std::optional<ui::Screen> Town::run(rules::game::Game& game, bv::BuildingView& view) {
    return bv::frame(bv::Frame{game, notice, dialogs, map}, view);
}

bv::TabColumn Town::column(std::size_t n) const {
    return bv::tab_column(ui::window_layout::window(), n, ui::chrome::k());
}

bool Town::drew(std::string_view text) const {
    // Matches a whole text entry exactly; part of a longer line does not count.
    for (const auto& s : log())
        if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
    return false;
}

}  // namespace town_test
