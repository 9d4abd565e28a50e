/*
 * Tests the set of optional rules in its three forms: ExperimentalRules, the plain switches the
 * game works with; RulesWire, the saved form in which a key may be absent; and the JSON text. The
 * SWITCHES table ties the keys, fields and inherited bits together, and many tests loop over it,
 * so a new row is covered at once. The central rule is that six of the fixes count as on and
 * inherited when a saved form doesn't mention them. Reading fills in that rule and writing must
 * keep enough to get the same set back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../helpers.h"
#include "record/record.h"
#include "rules/content/content.h"

namespace {

using rules::content::ExperimentalRules;
using rules::content::Group;
using rules::content::RulesWire;
using rules::content::SWITCHES;

// One bit for each of the six fixes in SIX. The tests below show bless_once as 1, merchant_item as
// 8 and building_store as 32.
constexpr std::uint32_t ALL_INHERITED = 63;

// Lists the keys in the order of SWITCHES, whatever order they were set in. Expected lists in this
// file must therefore follow the table's order too, which is not the order of the keys in the
// saved text.
std::vector<std::string> on_keys(const ExperimentalRules& r) {
    std::vector<std::string> out;
    for (const auto& s : SWITCHES) {
        if (s.get(r)) out.emplace_back(s.key);
    }
    return out;
}

// The fixes that are on when a saved form leaves them out, in table order. They are also what the
// list of inherited keys looks like when all the bits are set.
const std::vector<std::string> SIX = {"bless_once",    "undead_poison_immune", "unlimited_spells",
                                      "merchant_item", "rear_service_flat",    "building_store"};

TEST(Switches, Table) {
    std::set<std::string_view> keys;
    std::uint32_t bits = 0;
    int fixes = 0;
    for (const auto& s : SWITCHES) {
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
        // A bit shared by two rows would make their inherited marks impossible to tell apart. Rows
        // that can't be inherited have 0 here and pass.
        EXPECT_EQ(bits & s.inherited_bit, 0u) << s.key;
        bits |= s.inherited_bit;
        // Adds 1 for a fix and 0 for any other group.
        fixes += s.group == Group::Fix;
        // Each row reads and writes its own field and nothing else.
        ExperimentalRules r;
        s.set(r, true);
        // Comparing the whole list catches a row wired to the wrong field as well as one that sets
        // two.
        EXPECT_EQ(on_keys(r), std::vector<std::string>{std::string(s.key)});
        EXPECT_EQ(r.inherited, 0u);
        EXPECT_TRUE(s.get(r));
    }
    EXPECT_EQ(fixes, 12);
    EXPECT_EQ(bits, ALL_INHERITED);
    // The keys are looked up by name, so a renamed key fails here rather than quietly dropping out
    // of the inherited set.
    for (const std::string& k : SIX) {
        const auto it = std::find_if(SWITCHES.begin(), SWITCHES.end(),
                                     [&](const auto& s) { return s.key == k; });
        ASSERT_NE(it, SWITCHES.end());
        EXPECT_NE(it->inherited_bit, 0u) << k;
    }
}

TEST(Switches, FirstOnSkipsInheritedFixes) {
    ExperimentalRules r;
    EXPECT_EQ(r.first_on_in(false), std::nullopt);
    EXPECT_EQ(r.first_on_in(true), std::nullopt);

    r.merchant_item = true;
    // The bit of merchant_item. An inherited fix is passed over, so although it is on there is
    // nothing to report; clearing the mark further down brings its title back.
    r.inherited = 8;
    EXPECT_EQ(r.first_on_in(false), std::nullopt);
    r.keep_xp = true;
    EXPECT_EQ(r.first_on_in(false), "Experience kept on promotion");
    r.inherited = 0;
    // Both fixes are on and neither is inherited now. The merchant's comes first in the table, so
    // it wins over keep_xp.
    EXPECT_EQ(r.first_on_in(false), "Merchant discount from an item");
    // The argument picks the group: false looks at the fixes, true at the others, and the fixes
    // switched on so far don't show there.
    EXPECT_EQ(r.first_on_in(true), std::nullopt);

    r.undying_units = true;
    r.six_cells = true;
    // The first one in table order is given, not the first one that was set.
    EXPECT_EQ(r.first_on_in(true), "Six equipment cells");
}

TEST(Switches, PresetsAndSetFixes) {
    ExperimentalRules r;
    // Three answers: false when all fixes are off, true when all are on, and empty for a mixture.
    EXPECT_EQ(r.preset(), false);
    r.free_units = true;  // a cheat plays no part
    EXPECT_EQ(r.preset(), false);

    r = RulesWire{}.rules();  // six fixes on, inherited
    EXPECT_EQ(r.preset(), std::nullopt);
    r.set_fixes(true);
    // set_fixes(true) turns on the fixes that were off but leaves the inherited marks alone. That
    // is why the first one reported next is "Faster AI", which has no such mark, and not one of
    // the six.
    EXPECT_EQ(r.preset(), true);
    EXPECT_EQ(r.inherited, ALL_INHERITED);
    EXPECT_EQ(r.first_on_in(false), "Faster AI");
    EXPECT_FALSE(r.free_units);

    r.two_potions = true;
    r.set_fixes(false);
    EXPECT_EQ(r.preset(), false);
    // Only the fixes go off. A switch of the other group, here two_potions, keeps its value.
    EXPECT_EQ(on_keys(r), std::vector<std::string>{"two_potions"});
    EXPECT_EQ(r.inherited, ALL_INHERITED);
}

// Reading: a saved form as the reader gives it, and the set it stands for.
TEST(RulesWire, Reading) {
    struct Case {
        const char* what;
        RulesWire wire;
        std::vector<std::string> on;
        std::uint32_t inherited;
    };
    std::vector<Case> cases;
    // Nothing was said about the six fixes, so all of them are on and marked.
    cases.push_back({"empty record", {}, SIX, ALL_INHERITED});
    {
        RulesWire w;
        // Two things are kept apart here: the value given is false and is obeyed, while the list
        // still marks the fix as inherited. The other five are absent and so are marked as well.
        w.bless_once = false;
        w.inherited = {"bless_once"};
        cases.push_back({"off and inherited",
                         w,
                         {"undead_poison_immune", "unlimited_spells", "merchant_item",
                          "rear_service_flat", "building_store"},
                         ALL_INHERITED});
    }
    {
        RulesWire w;
        for (auto f : {&RulesWire::bless_once, &RulesWire::undead_poison_immune,
                       &RulesWire::unlimited_spells, &RulesWire::merchant_item,
                       &RulesWire::rear_service_flat, &RulesWire::building_store}) {
            w.*f = false;
        }
        // None of these sets a bit: fast_ai is a real key but can't be inherited, "x" is unknown,
        // and the match is case sensitive.
        w.inherited = {"fast_ai", "x", "BLESS_ONCE"};
        cases.push_back({"other inherited texts", w, {}, 0});
        w.bless_once = true;
        cases.push_back({"present fix is not inherited", w, {"bless_once"}, 0});
    }
    // Gives all six fixes an explicit false, so that they neither come on by default nor get
    // marked. The cases built on it then show the effect of the one key they set.
    auto with_fixes_off = [] {
        RulesWire w;
        w.bless_once = w.undead_poison_immune = w.unlimited_spells = w.merchant_item =
            w.rear_service_flat = w.building_store = false;
        return w;
    };
    {
        RulesWire w = with_fixes_off();
        // The older keys are translated: multiple_amulets and multiple_rings stand for
        // unlimited_items and also for six_cells, unless six_cells is given itself, as in the next
        // case. multiple_weapons stands for unlimited_items alone.
        w.multiple_amulets = true;
        cases.push_back({"multiple amulets", w, {"unlimited_items", "six_cells"}, 0});
        w = with_fixes_off();
        w.multiple_rings = true;
        w.six_cells = false;
        cases.push_back({"six cells given", w, {"unlimited_items"}, 0});
        w = with_fixes_off();
        w.multiple_weapons = true;
        cases.push_back({"multiple weapons", w, {"unlimited_items"}, 0});
        w = with_fixes_off();
        w.no_duplicate_items = false;
        cases.push_back({"duplicates not refused", w, {"unlimited_items"}, 0});
        // This and the next case go on with the same w instead of a fresh one. Each push_back
        // stores a copy, so changing w afterwards doesn't touch the cases already added.
        w.no_duplicate_items = true;
        cases.push_back({"duplicates refused", w, {}, 0});
        // The order of precedence for duplicates: allow_duplicate_items is heeded before
        // no_duplicate_items, and unlimited_items itself before both. With both older keys false,
        // "allow" says no and wins, so the switch stays off.
        w.allow_duplicate_items = false;
        w.no_duplicate_items = false;
        cases.push_back({"allow wins over no", w, {}, 0});
        w = with_fixes_off();
        w.unlimited_items = true;
        w.allow_duplicate_items = false;
        cases.push_back({"the switch wins", w, {"unlimited_items"}, 0});
        w = with_fixes_off();
        w.keep_xp = false;
        cases.push_back({"keep_xp false", w, {}, 0});
        w.keep_xp = true;
        cases.push_back({"keep_xp true", w, {"keep_xp"}, 0});
        w = with_fixes_off();
        w.simultaneous_bonuses = w.two_potions = w.free_units = w.auto_promotion = w.undying_units =
            w.fast_ai = w.death_curse_counter = w.no_corpse_garrison = w.strict_initiative =
                w.arrange_new_units = true;
        cases.push_back({"plain switches",
                         w,
                         {"fast_ai", "death_curse_counter", "no_corpse_garrison",
                          "strict_initiative", "arrange_new_units", "simultaneous_bonuses",
                          "two_potions", "free_units", "auto_promotion", "undying_units"},
                         0});
    }
    for (const Case& k : cases) {
        const ExperimentalRules r = k.wire.rules();
        EXPECT_EQ(on_keys(r), k.on) << k.what;
        EXPECT_EQ(r.inherited, k.inherited) << k.what;
    }
}

TEST(RulesWire, WritingAndReadingBack) {
    // All off: every fix present and false, nothing optional.
    const RulesWire off = RulesWire::from(ExperimentalRules{});
    // A fresh RulesWire has its optional keys absent. The seven set below must be written even
    // when false: a missing fix would read back as on, and a missing six_cells could be derived
    // from an older key.
    RulesWire want;
    want.six_cells = want.bless_once = want.undead_poison_immune = want.unlimited_spells =
        want.merchant_item = want.rear_service_flat = want.building_store = false;
    EXPECT_EQ(off, want);

    // Inherited keys in table order, whatever order they were read in.
    RulesWire read;
    read.bless_once = false;
    // Out of order on purpose, and with four of the six fixes not mentioned at all. Those four are
    // marked because they are absent, so the written list is the whole of SIX in table order.
    read.inherited = {"building_store", "bless_once"};
    const ExperimentalRules r = read.rules();
    const RulesWire written = RulesWire::from(r);
    EXPECT_EQ(written.inherited, SIX);
    EXPECT_EQ(written.bless_once, false);
    EXPECT_EQ(written.building_store, true);
    // keep_xp is written only when it is on; false becomes an absent key, which reads back as
    // false.
    EXPECT_EQ(written.keep_xp, std::nullopt);

    // Every single switch and every inherited bit survives a round trip.
    for (const auto& s : SWITCHES) {
        ExperimentalRules one;
        s.set(one, true);
        // For rows that can't be inherited this is 0, so the round trip also covers sets without
        // marks.
        one.inherited = s.inherited_bit;
        EXPECT_EQ(RulesWire::from(one).rules(), one) << s.key;
    }
    ExperimentalRules all;
    for (const auto& s : SWITCHES) s.set(all, true);
    all.inherited = ALL_INHERITED;
    EXPECT_EQ(RulesWire::from(all).rules(), all);
    EXPECT_EQ(RulesWire::from(all).keep_xp, true);
}

// --- The saved text ------------------------------------------------------------

const std::string ALL_OFF =
    R"({"simultaneous_bonuses":false,"two_potions":false,"six_cells":false,)"
    R"("unlimited_items":false,"free_units":false,"auto_promotion":false,)"
    R"("undying_units":false,"fast_ai":false,"bless_once":false,"undead_poison_immune":false,)"
    R"("unlimited_spells":false,"merchant_item":false,"rear_service_flat":false,)"
    R"("building_store":false,"death_curse_counter":false})";

// Returns a marker instead of failing when the text is accepted, so that a case that should have
// been refused shows "(read)" in the test's output.
std::string error_of(std::string_view text) {
    const auto r = record::from_text<ExperimentalRules>(text);
    return r ? "(read)" : record::message(r.error());
}

// Saved texts are compared byte for byte, so the order of the keys and the lack of spaces are part
// of the format. Keys that are left out when off, such as no_corpse_garrison and keep_xp, must not
// show up at all. Both forms of the rules must give the same text.
TEST(RulesText, AllOffByteForByte) {
    EXPECT_EQ(record::to_text(ExperimentalRules{}), ALL_OFF);
    EXPECT_EQ(record::to_text(RulesWire::from(ExperimentalRules{})), ALL_OFF);
}

TEST(RulesText, OptionalKeysAndOrder) {
    ExperimentalRules r;
    r.keep_xp = true;
    r.arrange_new_units = true;
    r.no_corpse_garrison = true;
    // The bits of building_store and bless_once. The first has its switch on and the second off,
    // which shows that the marks are written apart from the values.
    r.inherited = 32 | 1;
    r.building_store = true;
    EXPECT_EQ(record::to_text(r),
              R"({"simultaneous_bonuses":false,"two_potions":false,"six_cells":false,)"
              R"("unlimited_items":false,"free_units":false,"auto_promotion":false,)"
              R"("undying_units":false,"fast_ai":false,"bless_once":false,)"
              R"("undead_poison_immune":false,"unlimited_spells":false,"merchant_item":false,)"
              R"("rear_service_flat":false,"building_store":true,"death_curse_counter":false,)"
              R"("no_corpse_garrison":true,"arrange_new_units":true,"keep_xp":true,)"
              R"("inherited":["bless_once","building_store"]})");
}

TEST(RulesText, Reading) {
    struct Case {
        const char* text;
        std::vector<std::string> on;
        std::uint32_t inherited;
    };
    // SIX without bless_once, for the cases that switch it off.
    const std::vector<std::string> five = {"undead_poison_immune", "unlimited_spells",
                                           "merchant_item", "rear_service_flat", "building_store"};
    // For the six fixes and keep_xp null means the same as absent. Unknown keys are skipped, even
    // when they are nested or repeated, and "Fast_AI" counts as unknown because of its capitals.
    // An array is read by position in the order of the written keys: the first true is
    // simultaneous_bonuses, the null falls on six_cells and the eighth value is fast_ai; the
    // positions left out act like absent keys.
    const std::vector<Case> cases = {
        {"{}", SIX, ALL_INHERITED},
        {"[]", SIX, ALL_INHERITED},
        {" { \"Fast_AI\" : true , \"x\": {\"y\": [1, null]}, \"x\": 2 } ", SIX, ALL_INHERITED},
        {R"({"bless_once":false})", five, ALL_INHERITED - 1},
        {R"({"bless_once":null})", SIX, ALL_INHERITED},
        {R"({"bless_once":false,"inherited":["bless_once"]})", five, ALL_INHERITED},
        {R"({"multiple_amulets":true})",
         [] {
             auto v = SIX;
             v.insert(v.end(), {"unlimited_items", "six_cells"});
             return v;
         }(),
         ALL_INHERITED},
        {R"({"keep_xp":null,"inherited":[]})", SIX, ALL_INHERITED},
        {ALL_OFF.c_str(), {}, 0},
        {"[true,false,null,false,false,false,false,true]",
         [] {
             std::vector<std::string> v = {"fast_ai"};
             v.insert(v.end(), SIX.begin() + 0, SIX.end());
             v.push_back("simultaneous_bonuses");
             return v;
         }(),
         ALL_INHERITED},
    };
    for (const Case& k : cases) {
        const auto r = record::from_text<ExperimentalRules>(k.text);
        ASSERT_TRUE(r) << k.text << ": " << record::message(r.error());
        EXPECT_EQ(on_keys(*r), k.on) << k.text;
        EXPECT_EQ(r->inherited, k.inherited) << k.text;
    }
    // The same keys from a value tree.
    const auto tree = record::parse(R"({"bless_once":false,"six_cells":true})");
    ASSERT_TRUE(tree);
    const auto from_tree = record::from_value<ExperimentalRules>(*tree);
    ASSERT_TRUE(from_tree);
    EXPECT_FALSE(from_tree->bless_once);
    EXPECT_TRUE(from_tree->six_cells);
    EXPECT_EQ(from_tree->inherited, ALL_INHERITED - 1);
}

TEST(RulesText, ReadingFails) {
    // Known keys may not be repeated, even when both values are null. Null is refused for
    // two_potions and for the inherited list, although bless_once takes it. An array with more
    // elements than there are fields fails as well.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"fast_ai":true,"fast_ai":true})", "duplicate field `fast_ai`"},
        {R"({"bless_once":null,"bless_once":null})", "duplicate field `bless_once`"},
        {R"({"inherited":null})", "invalid type: null"},
        {R"({"fast_ai":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"two_potions":null})", "invalid type: null, expected a boolean"},
        {R"("rules")", "invalid type: string \"rules\", expected struct RulesWire"},
        {"[false,false,false,false,false,false,false,false,false,false,false,false,false,false,"
         "false,false,false,false,false,[],false,false,false,false,false,false]",
         "trailing characters"},
        {"{", "EOF while parsing"},
    };
    for (const auto& [text, want] : cases) {
        // Looks for the expected words anywhere in the message, so text around them doesn't
        // matter.
        EXPECT_NE(error_of(text).find(want), std::string::npos)
            << text << " gave " << error_of(text);
    }
}

TEST(RulesText, WrittenSetsReadBack) {
    const auto read = record::from_text<ExperimentalRules>(R"({"keep_xp":false})");
    ASSERT_TRUE(read);
    // An explicit false for keep_xp is read but not written back, so a text need not survive
    // reading and writing unchanged; the set of rules does.
    EXPECT_EQ(record::to_text(*read).find("keep_xp"), std::string::npos);

    for (const auto& s : SWITCHES) {
        ExperimentalRules one;
        s.set(one, true);
        // Without the mark a fix written as on would read back as simply on, so the mark has to
        // travel in the text's own inherited list.
        one.inherited = s.inherited_bit;
        const auto back = record::from_text<ExperimentalRules>(record::to_text(one));
        ASSERT_TRUE(back) << s.key;
        EXPECT_EQ(*back, one) << s.key;
    }
}

}  // namespace
