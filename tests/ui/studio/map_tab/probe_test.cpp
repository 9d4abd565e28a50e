// The map canvas's tile record: every cell recorded lies over the canvas at
// a point the canvas's own pick answers with that cell, whatever the zoom,
// the density and the part of the map shown; nothing while the probe is off
// or a window of the tab covers the canvas.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ui/map/view/tile_probe.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/map_tab/input.h"
#include "ui/studio/map_tab/probe.h"

namespace {
namespace probe_test {

using namespace ui::studio::map_tab;
namespace probe = ui::world_view::tile_probe;

struct ProbeOn {
    ProbeOn() {
        probe::ON.slot() = true;
        probe::LOG.slot().clear();
    }
    ~ProbeOn() {
        probe::ON.slot() = false;
        probe::LOG.slot().clear();
    }
};

Canvas canvas_over(gfx::Rect q, float s, std::uint32_t w, std::uint32_t h, float notches) {
    Canvas c;
    c.pixels_per_point = s;
    update_cam(c, w, h, {q, 0.0f, false, std::nullopt, std::nullopt});
    if (notches != 0.0f) c.cam->wheel(notches, c.cam->point_of({1.5f, 2.5f}));
    c.cam->clamp_to(w, h);
    return c;
}

struct Case {
    const char* name;
    gfx::Rect q;
    float pixels_per_point;
    std::uint32_t w, h;
    float notches;  // zoomed in about the cell (1, 2)
    bool whole;     // the whole map shows
};

TEST(MapCanvasProbe, EachRecordedCentrePicksItsCell) {
    const Case cases[] = {
        {"fitted", {10.0f, 60.0f, 700.0f, 500.0f}, 1.0f, 64, 64, 0.0f, true},
        {"narrow map", {0.0f, 30.0f, 900.0f, 400.0f}, 1.0f, 20, 90, 0.0f, true},
        {"dense screen", {10.0f, 60.0f, 700.0f, 500.0f}, 2.0f, 40, 30, 0.0f, true},
        {"zoomed into a corner", {10.0f, 60.0f, 700.0f, 500.0f}, 1.0f, 64, 64, 6.0f, false},
        {"zoomed, dense", {5.0f, 40.0f, 600.0f, 420.0f}, 1.5f, 64, 64, 5.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ProbeOn on;
        const Canvas c = canvas_over(k.q, k.pixels_per_point, k.w, k.h, k.notches);
        record_tiles(c, k.w, k.h, k.q);
        const auto& log = probe::LOG.slot();
        ASSERT_FALSE(log.empty());
        std::set<std::pair<int, int>> seen;
        for (const probe::Seen& t : log) {
            ASSERT_TRUE(t.x >= 0 && t.y >= 0 && t.x < int(k.w) && t.y < int(k.h))
                << t.x << "," << t.y;
            EXPECT_GE(t.at.x, k.q.x);
            EXPECT_LT(t.at.x, k.q.x + k.q.w);
            EXPECT_GE(t.at.y, k.q.y);
            EXPECT_LT(t.at.y, k.q.y + k.q.h);
            // As the pointer reaches the program: whole pixels of the window.
            const gfx::Vec2 pressed{float(int(t.at.x)), float(int(t.at.y))};
            const auto picked = cell_of(c, pressed);
            ASSERT_TRUE(picked);
            EXPECT_EQ(*picked, (Cell32{t.x, t.y})) << "at " << pressed.x << "," << pressed.y;
            EXPECT_TRUE(seen.insert({t.x, t.y}).second) << "twice: " << t.x << "," << t.y;
        }
        if (k.whole) {
            EXPECT_EQ(log.size(), std::size_t{k.w} * k.h);
        } else {
            // The cell zoomed about shows; the far corner does not.
            EXPECT_TRUE(seen.count({1, 2}));
            EXPECT_FALSE(seen.count({int(k.w) - 1, int(k.h) - 1}));
        }
    }
}

TEST(MapCanvasProbe, NothingRecordedOffOrCovered) {
    const gfx::Rect q{10.0f, 60.0f, 700.0f, 500.0f};
    Canvas c = canvas_over(q, 1.0f, 32, 32, 0.0f);
    probe::LOG.slot() = {{1, 1, {5.0f, 5.0f}}};
    record_tiles(c, 32, 32, q);  // the probe off: the record is another's
    EXPECT_EQ(probe::LOG.slot().size(), 1u);
    const ProbeOn on;
    for (const bool burn : {true, false}) {
        c.burn_open = burn;
        c.save_stamp_open = !burn;
        probe::LOG.slot() = {{1, 1, {5.0f, 5.0f}}};
        record_tiles(c, 32, 32, q);
        EXPECT_TRUE(probe::LOG.slot().empty());
    }
    c.save_stamp_open = false;
    c.cam.reset();
    record_tiles(c, 32, 32, q);
    EXPECT_TRUE(probe::LOG.slot().empty());
}

}  // namespace probe_test
}  // namespace
