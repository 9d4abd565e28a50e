/*
 * Checks a whole map against the limits and references its records must keep, and turns issues
 * into readable text. One Checker collects the issues; a Validator built around it goes through
 * the map, objects, settings, hero starts, buildings, armies and points, and the Checker's own
 * event checks follow. A failed test is recorded and the work goes on, so a single call reports
 * problems from all of these parts. The self-check through the codec runs last, and only when no
 * error was found. The list is then sorted by severity, and display can turn each entry into a
 * line of text.
 */
#include "editor/validate/validate.h"

#include <algorithm>
#include <limits>

#include "base/text_case.h"
#include "editor/fields.h"
#include "editor/geometry.h"
#include "editor/palette.h"
#include "editor/validate/checker.h"
#include "editor/validate/self_check.h"
#include "runtime/i18n.h"

namespace editor::validate {

namespace {

using i18n::fill;
using i18n::tr;

constexpr std::uint32_t MAX_SIDE = 800;
constexpr std::size_t MAX_RECORDS = 255;  // buildings, armies, points
// The largest signed 16-bit number; it limits starting mana as well as gold.
constexpr std::uint32_t MAX_START_GOLD = 32767;
constexpr std::size_t MAX_LOCAL_EVENTS = 64;
// Limits the stored count of a point's events; the loop over the slots does not depend on it.
constexpr std::size_t POINT_EVENT_SLOTS = 10;
constexpr std::uint8_t MAX_RADIUS = 24;

// Turns a list index into an id counted from 1, held at the largest value T can store. For an
// 8-bit id, index 254 gives 255 and index 300 also gives 255, where a plain cast would wrap 301 to
// 45 and blame the wrong record.
template <class T>
T capped_id(std::size_t index) {
    return static_cast<T>(std::min<std::size_t>(index + 1, std::numeric_limits<T>::max()));
}

// Bridges may share cells with other buildings, so the overlap test leaves them out on both sides.
bool is_bridge(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(ka::kam::BuildingType::StoneBridge) ||
           kind == static_cast<std::uint8_t>(ka::kam::BuildingType::WoodenBridge);
}

// The cells a building covers: its body and the roof row above it.
geometry::CellRect box_of(const ka::kam::Building& b) {
    // The roof, when there is one, changes the top edge alone; left, right and bottom come from
    // the body.
    const geometry::Footprint f = geometry::Footprint::of(b.x, b.y, b.size_x, b.size_y);
    geometry::CellRect box = f.main;
    if (f.roof) box.top = f.roof->top;
    return box;
}

// All four edges belong to the rectangle, so touching cells count. Columns 2-4 and 4-6 overlap if
// their rows do, while 2-4 and 5-6 do not.
bool overlap(const geometry::CellRect& a, const geometry::CellRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Names shorter than four characters are refused first, because size() - 4 would wrap around. Case
// is ignored by lowering the name's letters, so KAM here must stay in lower case; the bare name
// ".kam" passes.
bool ends_in_kam(std::string_view name) {
    if (name.size() <= 3) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    constexpr std::string_view KAM = ".kam";
    return std::equal(tail.begin(), tail.end(), KAM.begin(),
                      [](char a, char b) { return base::ascii::lower(a) == b; });
}

// Holds the passes over every kind of record except events. Members are initialised in the order
// declared, so c must come before s, and s before width and height. When art is null, the tests
// against the game's pictures are skipped.
struct Validator {
    Checker& c;
    const palette::Palette* art;  // only a palette built from the game's art
    const ka::kam::Scenario& s = c.scenario;
    const std::uint32_t width = s.header.width;
    const std::uint32_t height = s.header.height;

    // Coordinates count from 0, so on a map 100 wide x = 99 is inside and x = 100 is outside.
    bool outside(std::uint32_t x, std::uint32_t y) const { return x >= width || y >= height; }

    void map() {
        const Place at = place::Map{};
        if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE) {
            c.error(at, fill(tr("map size {w}x{h}: each side must be 1-{max}"),
                             {{"w", width}, {"h", height}, {"max", MAX_SIDE}}));
        }
        // A bad size is reported above but does not end the pass, so the sides can be far over the
        // limit here. The product is taken in 64 bits because 70000 by 70000 would not fit in 32.
        const std::uint64_t need = std::uint64_t{width} * height;
        if (s.terrain.size() != need) {
            c.error(at, fill(tr("the terrain has {cells} cells, the size needs {need}"),
                             {{"cells", s.terrain.size()}, {"need", need}}));
        }
        if (width != height)
            c.warning(at, std::string(tr("the map is not square; every shipped map is")));
        // Stops at the first bad code, so a damaged terrain adds one error instead of one for each
        // cell.
        const auto bad = std::find_if(s.terrain.begin(), s.terrain.end(),
                                      [](std::uint8_t code) { return code > 15; });
        if (bad != s.terrain.end()) {
            c.error(at, fill(tr("terrain code {c} is not one of the 16 surfaces"), {{"c", *bad}}));
        }
    }

    void objects() {
        for (std::size_t i = 0; i < s.objects.size(); ++i) {
            const ka::kam::Object& o = s.objects[i];
            // Objects are placed by their index from 0, without a cap; display adds the 1.
            const Place at = place::Object{i};
            if (outside(o.x, o.y)) {
                c.error(at, fill(tr("object at ({x}, {y}) is outside the map"),
                                 {{"x", o.x}, {"y", o.y}}));
            }
            if (art && !art->has_object(o.object_class, o.picture)) {
                c.error(at,
                        fill(tr("the game has no picture for object class {class} sprite {sprite}"),
                             {{"class", o.object_class}, {"sprite", o.picture}}));
            }
        }
    }

    void settings() {
        const Place at = place::ScenarioSettings{};
        c.string(at, tr("title"), s.title);
        c.string(at, tr("description"), s.description);
        c.string(at, tr("campaign name"), s.campaign_name);
        c.string(at, tr("next map"), s.next_map);
        // An empty name is accepted and means no warning; any other must have the extension.
        if (!s.next_map.empty() && !ends_in_kam(s.next_map)) {
            c.warning(at, fill(tr("the next map \"{file}\" should be a .KAm file name"),
                               {{"file", s.next_map}}));
        }
        c.event_ref(at, tr("the victory event"), s.header.victory_event);
        c.event_ref(at, tr("the defeat event"), s.header.defeat_event);
        for (const auto& row : s.header.attitudes)
            c.relations(at, tr("the faction relations"), row);
        if (s.header.scenario_kind > 2) {
            c.error(at, fill(tr("scenario kind {kind} is not one of 0-2"),
                             {{"kind", s.header.scenario_kind}}));
        }
        // Going over the limit adds one error, and the loop below still checks all the characters.
        if (s.named_characters.size() > ka::kam::MAX_NAMED) {
            c.error(at, fill(tr("{n} named characters; at most 32 fit"),
                             {{"n", s.named_characters.size()}}));
        }
        for (std::size_t i = 0; i < s.named_characters.size(); ++i) {
            const ka::kam::NamedCharacter& n = s.named_characters[i];
            // Counted from 1, as armies and events refer to named characters.
            const std::size_t number = i + 1;
            c.unit(at, fill(tr("named character {n}"), {{"n", number}}), n.unit_kind);
            c.string(at, fill(tr("name of named character {n}"), {{"n", number}}), n.name);
        }
    }

    void hero_starts() {
        // The index k goes into the place, where display turns 0, 1 and 2 into the class names.
        for (std::uint8_t k = 0; k < s.header.classes.size(); ++k) {
            const ka::kam::HeroClass& h = s.header.classes[k];
            const Place at = place::HeroStart{k};
            if (outside(h.start_x, h.start_y)) {
                c.error(at, fill(tr("the start ({x}, {y}) is outside the map"),
                                 {{"x", h.start_x}, {"y", h.start_y}}));
            }
            c.building_ref(at, tr("the start building"), h.start_building);
            for (const auto& t : h.troops) c.unit(at, tr("starting troops"), t.kind);
            for (const auto a : h.artefacts) c.artefact(at, tr("starting artefacts"), a);
            for (const auto sp : h.spells) c.spell(at, tr("starting spells"), sp);
            // One error covers both amounts, so the message does not tell which is too high.
            if (h.gold > MAX_START_GOLD || h.mana > MAX_START_GOLD) {
                c.error(at, fill(tr("gold and mana must be at most {max} (the game reads 16 bits)"),
                                 {{"max", MAX_START_GOLD}}));
            }
        }
    }

    void buildings() {
        const std::size_t n = s.buildings.size();
        // Placed on the map, as no single building is at fault; the buildings past the limit are
        // still checked.
        if (n > MAX_RECORDS) {
            c.error(place::Map{}, fill(tr("{n} buildings; at most {max} can be referred to"),
                                       {{"n", n}, {"max", MAX_RECORDS}}));
        }
        // All boxes are computed before the first check, in the same order as the buildings,
        // because building(i) reads its own box and those of the buildings before it.
        std::vector<geometry::CellRect> boxes;
        boxes.reserve(n);
        for (const ka::kam::Building& b : s.buildings) boxes.push_back(box_of(b));
        for (std::size_t i = 0; i < n; ++i) building(i, boxes);
    }

    void building(std::size_t i, const std::vector<geometry::CellRect>& boxes) {
        const ka::kam::Building& b = s.buildings[i];
        const auto id = capped_id<std::uint16_t>(i);
        const Place at = place::Building{id};
        if (b.kind > 15) {
            c.error(at, fill(tr("building type {kind} is not one of 0-15"), {{"kind", b.kind}}));
        }
        if (b.size_x == 0 || b.size_y == 0) {
            c.error(at, std::string(tr("the footprint size must be at least 1x1")));
        }
        const geometry::CellRect& box = boxes[i];
        // A box can start left of or above the map, so its edges are signed and negative ones are
        // tested. Both sides of the other comparisons are widened to 64 bits, as mixing signed and
        // unsigned 32-bit numbers would misread a negative edge. On a map 100 wide, right = 99
        // fits and 100 does not.
        if (box.left < 0 || box.top < 0 || std::int64_t{box.right} >= std::int64_t{width} ||
            std::int64_t{box.bottom} >= std::int64_t{height}) {
            c.error(at,
                    fill(tr("the footprint of the {kind} at ({x}, {y}) reaches outside the map"),
                         {{"kind", palette::building_type_label(b.kind)}, {"x", b.x}, {"y", b.y}}));
        }
        // Looks back at earlier buildings only, so each pair is met once, at its later member. The
        // break keeps the first overlap alone: if three buildings share a cell, 2 and 3 both
        // report building 1, and 3 does not mention 2.
        if (i > 0 && !is_bridge(b.kind)) {
            for (std::size_t j = 0; j < i; ++j) {
                if (is_bridge(s.buildings[j].kind) || !overlap(boxes[j], box)) continue;
                c.warning(at, fill(tr("overlaps building {n}"), {{"n", j + 1}}));
                break;
            }
        }
        if (art) {
            const auto picture = art->picture(b.picture_type, b.variant);
            // A missing picture is an error; a picture of another size than the footprint is a
            // warning.
            if (!picture) {
                c.error(at, fill(tr("the game has no picture {variant} of type {kind}"),
                                 {{"variant", b.variant}, {"kind", b.picture_type}}));
            } else if (picture->width != b.size_x || picture->height != b.size_y) {
                c.warning(at, fill(tr("footprint {w}x{h} differs from its picture's {pw}x{ph}"),
                                   {{"w", b.size_x},
                                    {"h", b.size_y},
                                    {"pw", picture->width},
                                    {"ph", picture->height}}));
            }
        }
        if (b.local_event_count > MAX_LOCAL_EVENTS) {
            c.error(at, fill(tr("{n} local events; at most {max} fit"),
                             {{"n", b.local_event_count}, {"max", MAX_LOCAL_EVENTS}}));
        }
        // Holds the loop to 64 slots, so that an excessive count, already reported, does not lead
        // the index past them.
        const std::size_t used = std::min<std::size_t>(b.local_event_count, MAX_LOCAL_EVENTS);
        for (std::size_t k = 0; k < used; ++k) {
            if (b.local_events[k] != 0) c.event_ref(at, tr("a local event"), b.local_events[k]);
        }
        // The values 0 and 255 are not looked up as armies; anything else must be within the army
        // list.
        if (b.owner != 0 && b.owner != 255) c.army_ref(at, tr("the owner"), b.owner);
        c.building_ref(at, tr("the linked building"), b.linked);
        // The reference check above accepts a building's own number, so this case needs its own
        // test. Building index 4 is number 5, and linked = 5 gives the warning.
        if (b.linked == i + 1) c.warning(at, std::string(tr("is linked to itself")));
        c.faction(at, b.faction);
        c.relations(at, tr("attitudes"), b.rel);
        for (const auto& g : b.gar) c.unit(at, tr("garrison"), g.kind);
        for (const auto& slot : b.barracks) {
            // An empty slot skips the comparison of amounts too.
            if (slot.kind == 0) continue;
            c.unit(at, tr("barracks"), slot.kind);
            if (slot.most < slot.start) {
                c.warning(at, fill(tr("barracks start with {start} units but hold at most {max}"),
                                   {{"start", slot.start}, {"max", slot.most}}));
            }
        }
        for (const auto item : b.items) {
            if (item != 0) c.artefact(at, tr("goods"), item);
        }
        for (const auto sp : b.spells) c.spell(at, tr("spells for sale"), sp);
        // The price range is compared only when random is set and the building is not a ruin;
        // equal prices pass.
        if (b.kind != static_cast<std::uint8_t>(ka::kam::BuildingType::Ruins) && b.random != 0 &&
            b.price_max < b.price_min) {
            c.warning(at, fill(tr("the lowest price {low} is above the highest {high}"),
                               {{"low", b.price_min}, {"high", b.price_max}}));
        }
        c.string(at, tr("name"), b.name);
        c.string(at, tr("owner name"), b.owner_name);
        c.string(at, tr("description"), b.description);
    }

    void armies() {
        const std::size_t n = s.armies.size();
        if (n > MAX_RECORDS) {
            c.error(place::Map{},
                    fill(tr("{n} armies; at most {max} fit"), {{"n", n}, {"max", MAX_RECORDS}}));
        }
        for (std::size_t i = 0; i < n; ++i) army(i);
    }

    void army(std::size_t i) {
        const ka::kam::Army& a = s.armies[i];
        const Place at = place::Army{capped_id<std::uint8_t>(i)};
        // References are tested against the list's length, so the stored id has to equal the
        // position. The comparison uses the uncapped i + 1, not the id shown in the place.
        if (fields::id(a) != i + 1) {
            c.error(at, fill(tr("stores id {id}; armies must be numbered in order"),
                             {{"id", fields::id(a)}}));
        }
        if (outside(a.x, a.y)) {
            c.error(at, fill(tr("({x}, {y}) is outside the map"), {{"x", a.x}, {"y", a.y}}));
        }
        // Model 0 fails as well; it does not stand for an absent model.
        if (a.model == 0 || a.model > 12) {
            c.error(at, fill(tr("map model {model} is not one of 1-12"), {{"model", a.model}}));
        }
        c.building_ref(at, tr("the home building"), a.home);
        // A value of 0 is never above the list's size, so an army without a named character
        // passes.
        if (a.named > s.named_characters.size()) {
            c.error(at, fill(tr("named character {n} does not exist"), {{"n", a.named}}));
        }
        c.unit(at, tr("the leader"), a.leader);
        for (const auto& t : a.troops) c.unit(at, tr("troops"), t.kind);
        // A slot is empty only when it equals a default TroopSlot in full, so one with a single
        // changed field counts as troops.
        const bool no_troops = std::all_of(a.troops.begin(), a.troops.end(),
                                           [](const auto& t) { return t == ka::kam::TroopSlot{}; });
        if (a.leader == 0 && no_troops) {
            c.warning(at, std::string(tr("has neither a leader nor troops")));
        }
        for (const auto art_id : a.artefacts) c.artefact(at, tr("carried artefacts"), art_id);
        c.spell(at, tr("the spell on the army"), a.spell);
        c.faction(at, a.faction);
        c.relations(at, tr("attitudes"), a.rel);
        if (a.target > 4) {
            c.error(at, fill(tr("target model {model} is not one of 0-4"), {{"model", a.target}}));
        }
        c.string(at, tr("name"), a.name);
        c.string(at, tr("leader name"), a.leader_name);
        c.string(at, tr("description"), a.description);
    }

    void points() {
        const std::size_t n = s.points.size();
        if (n > MAX_RECORDS) {
            c.error(place::Map{},
                    fill(tr("{n} points; at most {max} fit"), {{"n", n}, {"max", MAX_RECORDS}}));
        }
        for (std::size_t i = 0; i < n; ++i) {
            const ka::kam::Point& p = s.points[i];
            // The id is capped at 255 for the place, while the test below compares the stored id
            // with the real position.
            const Place at = place::Point{capped_id<std::uint8_t>(i)};
            if (fields::id(p) != i + 1) {
                c.error(at, fill(tr("stores id {id}; points must be numbered in order"),
                                 {{"id", fields::id(p)}}));
            }
            if (outside(p.x, p.y)) {
                c.error(at, fill(tr("({x}, {y}) is outside the map"), {{"x", p.x}, {"y", p.y}}));
            }
            if (p.kind != ka::kam::LANTERN && p.kind != ka::kam::EVENT_POINT) {
                c.error(at, fill(tr("model {model} is neither 8 (lantern) nor 9 (event point)"),
                                 {{"model", p.kind}}));
            }
            // Tests the stored count alone; the events in the slots are checked below even when
            // the count is 0.
            if (p.event_count > POINT_EVENT_SLOTS) {
                c.error(at, fill(tr("{n} events; at most {max} fit"),
                                 {{"n", p.event_count}, {"max", POINT_EVENT_SLOTS}}));
            }
            // All ten slots, whatever the count: the game reads them all.
            for (const std::uint16_t e : p.events) {
                if (e != 0) c.event_ref(at, tr("an attached event"), e);
            }
            // A warning and not an error, so a large radius does not keep the map from the
            // self-check.
            if (p.radius > MAX_RADIUS) {
                c.warning(at, fill(tr("radius {r} is above the original's 24"), {{"r", p.radius}}));
            }
        }
    }
};

}  // namespace

// Picks the text by the kind of place through std::visit. A new kind needs its own operator() in
// Show, or this does not compile.
std::string display(const Place& place) {
    struct Show {
        std::string operator()(const place::Map&) const { return std::string(tr("Map")); }
        std::string operator()(const place::ScenarioSettings&) const {
            return std::string(tr("Scenario settings"));
        }
        std::string operator()(const place::HeroStart& h) const {
            std::string_view name;
            switch (h.hero_class) {
                case 0:
                    name = tr("Knight");
                    break;
                case 1:
                    name = tr("Archmage");
                    break;
                case 2:
                    name = tr("Ranger");
                    break;
                // Reached for a class index of 3 or more, which still gets a readable name.
                default:
                    name = tr("Hero");
            }
            return fill(tr("{class} start"), {{"class", name}});
        }
        std::string operator()(const place::Object& o) const {
            // The index counts from 0, while the other numbered places already carry ids counted
            // from 1.
            return fill(tr("Object {n}"), {{"n", o.index + 1}});
        }
        std::string operator()(const place::Building& b) const {
            return fill(tr("Building {id}"), {{"id", b.id}});
        }
        std::string operator()(const place::Army& a) const {
            return fill(tr("Army {id}"), {{"id", a.id}});
        }
        std::string operator()(const place::Point& p) const {
            return fill(tr("Point {id}"), {{"id", p.id}});
        }
        std::string operator()(const place::Event& e) const {
            return fill(tr("Event {id}"), {{"id", e.id}});
        }
    };
    return std::visit(Show{}, place);
}

// Joins place, severity and message, as in "Army 3 (warning): has neither a leader nor troops".
std::string display(const Issue& issue) {
    const std::string_view severity =
        issue.severity == Severity::Error ? tr("error") : tr("warning");
    return display(issue.place) + " (" + std::string(severity) + "): " + issue.message;
}

// The usual entry, which runs the self-check with the real payload writer and reader; the overload
// with a codec lets a caller replace them.
std::vector<Issue> validate(const ka::kam::Scenario& scenario, const palette::Names* names,
                            const palette::Palette* palette) {
    return validate(scenario, names, palette, Codec::standard());
}

std::vector<Issue> validate(const ka::kam::Scenario& scenario, const palette::Names* names,
                            const palette::Palette* palette, const Codec& codec) {
    // The Validator keeps a reference to this Checker, so both add to one list, and c must be
    // declared first.
    Checker c{scenario, names, {}};
    // A palette not built from the game's art is passed on as null, which turns off the picture
    // tests rather than failing every object and building.
    Validator v{c, palette && palette->from_art ? palette : nullptr};
    v.map();
    v.objects();
    v.settings();
    v.hero_starts();
    v.buildings();
    v.armies();
    v.points();
    c.events();
    // Warnings do not hold the self-check back. Its failure carries one message, which becomes an
    // error on the map as a whole.
    if (!has_errors(c.issues)) {
        if (auto checked = self_check(scenario, codec); !checked) {
            c.error(place::Map{}, std::move(checked.error()));
        }
    }
    // Puts the greater severity first. A stable sort keeps issues of equal severity in the order
    // found, so those of one record stay together.
    std::stable_sort(c.issues.begin(), c.issues.end(),
                     [](const Issue& a, const Issue& b) { return a.severity > b.severity; });
    // The list is a member of c, which a plain return would copy; std::move hands it over instead.
    return std::move(c.issues);
}

// An empty list, or one holding nothing but warnings, gives false.
bool has_errors(const std::vector<Issue>& issues) {
    return std::any_of(issues.begin(), issues.end(),
                       [](const Issue& i) { return i.severity == Severity::Error; });
}

}  // namespace editor::validate
