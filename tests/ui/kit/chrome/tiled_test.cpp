// Three-slice and tiled drawing, read from the batch before it is drawn, and
// a composed scene of the window surfaces read back from the screen.
#include "ui/kit/chrome/tiled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "ui/core/frame_state.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/surface.h"

namespace {

namespace chrome = ui::chrome;
using chrome_test::bmp;
using chrome_test::Px;
using chrome_test::screen_at;

// One drawn quad: where it went and which part of the texture it shows.
struct Quad {
    gfx::Rect dest;
    gfx::Rect source;  // texture pixels, within float rounding of the texture coordinates
    bool operator==(const Quad& o) const {
        const auto same = [](const gfx::Rect& a, const gfx::Rect& b) {
            return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
                   std::fabs(a.w - b.w) < 1e-3f && std::fabs(a.h - b.h) < 1e-3f;
        };
        return same(dest, o.dest) && same(source, o.source);
    }
};

std::ostream& operator<<(std::ostream& out, const Quad& q) {
    return out << "(" << q.dest.x << ", " << q.dest.y << ", " << q.dest.w << ", " << q.dest.h
               << ") from (" << q.source.x << ", " << q.source.y << ", " << q.source.w << ", "
               << q.source.h << ")";
}

std::vector<Quad> quads(const gfx::Texture& t) {
    const auto v = gfx::batcher().vertices();
    std::vector<Quad> out;
    const float tw = static_cast<float>(t.width());
    const float th = static_cast<float>(t.height());
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        const gfx::Vertex& a = v[i];
        const gfx::Vertex& c = v[i + 2];
        out.push_back(
            {{a.position.x, a.position.y, c.position.x - a.position.x, c.position.y - a.position.y},
             {a.texcoord.x * tw, a.texcoord.y * th, (c.texcoord.x - a.texcoord.x) * tw,
              (c.texcoord.y - a.texcoord.y) * th}});
    }
    return out;
}

class Tiled : public chrome_test::ChromeWindow {
  protected:
    gfx::Texture tex30 = sharp_test::solid(30, 10, {255, 255, 255, 255});
    gfx::Texture tex10 = sharp_test::solid(10, 10, {255, 255, 255, 255});
};

TEST_F(Tiled, ThreeSlice) {
    chrome::three_slice(tex30, {10, 20, 100, 20}, 5, gfx::WHITE);
    EXPECT_EQ(quads(tex30), (std::vector<Quad>{{{10, 20, 10, 20}, {0, 0, 5, 10}},
                                               {{20, 20, 80, 20}, {5, 0, 20, 10}},
                                               {{100, 20, 10, 20}, {25, 0, 5, 10}}}));
    gfx::batcher().flush();
    // A cap wider than half the rectangle leaves a middle of width 0.
    chrome::three_slice(tex30, {10, 20, 12, 20}, 5, gfx::WHITE);
    EXPECT_EQ(quads(tex30), (std::vector<Quad>{{{10, 20, 6, 20}, {0, 0, 3, 10}},
                                               {{16, 20, 0, 20}, {3, 0, 24, 10}},
                                               {{16, 20, 6, 20}, {27, 0, 3, 10}}}));
    gfx::batcher().flush();
}

TEST_F(Tiled, TileCutsAtTheRightAndBottom) {
    chrome::tile(tex10, {0, 0, 25, 12}, 1.0f, gfx::WHITE);
    EXPECT_EQ(quads(tex10), (std::vector<Quad>{{{0, 0, 10, 10}, {0, 0, 10, 10}},
                                               {{10, 0, 10, 10}, {0, 0, 10, 10}},
                                               {{20, 0, 5, 10}, {0, 0, 5, 10}},
                                               {{0, 10, 10, 2}, {0, 0, 10, 2}},
                                               {{10, 10, 10, 2}, {0, 0, 10, 2}},
                                               {{20, 10, 5, 2}, {0, 0, 5, 2}}}));
    gfx::batcher().flush();
    // Less than half a pixel past a tile boundary gets no extra column.
    chrome::tile(tex10, {0, 0, 20.4f, 10}, 1.0f, gfx::WHITE);
    EXPECT_EQ(quads(tex10), (std::vector<Quad>{{{0, 0, 10, 10}, {0, 0, 10, 10}},
                                               {{10, 0, 10, 10}, {0, 0, 10, 10}}}));
    gfx::batcher().flush();
    // At scale 2 the source is the drawn size halved.
    chrome::tile(tex10, {0, 0, 30, 20}, 2.0f, gfx::WHITE);
    EXPECT_EQ(quads(tex10), (std::vector<Quad>{{{0, 0, 20, 20}, {0, 0, 10, 10}},
                                               {{20, 0, 10, 20}, {0, 0, 5, 10}}}));
    gfx::batcher().flush();
    // Tiles under a pixel draw nothing.
    const gfx::Texture one = sharp_test::solid(1, 1, {255, 255, 255, 255});
    chrome::tile(one, {0, 0, 30, 20}, 0.8f, gfx::WHITE);
    EXPECT_TRUE(gfx::batcher().vertices().empty());
}

// The five surfaces side by side over a three-slice bar, read back; the
// picture goes to the test's temporary folder when a pixel differs.
TEST_F(Tiled, SurfacesScene) {
    put(install.path(), "Windows/Win-paper.lit", bmp(8, 8, {200, 150, 160, 255}));
    chrome::set_install(install.path());
    auto& screen = ui::frame_state::SCREEN.slot();
    const ui::frame_state::Screen saved = screen;
    screen = {960.0f, 720.0f, 1.0f};
    for (int kind = 0; kind < 5; ++kind) {
        chrome::surface_alpha({static_cast<float>(kind) * 12.8f, 0, 12.8f, 32},
                              static_cast<chrome::SurfaceKind>(kind), 1.0f);
    }
    // Caps red and blue, the middle green.
    std::vector<std::uint8_t> bar;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 12; ++x) {
            const Px px = x < 3    ? Px{255, 0, 0, 255}
                          : x >= 9 ? Px{0, 0, 255, 255}
                                   : Px{0, 255, 0, 255};
            bar.insert(bar.end(), px.begin(), px.end());
        }
    }
    const gfx::Texture bar_tex = gfx::Texture::make(12, 4, bar, gfx::Filter::Nearest);
    chrome::three_slice(bar_tex, {2, 34, 60, 12}, 3, gfx::WHITE);
    gfx::flush();
    screen = saved;

    const std::vector<std::uint8_t> noise = chrome::marble_noise(128);
    struct Probe {
        std::uint32_t x, y;
        Px want;
    };
    const int v = noise[2 * 128 + 2];  // the marble fallback at (5, 5)
    const std::vector<Probe> probes{
        {5,
         5,
         {static_cast<std::uint8_t>(v * 0.125f), static_cast<std::uint8_t>(v * 0.275f),
          static_cast<std::uint8_t>(v * 0.225f), 255}},
        {44, 5, {49, 12, 0, 255}},   // box paper from (200, 150, 160)
        {4, 40, {255, 0, 0, 255}},   // left cap, 9 pixels wide
        {30, 40, {0, 255, 0, 255}},  // stretched middle
        {58, 40, {0, 0, 255, 255}},  // right cap
    };
    bool all = true;
    for (const Probe& p : probes) {
        const bool ok = chrome_test::near(screen_at(p.x, p.y), p.want);
        EXPECT_TRUE(ok) << p.x << ", " << p.y;
        all = all && ok;
    }
    // MORVEK_TEST_PICTURES names a folder for the picture also when it matches.
    const char* folder = std::getenv("MORVEK_TEST_PICTURES");
    if (!all || folder) {
        const auto path =
            std::filesystem::path(folder ? folder : ::testing::TempDir()) / "chrome_surfaces.png";
        EXPECT_TRUE(gfx::write_png(path, gfx::read_screen())) << path;
        if (!all) ADD_FAILURE() << "picture: " << path;
    }
}

}  // namespace
