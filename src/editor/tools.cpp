/*
 * Turns pointer gestures into document commands. Depending on the tool, press either finishes the
 * gesture at once or leaves a Drag state that drag_to continues and release closes. Strokes and
 * moves send many small commands through apply, between the begin_group in press and the end_group
 * in release; single commands go through run, which keeps a refusal in message. The calls
 * therefore have to come in the order press, drag_to, release, with drag carrying what the next
 * one needs.
 */
#include "editor/tools.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/overload.h"
#include "editor/doc.h"
#include "editor/palette.h"

namespace editor::tools {

namespace {

namespace c = command;

// Takes 64-bit coordinates so that a dragged position can be summed without overflow before it is
// tested. Callers rely on this test before they narrow a coordinate to 16 bits.
bool on_map(const doc::EditorDoc& doc, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < std::int64_t{doc.scenario.header.width} &&
           y < std::int64_t{doc.scenario.header.height};
}

// Applies a stroke stamp or a move, whose refusal is not reported.
void apply(doc::EditorDoc& doc, c::Command command) {
    (void)doc.apply_merging(std::move(command), std::nullopt);
}

// The stamp of a stroking tool at the cell; none for the other tools.
std::optional<c::Command> stamp(const Tool& tool, Cell at) {
    // The terrain mode is not looked at, since press starts a Stroke for terrain in Brush mode
    // only.
    return std::visit(base::Overload{
                          [&](const tool::Terrain& t) -> std::optional<c::Command> {
                              return c::PaintTerrain{at.x, at.y, t.brush, t.surface};
                          },
                          [&](const tool::Objects& t) -> std::optional<c::Command> {
                              return c::PlaceObjects{at.x, at.y, t.brush, t.object_class, t.sprite};
                          },
                          [&](const tool::Erase& t) -> std::optional<c::Command> {
                              return c::EraseObjects{at.x, at.y, t.brush, t.filter};
                          },
                          [](const auto&) -> std::optional<c::Command> { return std::nullopt; },
                      },
                      tool);
}

// The label of a move and the record's stored position (the pressed cell
// when the number names no record).
struct Grab {
    const char* label;
    Cell at;
};

// Ids are 1-based places in the lists, hence the subtraction. Falling back to the pressed cell
// makes the grab offset zero.
Grab grab(const doc::EditorDoc& doc, const doc::Placed& record, Cell pressed) {
    const auto& s = doc.scenario;
    return std::visit(base::Overload{
                          [&](const doc::placed::Building& b) {
                              if (b.id == 0 || b.id > s.buildings.size())
                                  return Grab{"Move building", pressed};
                              const auto& r = s.buildings[b.id - 1u];
                              return Grab{"Move building", {r.x, r.y}};
                          },
                          [&](const doc::placed::Army& a) {
                              if (a.id == 0 || a.id > s.armies.size())
                                  return Grab{"Move army", pressed};
                              const auto& r = s.armies[a.id - 1u];
                              return Grab{"Move army", {r.x, r.y}};
                          },
                          [&](const doc::placed::Point& p) {
                              if (p.id == 0 || p.id > s.points.size())
                                  return Grab{"Move point", pressed};
                              const auto& r = s.points[p.id - 1u];
                              return Grab{"Move point", {r.x, r.y}};
                          },
                      },
                      record);
}

}  // namespace

// A success clears the refusal of an earlier run. Strokes and moves do not come through here, so
// they leave message untouched.
std::optional<std::uint32_t> ToolState::run(doc::EditorDoc& doc, c::Command command) {
    auto applied = doc.apply_merging(std::move(command), std::nullopt);
    if (!applied) {
        message = doc::display(applied.error());
        return std::nullopt;
    }
    message.reset();
    return applied->created;
}

void ToolState::press(doc::EditorDoc& doc, const palette::Palette& palette, std::int32_t x,
                      std::int32_t y) {
    if (!on_map(doc, x, y)) return;
    const auto ux = static_cast<std::uint16_t>(x);
    const auto uy = static_cast<std::uint16_t>(y);
    const Cell cell{x, y};
    std::visit(
        base::Overload{
            [&](const tool::Pick&) {
                // A press that hits no record clears the selection and opens no group. A group is
                // opened only together with the Move state, by which release knows to end it.
                selection = doc.hit(x, y);
                if (!selection) return;
                const Grab g = grab(doc, *selection, cell);
                doc.begin_group(g.label);
                // The offset keeps the record from jumping to the pointer. An army stored at (10,
                // 8) and pressed at (11, 9) gets (-1, -1), so a drag to (15, 12) moves it to (14,
                // 11).
                drag = drag::Move{*selection, g.at.x - x, g.at.y - y};
            },
            [&](const tool::Terrain& t) {
                switch (t.mode) {
                    case TerrainMode::Brush:
                        doc.begin_group("Paint terrain");
                        // The pressed cell is stamped here because line leaves out its starting
                        // cell.
                        apply(doc, c::PaintTerrain{x, y, t.brush, t.surface});
                        drag = drag::Stroke{cell};
                        break;
                    case TerrainMode::Fill:
                        run(doc, c::FillTerrain{static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), t.surface});
                        break;
                    case TerrainMode::Rectangle:
                        // No command is sent until release, which supplies the opposite corner.
                        drag = drag::Rectangle{cell};
                        break;
                }
            },
            [&](const tool::Objects& t) {
                doc.begin_group("Place objects");
                apply(doc, c::PlaceObjects{x, y, t.brush, t.object_class, t.sprite});
                drag = drag::Stroke{cell};
            },
            [&](const tool::Erase& t) {
                doc.begin_group("Erase objects");
                apply(doc, c::EraseObjects{x, y, t.brush, t.filter});
                drag = drag::Stroke{cell};
            },
            [&](const tool::Building& t) {
                const palette::Size size = palette.footprint(t.picture_type, t.variant);
                const auto id = run(doc, c::PlaceBuilding{ux, uy, size.width, size.height, t.kind,
                                                          t.picture_type, t.variant});
                if (id) selection = doc::placed::Building{static_cast<std::uint16_t>(*id)};
            },
            [&](const tool::Army&) {
                if (const auto id = run(doc, c::PlaceArmy{ux, uy})) {
                    selection = doc::placed::Army{static_cast<std::uint8_t>(*id)};
                }
            },
            [&](const tool::Point& t) {
                if (const auto id = run(doc, c::PlacePoint{ux, uy, t.lantern})) {
                    selection = doc::placed::Point{static_cast<std::uint8_t>(*id)};
                }
            },
            [&](const tool::HeroStart& t) {
                if (t.hero_class <= 2) {
                    // The command carries whole settings, so a copy of the current ones is edited
                    // and only the start cell differs.
                    auto settings = std::make_unique<c::Settings>(doc::settings_of(doc.scenario));
                    auto& start = settings->header.classes[t.hero_class];
                    start.start_x = ux;
                    start.start_y = uy;
                    run(doc, c::EditSettings{std::move(settings)});
                }
                // Both a valid class and one above 2 lead back to Pick. The reference t points
                // into tool, so it must not be read after this assignment.
                tool = tool::Pick{};
                drag = drag::Idle{};
            },
        },
        tool);
}

void ToolState::drag_to(doc::EditorDoc& doc, std::int32_t x, std::int32_t y) {
    if (auto* stroke = std::get_if<drag::Stroke>(&drag)) {
        const Cell to{x, y};
        if (to == stroke->last) return;
        // The pointer may skip cells between two calls, so the gap is filled with one stamp per
        // cell. There is no map test here: cells off the map go to the commands as they are, and
        // apply drops a refusal.
        for (const Cell& at : line(stroke->last.x, stroke->last.y, x, y)) {
            if (auto command = stamp(tool, at)) apply(doc, std::move(*command));
        }
        stroke->last = to;
        return;
    }
    const auto* move = std::get_if<drag::Move>(&drag);
    if (move == nullptr) return;
    const std::int64_t tx = std::int64_t{x} + move->dx;
    const std::int64_t ty = std::int64_t{y} + move->dy;
    // An off-map target is skipped, so the record stays where the last accepted move put it. It is
    // the record's cell that is tested, not the pointer's.
    if (!on_map(doc, tx, ty)) return;
    const auto ux = static_cast<std::uint16_t>(tx);
    const auto uy = static_cast<std::uint16_t>(ty);
    std::visit(base::Overload{
                   [&](const doc::placed::Building& b) {
                       apply(doc, c::MoveBuilding{b.id, ux, uy});
                   },
                   [&](const doc::placed::Army& a) {
                       apply(doc, c::MoveArmy{ux, uy, a.id});
                   },
                   [&](const doc::placed::Point& p) {
                       apply(doc, c::MovePoint{ux, uy, p.id});
                   },
               },
               move->record);
}

void ToolState::release(doc::EditorDoc& doc, std::int32_t x, std::int32_t y) {
    const Drag was = std::exchange(drag, drag::Idle{});
    if (const auto* r = std::get_if<drag::Rectangle>(&was)) {
        // The surface is read from the tool at this moment, so the rectangle is dropped if the
        // tool is no longer Terrain. It opened no group, so none is ended.
        if (const auto* t = std::get_if<tool::Terrain>(&tool)) {
            run(doc, c::TerrainRectangle{r->start.x, r->start.y, x, y, t->surface});
        }
    } else if (std::holds_alternative<drag::Move>(was) ||
               std::holds_alternative<drag::Stroke>(was)) {
        doc.end_group();
    }
}

void ToolState::delete_selected(doc::EditorDoc& doc) {
    // Ids are list places, so a number kept after the deletion could name another record.
    const auto was = std::exchange(selection, std::nullopt);
    if (!was) return;
    std::visit(base::Overload{
                   [&](const doc::placed::Building& b) { run(doc, c::DeleteBuilding{b.id}); },
                   [&](const doc::placed::Army& a) { run(doc, c::DeleteArmy{a.id}); },
                   [&](const doc::placed::Point& p) { run(doc, c::DeletePoint{p.id}); },
               },
               *was);
}

std::vector<Cell> line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    const std::int64_t ax = std::llabs(dx);
    const std::int64_t ay = std::llabs(dy);
    const std::int64_t sx = (dx > 0) - (dx < 0);
    const std::int64_t sy = (dy > 0) - (dy < 0);
    // This is Bresenham's line algorithm for all directions: err holds the balance between the two
    // axes and decides whether x, y or both step. From (0, 0) to (3, 1) it starts at 2, and the
    // cells are (1, 0), (2, 1) and (3, 1).
    std::int64_t err = ax - ay;
    std::int64_t x = x0;
    std::int64_t y = y0;
    std::vector<Cell> cells;
    // One cell comes out for each step along the longer axis, and none when both ends are equal.
    cells.reserve(static_cast<std::size_t>(std::max(ax, ay)));
    while (x != x1 || y != y1) {
        // Both tests use the value taken before err changes, so one pass can step both axes. Their
        // equality cases are what make ties go diagonally.
        const std::int64_t e2 = 2 * err;
        if (e2 >= -ay) {
            x += sx;
            err -= ay;
        }
        if (e2 <= ax) {
            y += sy;
            err += ax;
        }
        cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
    return cells;
}

}  // namespace editor::tools
