/*
 * Builds small packages of story records in memory, compiles them for the map "north" and compares
 * the story, or the list of errors, with values written out by hand. The helpers make triggers,
 * dialogs and references, and add() files each record under a path and a line, which come back as
 * the place of an error. Names and aliases() supply the numbers that names resolve to, so an
 * expected 3, 12 or 40 can be traced to "wolves", "keep" or "squire". Most tests go through
 * build(), or through errors_of() when the errors are what matters; named_text and goal_text are
 * called directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "rules/triggers/compile.h"

namespace rules::triggers::compile {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// StoryError. A failed comparison then shows an error as {triggers/main.toml:3 [T004] no dialog
// `x`}, not as raw bytes.
inline void PrintTo(const StoryError& e, std::ostream* os) {
    *os << "{" << e.place << " [" << e.code << "] " << e.message << "}";
}
}  // namespace rules::triggers::compile

namespace story_compile_test {

namespace pt = ::pack::triggers;
namespace pa = ::pack::triggers::action;
namespace pe = ::pack::triggers::event;
namespace pc = ::pack::triggers::cond;
namespace rt = ::rules::triggers;
using ::pack::load::Located;

// The story parts of a package, built from records as the package parse
// would give them.
struct Package {
    std::vector<Located<pt::Trigger>> triggers;
    // The order in this vector matters: it decides the order of compiled dialogs and of their
    // errors, and which of two dialogs with one id comes first.
    std::vector<Located<pt::Dialog>> dialogs;
    std::vector<Located<pt::Var>> vars;
    // Language code, then text key, then the text itself. Being a std::map, it sorts the languages
    // by code whatever order a test writes them in.
    std::map<std::string, std::map<std::string, std::string>> texts;
    // Lets a test hand a Package straight to compile(). The braces fill StoryParts by position, so
    // the four members must stay in that order.
    operator ::pack::load::StoryParts() const { return {triggers, dialogs, vars, texts}; }
};

// Declared variables, each on a line of its own of one triggers file.
std::vector<Located<pt::Var>> declared(std::vector<pt::Var> vars) {
    // Duplicate names are kept as separate records, which lets a test declare one variable twice
    // and see which declaration wins.
    std::vector<Located<pt::Var>> out;
    std::uint32_t line = 1;
    for (auto& v : vars) out.push_back({"triggers/vars.toml", std::move(v), line++});
    return out;
}
using ::pack::refs::Ref;
using rt::compile::StoryError;

// The names of the map "north".
class Names : public ::pack::resolve::Resolve {
  public:
    // The lookups differ only in the map they search and the width of the number; a name that is
    // not there gives nullopt, which the compiler turns into a "does not resolve" or "no army"
    // kind of error.
    std::optional<std::uint32_t> unit(std::string_view n) const override { return find(units, n); }
    std::optional<std::uint32_t> item(std::string_view n) const override { return find(items, n); }
    std::optional<std::uint8_t> army(std::string_view n) const override { return find(armies, n); }
    std::optional<std::uint16_t> building(std::string_view n) const override {
        return find(buildings, n);
    }

    // "giant" resolves, but to 300, above the 255 that a unit id may reach, so it tests the limit
    // apart from an unknown name. std::less<> lets find() take a string_view without building a
    // string first.
    std::map<std::string, std::uint32_t, std::less<>> units{{"squire", 40}, {"giant", 300}};
    std::map<std::string, std::uint32_t, std::less<>> items{{"sword", 9}};
    // "guard" sits on 200 on purpose of the tests: spawned armies are numbered from 200 too, so a
    // spawned army and this map army can meet on one code.
    std::map<std::string, std::uint8_t, std::less<>> armies{
        {"wolves", 3}, {"bandits", 7}, {"guard", 200}};
    std::map<std::string, std::uint16_t, std::less<>> buildings{{"keep", 12}, {"mill", 5}};

  private:
    // Takes its result type from the map, so army codes stay 8 bits wide and building codes 16
    // without a cast in each caller.
    template <class M>
    static std::optional<typename M::mapped_type> find(const M& m, std::string_view n) {
        const auto it = m.find(n);
        if (it == m.end()) return std::nullopt;
        return it->second;
    }
};

// Each name stands under one kind: "ring" is an item and "haste" a spell. Using them as another
// kind must therefore fail, which several cases rely on. The table is built at the first call and
// kept for the rest of the run.
const ::pack::aliases::Table& aliases() {
    static const ::pack::aliases::Table table{
        .unit = {{"peasant", 1}, {"knight", 6}}, .item = {{"ring", 20}}, .spell = {{"haste", 3}}};
    return table;
}

// The kind travels with the alias and is part of the lookup. It also shapes the message: a unit
// prints as `ka:nobody`, while the other kinds name themselves, as in `ka:item/ring`.
Ref ka(std::string alias) {
    return ::pack::refs::Alias{::pack::refs::Alias::Kind::Unit, std::move(alias)};
}
Ref ka_item(std::string alias) {
    return ::pack::refs::Alias{::pack::refs::Alias::Kind::Item, std::move(alias)};
}
Ref ka_spell(std::string alias) {
    return ::pack::refs::Alias{::pack::refs::Alias::Kind::Spell, std::move(alias)};
}
// A reference by plain name, looked up in Names: own("squire") gives 40 and own("sword") gives 9.
// Spells have no such lookup, so own("fire") as a spell is an error of its own.
Ref own(std::string id) {
    return ::pack::refs::Own{std::move(id)};
}

// Number and truth value are different alternatives of VarValue, so integer(1) and flag(true)
// never compare equal. Going through these two helpers keeps the alternative plain at the place of
// use.
pt::VarValue integer(std::int64_t v) {
    return pt::VarValue{v};
}
pt::VarValue flag(bool v) {
    return pt::VarValue{v};
}

// Leaves the map unset, which makes the trigger count for whichever map is compiled. Note that the
// actions come before the conditions here, since most tests need no conditions.
pt::Trigger on(std::string id, pt::Event when, std::vector<pt::Action> then = {},
               std::vector<pt::Cond> conds = {}) {
    return pt::Trigger{.id = std::move(id),
                       .when = std::move(when),
                       .if_ = std::move(conds),
                       .then = std::move(then)};
}

// Ties a trigger to one map. On "north" it is compiled and its id is listed in map_bound; on
// another map it is left out, though its named characters are still counted.
pt::Trigger on_map(std::string map, pt::Trigger t) {
    t.map = std::move(map);
    return t;
}

// The file and line given here become the place of an error, such as "triggers/main.toml:3". They
// do not sort anything: records stay in the order in which add() was called.
void add(Package& p, std::uint32_t line, pt::Trigger t, std::string file = "triggers/main.toml") {
    p.triggers.push_back(Located<pt::Trigger>{std::move(file), std::move(t), line});
}

void add(Package& p, std::uint32_t line, pt::Dialog d, std::string file = "dialogs/talk.toml") {
    p.dialogs.push_back(Located<pt::Dialog>{std::move(file), std::move(d), line});
}

// Title and text are fixed words, and the compiled dialog carries them unchanged, even when the
// package has a text under the key "title".
pt::Dialog dialog(std::string id, std::vector<pt::Choice> choices = {},
                  std::optional<Ref> speaker = std::nullopt) {
    return pt::Dialog{.id = std::move(id),
                      .title = "title",
                      .text = "text",
                      .choice = std::move(choices),
                      .speaker = std::move(speaker)};
}

// With no conditions given, the choice compiles to an empty condition list.
pt::Choice choice(std::string id, std::vector<pt::Action> then, std::vector<pt::Cond> conds = {}) {
    return pt::Choice{.id = std::move(id), .text = "text", .if_ = std::move(conds), .then = then};
}

using Compiled = base::Result<rt::Story, std::vector<StoryError>>;

// The one way into the compiler for the tests here. The map is always "north", and the default
// seed is 5 because a seed of 0 would come back as 1.
Compiled build(const Package& p, std::uint32_t seed = 5, std::string_view lang = "en") {
    static const Names names;
    return rt::compile::compile(p, lang, "north", names, seed, aliases());
}

// A successful compile gives an empty list, so comparing with {} checks that the package was
// accepted.
std::vector<StoryError> errors_of(const Package& p) {
    const Compiled r = build(p);
    return r ? std::vector<StoryError>{} : r.error();
}

// The fields of StoryError run place, message, code, so the code comes last although it gives the
// helper its name.
StoryError t004(std::string place, std::string message) {
    return {std::move(place), std::move(message), "T004"};
}
// For features the compiler knows but refuses. Only the feature's name varies; two other refusals,
// the big unit id and sim_victory, carry an empty code and are written out in their test.
StoryError t005(std::string place, std::string feature) {
    return {std::move(place), feature + " is not supported yet (Morvek Studio round 2026-12-01)",
            "T005"};
}

// With no trigger and no dialog, variables, texts and seed must still come through, since they do
// not depend on anything using them.
TEST(StoryCompile, EmptyPackageKeepsVariablesAndTexts) {
    Package p;
    p.vars = declared({{"met", flag(false)}, {"count", integer(0)}, {"count", integer(3)}});
    p.texts = {{"en", {{"hello", "Hello"}}}, {"ru", {{"hello", "Привет"}}}};
    const Compiled r = build(p, 0, "ru");
    // ASSERT, not EXPECT: the lines below read the story, and a failed result holds errors
    // instead.
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->triggers.empty());
    EXPECT_TRUE(r->dialogs.empty());
    EXPECT_TRUE(r->named.empty());
    EXPECT_TRUE(r->army_names.empty());
    EXPECT_EQ(r->seed, 1u);  // a seed of 0
    EXPECT_EQ(r->vars, (std::map<std::string, rt::VarDecl>{
                           {"count", {rt::VarKind::Int, integer(3)}},  // the later declaration
                           {"met", {rt::VarKind::Bool, flag(false)}}}));
    // Just the table of the language asked for, without the language level above it.
    EXPECT_EQ(r->texts, (std::map<std::string, std::string>{{"hello", "Привет"}}));
    EXPECT_EQ(build(p, 9)->seed, 9u);
}

// A small story: a trigger of another map meets the first named character,
// a spawned army takes code 200 from the map army "guard", and a dialog is
// reached through another dialog's choice.
Package small_story() {
    Package p;
    p.vars = declared({{"met", flag(false)}, {"count", integer(0)}});
    p.texts = {{"en", {{"named.bran", "Bran the Bold"}, {"title", "Hi"}}},
               {"ru", {{"named.bran", "Бран"}}}};
    // Not compiled, so the unknown army "nobody" raises no error. Its named character still
    // counts: "tom" is met first and takes code 200, which pushes "bran" to 201.
    add(p, 1,
        on_map("south", on("south_only", pe::GameStart{},
                           {pa::GiveUnit{ka("peasant"), "tom"}, pa::RemoveArmy{"nobody"}})));
    // Resolves by both routes: the alias "knight" gives 6, the alias "peasant" 1 and the plain
    // name "squire" 40. "raiders" is the first spawned id and so gets army code 200.
    add(p, 5,
        on("intro", pe::GameStart{},
           {pa::OpenDialog{"welcome"}, pa::GiveUnit{ka("knight"), "bran"},
            pa::SpawnArmy{.id = "raiders",
                          .at = {4, 5},
                          .faction = 4,
                          .troops = {ka("peasant"), own("squire")}}}));
    // The building names stand for codes here: "keep" is 12 in the event and "mill" is 5 in
    // set_faction. "bran" was numbered in the trigger before, so the holder becomes 201.
    pt::Trigger watch =
        on("watch", pe::HeroEntersBuilding{"keep"},
           {pa::ArmyGoal{"wolves", pt::goal::Follow{pt::goal::Hero{}}},
            pa::SetFaction{"mill", pa::Of::Building, 2}, pa::Add{"count", 1, 0, 9}},
           {pc::Var{"met", rt::Compare::Eq, flag(true)},
            pc::HasItem{ka_item("ring"), pt::holder::Named{"bran"}}, pc::Random{30}});
    // on() has no parameter for these two, so they are set before the trigger is moved into the
    // package.
    watch.once = true;
    watch.chance = 50;
    add(p, 9, on_map("north", std::move(watch)));
    // "guard" is the map army with code 200, the code "raiders" has already taken. Both names
    // therefore end as army 200 in the compiled story.
    add(p, 20,
        on("arrive", pe::ArmyArrives{"guard", std::nullopt, "mill"},
           {pa::ArmyGoal{"guard", pt::goal::Patrol{{{1, 1}, {2, 2}}}}}));

    // Opened by "intro", and itself the way to "deeper": reachability has to follow the actions of
    // choices, not just those of triggers.
    add(p, 1,
        dialog("welcome",
               {choice("yes", {pa::OpenDialog{"deeper"}, pa::GiveItem{own("sword")}},
                       {pc::Gold{100, rt::Compare::Ge}}),
                choice("no", {})},
               own("squire")));
    // No action opens this dialog, so neither its unknown speaker "ghost" is reported nor "zed"
    // given a number.
    add(p, 10,
        dialog("lonely", {choice("zed", {pa::GiveUnit{ka("peasant"), "zed"}})}, own("ghost")));
    add(p, 20, dialog("deeper", {choice("ok", {pa::RemoveUnit{"bran"}})}));
    return p;
}

// The model small_story() must compile to, with each name already replaced by its number. A change
// to one of the two functions needs the matching change in the other.
rt::Story expected_small_story() {
    rt::Story s;
    rt::Trigger intro{.id = "intro", .when = rt::GameStart{}};
    // GiveUnit{6, 201} is the knight named "bran". The troops 1 and 40 keep the order they were
    // written in.
    intro.acts = {rt::OpenDialog{"welcome"}, rt::GiveUnit{6, 201},
                  rt::SpawnArmy{.army = 200, .at = {4, 5}, .faction = 4, .troops = {1, 40}}};
    rt::Trigger watch{
        .id = "watch", .when = rt::HeroEntersBuilding{12}, .once = true, .chance = 50};
    watch.conds = {rt::Var{"met", rt::Compare::Eq, flag(true)}, rt::HasItem{20, rt::Named{201}},
                   rt::Random{30}};
    watch.acts = {rt::SetArmyGoal{3, rules::ai::Follow{rules::ai::HeroTarget{}}},
                  rt::SetFaction{rt::OfBuilding{5}, 2}, rt::Add{"count", 1, 0, 9}};
    rt::Trigger arrive{.id = "arrive", .when = rt::ArmyArrives{200, rt::OfBuilding{5}}};
    arrive.acts = {rt::SetArmyGoal{200, rules::ai::Patrol{{{1, 1}, {2, 2}}}}};
    s.triggers = {intro, watch, arrive};

    rt::DialogDef welcome{.id = "welcome", .title = "title", .text = "text", .speaker = 40};
    // The item was given without a holder in the package; in the compiled action that means the
    // pack. The second choice has neither conditions nor actions and is kept all the same.
    welcome.choices = {rt::Choice{.id = "yes",
                                  .text = "text",
                                  .conds = {rt::Gold{100, rt::Compare::Ge}},
                                  .acts = {rt::OpenDialog{"deeper"}, rt::GiveItem{9, rt::Pack{}}}},
                       rt::Choice{.id = "no", .text = "text"}};
    rt::DialogDef deeper{.id = "deeper", .title = "title", .text = "text"};
    deeper.choices = {
        rt::Choice{.id = "ok", .text = "text", .acts = {rt::RemoveUnit{201, rt::Player{}}}}};
    s.dialogs = {welcome, deeper};

    // The place in this list plus 200 is the character's code: "tom" at 0 is 200 and "bran" at 1
    // is 201. "tom" has no text of his own, so his id serves as his name.
    s.named = {"tom", "Bran the Bold"};
    s.vars = {{"count", {rt::VarKind::Int, integer(0)}}, {"met", {rt::VarKind::Bool, flag(false)}}};
    s.texts = {{"named.bran", "Bran the Bold"}, {"title", "Hi"}};
    // "bandits" is absent although the map has it, because nothing in the story names it.
    s.army_names = {{3, "wolves"}, {200, "raiders"}};  // the spawned army replaces "guard"
    s.building_names = {{5, "mill"}, {12, "keep"}};
    // Holds the ids of compiled triggers that name the map themselves. "intro" and "arrive" name
    // none, and "south_only" belongs elsewhere.
    s.map_bound = {"watch"};
    s.seed = 5;
    return s;
}

// The parts are compared one by one first, so a failure points to the part that differs. The last
// line compares the whole story and covers what has no line of its own, such as map_bound and
// seed.
TEST(StoryCompile, SmallStoryModel) {
    const Compiled r = build(small_story());
    ASSERT_TRUE(r) << testing::PrintToString(r.error());
    const rt::Story want = expected_small_story();
    EXPECT_EQ(r->triggers, want.triggers);
    EXPECT_EQ(r->dialogs, want.dialogs);
    EXPECT_EQ(r->named, want.named);
    EXPECT_EQ(r->army_names, want.army_names);
    EXPECT_EQ(r->building_names, want.building_names);
    EXPECT_EQ(*r, want);
}

// Two compiles of one package must agree in full, and a copied story must share nothing with its
// source that a change could reach.
TEST(StoryCompile, SameInputsGiveEqualStoriesAndCopiesAreDeep) {
    const Package p = small_story();
    const Compiled a = build(p);
    const Compiled b = build(p);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(*a, *b);

    const auto shared = std::make_shared<const rt::Story>(*a);
    // The copy is changed and then destroyed while the source lives on. If the two shared storage,
    // the checks on the source would see it.
    auto copy = std::make_unique<rt::Story>(*shared);
    copy->triggers.clear();
    copy->texts["title"] = "changed";
    EXPECT_TRUE(std::holds_alternative<rt::OpenDialog>(shared->triggers.at(0).acts.at(0)));
    copy.reset();
    // Compared with the second compile, which the copy never touched, so this is an independent
    // witness that the source kept its content.
    EXPECT_EQ(*shared, *b);
}

// Every message, with its code and place, in the order found: the map's
// triggers first, then the dialogs they can open.
TEST(StoryCompile, ErrorMessagesInOrder) {
    Package p;
    p.vars = declared({{"known", integer(0)}});
    const std::string f = "triggers/bad.toml";
    const auto bad = [&](std::uint32_t line, pt::Event when, std::vector<pt::Action> then = {},
                         std::vector<pt::Cond> conds = {}) {
        add(p, line, on("t" + std::to_string(line), std::move(when), std::move(then), conds), f);
    };
    // From here on each trigger holds one problem and adds one error, so the expected list can be
    // read side by side with these calls.
    bad(2, pe::ArmyDefeated{"ghosts"});
    bad(4, pe::HeroEntersBuilding{"tower"});
    bad(6, pe::GameStart{}, {pa::GiveUnit{own("dragon")}});
    // A reference into another package is reported with the package in front, as `other:wolf`.
    bad(8, pe::GameStart{}, {pa::GiveUnit{::pack::refs::Foreign{"other", "wolf"}}});
    // "ring" exists, but as an item; asked for as a unit it does not resolve.
    bad(10, pe::GameStart{}, {pa::GiveUnit{ka_item("ring")}});
    bad(12, pe::GameStart{}, {}, {pc::HasItem{ka_item("crown")}});
    bad(14, pe::GameStart{}, {pa::CastOnArmy{own("fire")}});
    bad(16, pe::GameStart{}, {pa::RemoveSpellFromBook{ka_spell("doom")}});
    bad(18, pe::GameStart{}, {pa::OpenDialog{"missing"}});
    bad(20, pe::GameStart{}, {pa::HeroFigure{}});
    bad(22, pe::GameStart{}, {pa::ArmyFigure{}});
    bad(24, pe::GameStart{}, {pa::VictoryTo{"next_map"}});
    bad(26, pe::GameStart{}, {pa::Travel{}});
    bad(28, pe::GameStart{}, {pa::Ending{"epilogue"}});
    bad(30, pe::GameStart{}, {pa::StartBattle{"wolves", "lua:siege"}});
    bad(32, pe::VarChanged{"ghost_var"});
    // The lookup succeeds with 300, and the id is refused afterwards. That is why the message
    // speaks of the id and not of resolving.
    bad(34, pe::GameStart{}, {pa::GiveUnit{own("giant")}});
    bad(36, pe::SimVictory{});
    std::vector<pt::Action> crowd;
    // Names n0 to n56 make 57 characters. The codes 200 to 255 hold 56, so the last one, n56,
    // finds no room.
    for (int i = 0; i < 57; ++i)
        crowd.push_back(pa::GiveUnit{ka("peasant"), "n" + std::to_string(i)});
    bad(38, pe::GameStart{}, crowd);
    bad(40, pe::GameStart{}, {pa::OpenDialog{"broken"}});
    add(p, 7, dialog("broken", {}, ka("nobody")), "dialogs/d.toml");

    const std::vector<StoryError> want = {
        t004("triggers/bad.toml:2",
             "no army `ghosts`: a spawn_army of this package or a scenario army"),
        t004("triggers/bad.toml:4", "no building `tower` in the scenario"),
        t004("triggers/bad.toml:6", "unit `dragon` does not resolve"),
        t004("triggers/bad.toml:8", "unit `other:wolf` does not resolve"),
        t004("triggers/bad.toml:10", "unit `ka:item/ring` does not resolve"),
        t004("triggers/bad.toml:12", "item `ka:item/crown` does not resolve"),
        t004("triggers/bad.toml:14", "spell `fire` is not a base spell"),
        t004("triggers/bad.toml:16", "spell `ka:spell/doom` does not resolve"),
        t004("triggers/bad.toml:18", "no dialog `missing`"),
        t005("triggers/bad.toml:20", "hero_figure"),
        t005("triggers/bad.toml:22", "army_figure"),
        t005("triggers/bad.toml:24", "victory_to"),
        t005("triggers/bad.toml:26", "travel"),
        t005("triggers/bad.toml:28", "end_campaign"),
        t005("triggers/bad.toml:30", "start_battle with rules = \"lua:siege\" (a field battle)"),
        {"triggers/bad.toml:32", "variable `ghost_var` is not declared", "V001"},
        {"triggers/bad.toml:34", "unit `giant` has an id above 255: not supported yet", ""},
        {"triggers/bad.toml:36",
         "sim_victory is not supported yet (Morvek Studio round 2026-12-01)", ""},
        {"triggers/bad.toml:38", "more named characters than the package can hold (56)", ""},
        t004("dialogs/d.toml:7", "unit `ka:nobody` does not resolve"),
    };
    EXPECT_EQ(errors_of(p), want);
}

// One trigger each: which of its problems is reported, if any.
TEST(StoryCompile, ResolutionOrderAndFirstProblem) {
    struct Case {
        const char* what;
        pt::Trigger trigger;
        // Empty when the trigger must compile. Naming an unknown dialog in dialog_choice is such a
        // case, although opening an unknown dialog is an error.
        std::vector<StoryError> errors;
    };
    const std::string at = "triggers/main.toml:3";
    const Case cases[] = {
        {"army_arrives: the building before the army",
         on("a", pe::ArmyArrives{"ghosts", std::nullopt, "tower"}),
         {t004(at, "no building `tower` in the scenario")}},
        {"army_arrives at a cell: the army",
         on("a", pe::ArmyArrives{"ghosts", pt::Cell{1, 2}, std::nullopt}),
         {t004(at, "no army `ghosts`: a spawn_army of this package or a scenario army")}},
        {"start_battle: the rules before the army",
         on("a", pe::GameStart{}, {pa::StartBattle{"ghosts", "lua:siege"}}),
         {t005(at, "start_battle with rules = \"lua:siege\" (a field battle)")}},
        {"start_battle by the older game's rules: the army",
         on("a", pe::GameStart{}, {pa::StartBattle{"ghosts", "ka"}}),
         {t004(at, "no army `ghosts`: a spawn_army of this package or a scenario army")}},
        {"start_battle without rules",
         on("a", pe::GameStart{}, {pa::StartBattle{"wolves", ""}}),
         {}},
        {"dialog_choice naming nothing", on("a", pe::DialogChoice{"nope", "never"}), {}},
        {"spawn_army: the second troop",
         on("a", pe::GameStart{},
            {pa::SpawnArmy{.id = "raiders",
                           .troops = {ka("peasant"), own("dragon"), own("wyrm")}}}),
         {t004(at, "unit `dragon` does not resolve")}},
        {"victory with next",
         on("a", pe::GameStart{}, {pa::Victory{}, pa::VictoryTo{"second"}}),
         {t005(at, "victory_to")}},
        {"the event's army before an action's item",
         on("a", pe::HeroMeetsArmy{"ghosts"}, {pa::GiveItem{own("crown")}}),
         {t004(at, "no army `ghosts`: a spawn_army of this package or a scenario army")}},
        {"conditions stop at the first failure",
         on("a", pe::GameStart{}, {pa::GiveItem{own("crown")}},
            {pc::ArmyAlive{"ghosts"}, pc::BuildingOwner{"tower", 2}}),
         {t004(at, "no army `ghosts`: a spawn_army of this package or a scenario army")}},
        {"has_named_unit: the unit, then the holder",
         on("a", pe::GameStart{}, {},
            {pc::HasNamedUnit{"bran", own("dragon"), pt::holder::Garrison{"tower"}}}),
         {t004(at, "unit `dragon` does not resolve")}},
        {"a garrison holder",
         on("a", pe::GameStart{}, {pa::GiveXp{5, pt::holder::Garrison{"tower"}}}),
         {t004(at, "no building `tower` in the scenario")}},
        {"teleport_army to a building",
         on("a", pe::GameStart{}, {pa::TeleportArmy{"wolves", {0, 0}, "tower"}}),
         {t004(at, "no building `tower` in the scenario")}},
        {"army_goal to a building",
         on("a", pe::GameStart{}, {pa::ArmyGoal{"wolves", pt::goal::GoToBuilding{"tower"}}}),
         {t004(at, "no building `tower` in the scenario")}},
        {"add_units: a garrison, then the troops",
         on("a", pe::GameStart{}, {pa::AddUnits{"keep", pa::Of::Building, {own("dragon")}}}),
         {t004(at, "unit `dragon` does not resolve")}},
        {"a spell alias as an item",
         on("a", pe::GameStart{}, {pa::GiveItem{ka_spell("haste")}}),
         {t004(at, "item `ka:spell/haste` does not resolve")}},
        {"an undeclared variable in an action",
         on("a", pe::GameStart{}, {pa::RandomVar{"dice", 1, 6}}),
         {{at, "variable `dice` is not declared", "V001"}}},
    };
    for (const Case& c : cases) {
        // A fresh package for each case, with no variables or dialogs, so a spawned army of one
        // case cannot make the name known in the next.
        Package p;
        add(p, 3, c.trigger);
        EXPECT_EQ(errors_of(p), c.errors) << c.what;
    }
}

// One trigger takes many kinds of action and condition through the compiler, so each compiled form
// can be checked against its source at the same position in the list.
TEST(StoryCompile, ActionsAndConditionsCompile) {
    Package p;
    // Set and RandomVar below use "x"; without the declaration the trigger would fail with V001
    // and nothing else could be checked.
    p.vars = declared({{"x", integer(0)}});
    add(p, 1, dialog("d"));
    add(p, 3,
        on("all", pe::HeroEnters{rt::Area{1, 2, 3, 4}},
           {pa::Set{"x", integer(2)}, pa::RandomVar{"x", -3, 3}, pa::GiveGold{-50},
            pa::GiveXp{10, pt::holder::Army{"wolves"}}, pa::TeleportHero{{7, 8}},
            pa::TeleportArmy{"bandits", {9, 9}, std::nullopt},
            pa::SetRelation{"bandits", pa::Of::Army, 0, -3},
            pa::AddUnits{"wolves", pa::Of::Army, {ka("peasant")}},
            pa::CastOnArmy{ka_spell("haste"), pt::holder::Pack{}, 60},
            pa::CastOnArmy{ka_spell("haste"), pt::holder::Player{}, std::nullopt},
            pa::RemoveSpells{pt::holder::Named{"bran"}}, pa::Defeat{},
            pa::ArmyGoal{"wolves", pt::goal::GoTo{{3, 4}}},
            pa::ArmyGoal{"wolves", pt::goal::Attack{"bandits"}},
            pa::ArmyGoal{"wolves", pt::goal::Clear{}}, pa::ArmySpeed{"wolves", 250},
            pa::Quest{"q", "quest.title", "Find it"}, pa::CompleteQuest{"q"}, pa::RestoreArmy{}},
           {pc::HeroAt{rt::Cell{1, 1}}, pc::ArmyAt{"wolves", rt::Cell{2, 2}},
            pc::ArmyAt{"wolves", rt::Area{2, 2, 3, 3}}, pc::Gold{5, rt::Compare::Lt},
            pc::HasSpell{ka_spell("haste"), pt::holder::Army{"bandits"}, true},
            pc::HasNamedUnit{"bran", own("squire"), pt::holder::Pack{}, false}}));
    const Compiled r = build(p);
    ASSERT_TRUE(r) << testing::PrintToString(r.error());
    ASSERT_EQ(r->triggers.size(), 1u);
    const rt::Trigger& t = r->triggers[0];
    EXPECT_EQ(t.when, (rt::When{rt::HeroEnters{rt::Area{1, 2, 3, 4}}}));
    // "wolves" is 3, "bandits" 7 and the spell "haste" also 3; armies and spells are numbered
    // apart. "bran" is the first named character met, hence 200.
    EXPECT_EQ(t.conds, (std::vector<rt::Cond>{
                           rt::HeroAt{rt::Cell{1, 1}}, rt::ArmyAt{3, rt::Cell{2, 2}},
                           rt::ArmyAt{3, rt::Area{2, 2, 3, 3}}, rt::Gold{5, rt::Compare::Lt},
                           rt::HasSpell{3, rt::Army{7}, true},
                           rt::HasNamedUnit{200, 40, rt::Pack{}, false}}));
    // Some actions change shape on the way: Defeat becomes End with an ending, the Clear goal
    // becomes an army goal with no value, and teleport_army without a building becomes a move to
    // its cell.
    EXPECT_EQ(t.acts, (std::vector<rt::Act>{
                          rt::Set{"x", integer(2)},
                          rt::RandomVar{"x", -3, 3},
                          rt::GiveGold{-50},
                          rt::GiveXp{10, rt::Army{3}},
                          rt::TeleportHero{{7, 8}},
                          rt::TeleportArmy{7, rt::Cell{9, 9}},
                          rt::SetRelation{rt::OfArmy{7}, 0, -3},
                          rt::AddUnits{rt::OfArmy{3}, {1}},
                          rt::CastOnArmy{3, rt::Pack{}, 60},
                          rt::CastOnArmy{3, rt::Player{}, std::nullopt},
                          rt::RemoveSpells{rt::Named{200}},
                          rt::End{rt::Ending::Defeat},
                          rt::SetArmyGoal{3, rules::ai::GoTo{{3, 4}}},
                          rt::SetArmyGoal{3, rules::ai::Attack{rules::ai::ArmyTarget{7}}},
                          rt::SetArmyGoal{3, std::nullopt},
                          rt::ArmySpeed{3, 250},
                          rt::Quest{"q", "quest.title", "Find it"},
                          rt::CompleteQuest{"q"},
                          rt::RestoreArmy{},
                      }));
    EXPECT_TRUE(r->dialogs.empty());  // no action opens it
    // Army names are gathered as references are resolved, so "guard", which no action or condition
    // names, is not listed.
    EXPECT_EQ(r->army_names, (std::map<std::uint8_t, std::string>{{3, "wolves"}, {7, "bandits"}}));
}

// Spawned ids take the codes 200 to 255 in the order they are met, 56 in all. Both runs fill them
// with s0 to s55 and differ in the 57th id.
TEST(StoryCompile, SpawnedCodesStopAt56) {
    for (const char* last : {"s56", "bandits"}) {
        Package p;
        std::vector<pt::Action> spawns;
        for (int i = 0; i < 56; ++i) spawns.push_back(pa::SpawnArmy{.id = "s" + std::to_string(i)});
        spawns.push_back(pa::SpawnArmy{.id = last});
        spawns.push_back(pa::RemoveArmy{"s0"});  // an id seen again keeps its code
        add(p, 2, on("spawn", pe::GameStart{}, spawns));
        const Compiled r = build(p);
        // The string_view makes this a comparison of characters; comparing two const char* with ==
        // would compare addresses.
        if (std::string_view(last) == "s56") {
            // With the codes used up, an id the map does not have is reported as an unknown army,
            // not as a limit that was passed.
            EXPECT_EQ(errors_of(p),
                      (std::vector<StoryError>{
                          t004("triggers/main.toml:2",
                               "no army `s56`: a spawn_army of this package or a scenario army")}));
            continue;
        }
        // A 57th id that the map has is that map army.
        ASSERT_TRUE(r) << testing::PrintToString(r.error());
        const auto& acts = r->triggers.at(0).acts;
        // The actions keep their positions: 0 to 55 are the first spawns, 56 is "bandits" and 57
        // the removal of "s0". Spawn i has code 200 + i, so number 55 reaches the top code 255.
        EXPECT_EQ(std::get<rt::SpawnArmy>(acts[0]).army, 200);
        EXPECT_EQ(std::get<rt::SpawnArmy>(acts[55]).army, 255);
        EXPECT_EQ(std::get<rt::SpawnArmy>(acts[56]).army, 7);
        EXPECT_EQ(std::get<rt::RemoveArmy>(acts[57]).army, 200);
        // The 56 spawned armies and "bandits", which keeps its map code 7.
        EXPECT_EQ(r->army_names.size(), 57u);
        EXPECT_EQ(r->army_names.at(7), "bandits");
        EXPECT_EQ(r->army_names.at(255), "s55");
    }
}

// The trigger of "south" names an unknown army in its event and in its action. Were it compiled,
// build() would return errors and no story.
TEST(StoryCompile, OtherMapsTriggersAreNotCompiled) {
    Package p;
    add(p, 1, on_map("south", on("away", pe::ArmyDefeated{"ghosts"}, {pa::RemoveArmy{"ghosts"}})));
    add(p, 2, on_map("north", on("here", pe::GameStart{})));
    add(p, 3, on("everywhere", pe::DayStart{}));
    const Compiled r = build(p);
    ASSERT_TRUE(r) << testing::PrintToString(r.error());
    ASSERT_EQ(r->triggers.size(), 2u);
    EXPECT_EQ(r->triggers[0].id, "here");
    EXPECT_EQ(r->triggers[1].id, "everywhere");
    EXPECT_EQ(r->map_bound, (std::set<std::string>{"here"}));
}

// Each dialog that must stay out has a speaker that does not resolve, so compiling one too many
// would show as an extra error.
TEST(StoryCompile, OnlyReachableDialogsAreCompiled) {
    Package p;
    add(p, 1, on("open", pe::GameStart{}, {pa::OpenDialog{"first"}}));
    // The ending is refused as unsupported, and still its dialog "finale" counts as opened. The
    // refusal does not hide the problem inside that dialog.
    add(p, 2, on("finish", pe::GameStart{}, {pa::Ending{"finale"}}));
    add(p, 3, on_map("south", on("away", pe::GameStart{}, {pa::OpenDialog{"southern"}})));
    add(p, 10, dialog("first", {choice("on", {pa::OpenDialog{"second"}})}));
    add(p, 20, dialog("second", {}, own("dragon")));
    add(p, 30, dialog("finale", {}, own("wyrm")));
    add(p, 40, dialog("lonely", {}, own("ghost")));
    add(p, 50, dialog("southern", {}, own("ghost")));
    EXPECT_EQ(errors_of(p), (std::vector<StoryError>{
                                t005("triggers/main.toml:2", "end_campaign"),
                                t004("dialogs/talk.toml:20", "unit `dragon` does not resolve"),
                                t004("dialogs/talk.toml:30", "unit `wyrm` does not resolve")}));
}

TEST(StoryCompile, DialogsOfTheSameIdAreBothTaken) {
    // The first dialog of an id decides what it opens.
    Package p;
    add(p, 1, on("open", pe::GameStart{}, {pa::OpenDialog{"dup"}}));
    add(p, 10, dialog("dup", {choice("a", {})}));
    add(p, 20, dialog("dup", {choice("b", {pa::OpenDialog{"hidden"}})}));
    // Opened by the second "dup" alone. Its unknown speaker would make the compile fail if that
    // second dialog were followed too.
    add(p, 30, dialog("hidden", {}, own("ghost")));
    const Compiled r = build(p);
    ASSERT_TRUE(r) << testing::PrintToString(r.error());
    ASSERT_EQ(r->dialogs.size(), 2u);
    EXPECT_EQ(r->dialogs[0].choices.at(0).id, "a");
    EXPECT_EQ(r->dialogs[1].choices.at(0).id, "b");
}

TEST(StoryCompile, TextsFallBack) {
    Package p;
    add(p, 1, on("t", pe::GameStart{}, {pa::GiveUnit{ka("knight"), "bran"}}));
    // English is asked for and not there. The German table is taken although the Russian one is
    // written first, since the map sorts "de" before "ru".
    p.texts = {{"ru", {{"named.bran", "Бран"}}}, {"de", {{"named.bran", "Bran DE"}}}};
    Compiled r = build(p, 5, "en");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->texts, (std::map<std::string, std::string>{{"named.bran", "Bran DE"}}));
    EXPECT_EQ(r->named, (std::vector<std::string>{"Bran DE"}));

    // With no language at all the compile still succeeds, and the character's id takes the place
    // of a name.
    p.texts.clear();
    r = build(p, 5, "en");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->texts.empty());
    EXPECT_EQ(r->named, (std::vector<std::string>{"bran"}));
}

TEST(StoryCompile, NamedText) {
    struct Case {
        std::map<std::string, std::string> texts;
        const char* want;
    };
    // The exact key "named.bran" wins, then the one with the map's prefix, then the first key in
    // sorted order that ends in ".named.bran". Keys that merely look alike, such as
    // "intro.named.brandon" or "named.bran.x", do not count, and the id itself is the last resort.
    const Case cases[] = {
        {{{"intro.named.bran", "intro"}, {"zeta.named.bran", "zeta"}}, "intro"},
        {{{"intro.named.bran", "intro"}, {"north.named.bran", "north"}}, "north"},
        {{{"named.bran", "plain"}, {"north.named.bran", "north"}}, "plain"},
        {{{"intro.named.brandon", "brandon"}, {"named.bran.x", "x"}, {"south.named", "s"}}, "bran"},
        {{}, "bran"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::compile::named_text(c.texts, "bran", "north"), c.want) << c.want;
    }
}

TEST(StoryCompile, NamedCharactersNumberedByTheFirstPass) {
    // "ann" is met first in a trigger of another map, "cid" only behind the
    // first problem of a dialog the map never opens, so never.
    Package p;
    add(p, 1, on_map("south", on("s", pe::GameStart{}, {pa::GiveUnit{ka("peasant"), "ann"}})));
    // "bob" comes before "ann" here, yet ends as 201 and she as 200: the trigger of "south" was
    // counted first, and a character met again keeps the first code.
    add(p, 2, on("n", pe::GameStart{}, {pa::RemoveUnit{"bob"}, pa::RemoveUnit{"ann"}}));
    add(p, 10, dialog("away", {choice("c", {pa::RemoveUnit{"cid"}})}, own("ghost")));
    const Compiled r = build(p);
    ASSERT_TRUE(r) << testing::PrintToString(r.error());
    EXPECT_EQ(r->named, (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(r->triggers.at(0).acts, (std::vector<rt::Act>{rt::RemoveUnit{201, rt::Player{}},
                                                            rt::RemoveUnit{200, rt::Player{}}}));
}

// goal_text looks names up in the story, so one army and one building are enough to show both the
// known and the unknown code.
TEST(StoryGoalText, Describes) {
    rt::Story s;
    s.army_names = {{3, "wolves"}};
    s.building_names = {{12, "keep"}};
    namespace ai = rules::ai;
    struct Case {
        ai::Goal goal;
        const char* text;
    };
    // A code without a name prints as # and the number, so 99 gives "go_to_building #99". A patrol
    // tells how many cells it has, not which.
    const Case cases[] = {
        {ai::GoTo{{3, 4}}, "go_to [3, 4]"},
        {ai::GoToBuilding{12}, "go_to_building keep"},
        {ai::GoToBuilding{99}, "go_to_building #99"},
        {ai::Follow{ai::HeroTarget{}}, "follow hero"},
        {ai::Follow{ai::ArmyTarget{3}}, "follow wolves"},
        {ai::Follow{ai::ArmyTarget{9}}, "follow #9"},
        {ai::Attack{ai::ArmyTarget{3}}, "attack wolves"},
        {ai::Patrol{{{1, 1}, {2, 2}}}, "patrol through 2 cells"},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::goal_text(s, c.goal), c.text);
}

}  // namespace story_compile_test
