// The sharp draws over the layer's batcher, inspected before the flush:
// which material each draw picks, the quads' vertices and the session
// switches.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gfx/gfx.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/draw/sharp.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/draw/sharp_retain.h"

namespace {

namespace sharp = ui::sharp;
using sharp_test::uniform1;
using sharp_test::uniform2;

// gtest builds a new fixture object for each test, after the suite's set-up, so the textures below
// are made while the window is open. The tests read the batcher before a flush. After one, calls()
// and vertices() start from nothing again, which is why the tests flush between their steps.
class SharpDraw : public sharp_test::SharpWindow {
  protected:
    gfx::Batcher& batch() { return gfx::batcher(); }
    std::vector<gfx::DrawCall> calls() {
        const auto c = batch().calls();
        return {c.begin(), c.end()};
    }
    // A copy, so a snapshot taken before a flush can still be compared with what a later draw
    // queues, as MaterialChoice does with its first quad.
    std::vector<gfx::Vertex> vertices() {
        const auto v = batch().vertices();
        return {v.begin(), v.end()};
    }
    gfx::Texture tex4 = sharp_test::solid(4, 4, {255, 255, 255, 255});
    // The size of tex4 but another texture: a draw with it needs a new call, yet leaves TexSize as
    // it is.
    gfx::Texture tex4b = sharp_test::solid(4, 4, {255, 0, 0, 255});
    gfx::Texture tex8 = sharp_test::solid(8, 2, {0, 255, 0, 255});
};

// Builds a small fog material for the tests to put on BLEND. The check is an EXPECT because
// gtest's ASSERT cannot be used in a function that returns a value; after a failure the caller
// goes on with an empty Material.
gfx::Material blend_material() {
    auto m = sharp::material_fog(
        sharp::fragment_fog("", "    gl_FragColor = color * sharp_tex(uv) * fog_vis();"),
        sharp::sharp_pipeline(), {});
    EXPECT_TRUE(m) << (m ? "" : gfx::message(m.error()));
    return m ? *m : gfx::Material{};
}

TEST_F(SharpDraw, MaterialChoice) {
    // An empty blend entry: exactly the layer's plain quad.
    const gfx::DrawTextureParams params{.dest_size = gfx::Vec2{32, 16}};
    sharp::BLEND.slot().borrow()->push_back(std::nullopt);
    sharp::draw(tex4, 3, 4, gfx::WHITE, params);
    sharp::BLEND.slot().borrow()->pop_back();
    const auto sharp_quad = vertices();
    batch().flush();
    gfx::draw_texture_ex(tex4, 3, 4, gfx::WHITE, params);
    EXPECT_EQ(sharp_quad, vertices());
    EXPECT_EQ(calls().at(0).pipeline, 0u);
    batch().flush();

    // A blend material gets the quad's TexSize and Scale.
    gfx::Material m = blend_material();
    gfx::gl_use_material(m);
    sharp::BLEND.slot().borrow()->push_back(m);
    sharp::draw(tex4, 0, 0, gfx::WHITE, params);
    EXPECT_EQ(uniform2(m, "TexSize"), (gfx::Vec2{4, 4}));
    // Scale is the size on screen over the size in texels: 32 / 4 = 8 across and 16 / 4 = 4 down.
    EXPECT_EQ(uniform2(m, "Scale"), (gfx::Vec2{8, 4}));
    sharp::BLEND.slot().borrow()->pop_back();
    sharp::leave_blend();
    EXPECT_EQ(calls().back().pipeline, m.pipeline());
    batch().flush();

    // A standalone draw: the plain sharp material, then the default again.
    sharp::draw(tex8, 0, 0, gfx::WHITE, {});
    // This rectangle makes the switch back visible: without a draw after the sharp one, the batch
    // would say nothing about the material now in use.
    gfx::draw_rectangle(0, 0, 1, 1, gfx::WHITE);
    const auto draw_material = sharp::draw_material();
    ASSERT_TRUE(draw_material);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].pipeline, draw_material->pipeline());
    EXPECT_EQ(calls()[1].pipeline, 0u);
    EXPECT_EQ(uniform2(*draw_material, "TexSize"), (gfx::Vec2{8, 2}));
    // With no dest_size the quad has the texture's own size, so its scale is 1 by 1. The normal
    // carries the scale in x and y and the fog cell in z and w, where 0, 0 stands for no cell.
    EXPECT_EQ(vertices()[0].normal, (gfx::Vec4{1, 1, 0, 0}));
}

TEST_F(SharpDraw, QuadVertices) {
    struct Case {
        const char* name;
        gfx::DrawTextureParams params;
        // In the order of the texture's corners: top left, top right, bottom right, bottom left. A
        // flip moves the positions and leaves the texture coordinates alone, so flip x puts corner
        // 0 on the right, at x = 18.
        std::array<gfx::Vec2, 4> corners;
        // The perspective is worked in: 8 pixels from 2 texels is 4, times 2 gives 8. A negative
        // width counts by its magnitude. Without a source the whole texture is drawn at its own
        // size, so 1 times 2 gives 2.
        gfx::Vec2 scale;
    };
    const gfx::Rect source{1, 1, 2, 2};
    const float half_pi = std::numbers::pi_v<float> / 2;
    const Case cases[] = {
        {"flip x",
         {.dest_size = gfx::Vec2{8, 4}, .source = source, .flip_x = true},
         {{{18, 20}, {10, 20}, {10, 24}, {18, 24}}},
         {8, 4}},
        {"negative width",
         {.dest_size = gfx::Vec2{-8, 4}, .source = source},
         {{{10, 20}, {2, 20}, {2, 24}, {10, 24}}},
         {8, 4}},
        {"flip y, quarter turn",
         {.dest_size = gfx::Vec2{8, 4}, .source = source, .rotation = half_pi, .flip_y = true},
         // (10, 24) about the centre (14, 22): (-4, 2) turns to (-2, -4).
         {{{12, 18}, {12, 26}, {16, 26}, {16, 18}}},
         {8, 4}},
        {"no source", {}, {{{10, 20}, {14, 20}, {14, 24}, {10, 24}}}, {2, 2}},
    };
    // with_fog_cell puts its own 2.0 in place of this one. If the two were multiplied, the
    // expected scales would be twice as large.
    sharp::PERSPECTIVE.slot() = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batch().flush();
        sharp::with_fog_cell(sharp::Size{0.25f, 0.75f}, 2.0f, [&] {
            sharp::draw(tex4, 10, 20, gfx::Color{0.5f, 1.2f, -0.1f, 0.999f}, c.params);
        });
        const auto v = vertices();
        ASSERT_EQ(v.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].position.x, c.corners[i].x, 1e-5f) << i;
            EXPECT_NEAR(v[i].position.y, c.corners[i].y, 1e-5f) << i;
            EXPECT_EQ(v[i].position.z, 0.0f);
            // Channels are clamped and then cut down, not rounded: 0.5 * 255 = 127.5 gives 127 and
            // 0.999 * 255 = 254.7 gives 254, while 1.2 ends at 255 and -0.1 at 0.
            EXPECT_EQ(v[i].color, (std::array<std::uint8_t, 4>{127, 255, 0, 254}));
            EXPECT_EQ(v[i].normal, (gfx::Vec4{c.scale.x, c.scale.y, 0.25f, 0.75f}));
        }
        if (c.params.source) {
            // The source's edges over the texture's size: 1 / 4 = 0.25 and (1 + 2) / 4 = 0.75, in
            // the flipped cases too.
            EXPECT_EQ(v[0].texcoord, (gfx::Vec2{0.25f, 0.25f}));
            EXPECT_EQ(v[2].texcoord, (gfx::Vec2{0.75f, 0.75f}));
        }
        const auto indices = batch().indices();
        EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.end()),
                  (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    }
}

TEST_F(SharpDraw, SessionsBatchAndNest) {
    const auto m = sharp::draw_material();
    ASSERT_TRUE(m);
    // The probe's break flag after a draw tells whether it reported a break.
    diag::set_forced_profile(true);
    const auto broke = [] { return frame_probe::STATE.slot().batch_break; };
    sharp::session([&] {
        sharp::draw(tex4, 0, 0, gfx::WHITE, {});
        EXPECT_TRUE(broke());  // the first TexSize of the session
        // Another size of the same texture changes only the scale, which travels in the vertices,
        // so both quads fit in one call.
        sharp::draw(tex4, 8, 0, gfx::WHITE, {.dest_size = gfx::Vec2{16, 16}});
        EXPECT_FALSE(broke());
        EXPECT_EQ(calls().size(), 1u);
        sharp::session([&] { sharp::draw(tex4, 0, 8, gfx::WHITE, {}); });
        EXPECT_TRUE(sharp::session_open());  // the inner call closed nothing
        EXPECT_EQ(calls().size(), 1u);
        sharp::draw(tex4b, 0, 0, gfx::WHITE, {});  // another texture of the same size
        EXPECT_FALSE(broke());
        EXPECT_EQ(calls().size(), 2u);
        sharp::draw(tex8, 0, 0, gfx::WHITE, {});  // another texel size
        EXPECT_TRUE(broke());
        EXPECT_EQ(calls().size(), 3u);
        EXPECT_EQ(uniform2(*m, "TexSize"), (gfx::Vec2{8, 2}));

        // Plain draws switch to the default material once, and back once.
        sharp::plain_draw();
        gfx::draw_rectangle(0, 0, 1, 1, gfx::WHITE);
        sharp::plain_draw();
        gfx::draw_rectangle(0, 0, 1, 1, gfx::WHITE);
        sharp::draw_sprites_plain(tex8, std::vector<sharp::Sprite>{{{}, 1, 1, gfx::WHITE}});
        EXPECT_TRUE(sharp::PLAIN.slot());
        // The first sharp draw after plain ones clears PLAIN and goes back to the sharp material,
        // which gives call 5.
        sharp::draw(tex8, 0, 0, gfx::WHITE, {});
        EXPECT_FALSE(sharp::PLAIN.slot());
    });
    EXPECT_FALSE(sharp::session_open());
    EXPECT_FALSE(sharp::LAST.slot());
    gfx::draw_rectangle(0, 0, 1, 1, gfx::WHITE);
    const auto c = calls();
    // Switched off before the ASSERT below, which would leave the test at once and keep the
    // profile forced for later tests.
    diag::set_forced_profile(false);
    ASSERT_EQ(c.size(), 7u);
    // Calls 3 and 4 are the plain draws (two rectangles in one call, then the run).
    const std::uint32_t pipelines[] = {
        m->pipeline(), m->pipeline(), m->pipeline(), 0, 0, m->pipeline(), 0};
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].pipeline, pipelines[i]) << i;
    // Three quads of four vertices: the two draws before the inner session and the one within it.
    EXPECT_EQ(c[0].vertex_count, 12u);
}

TEST_F(SharpDraw, AnUnwindingPassStillClosesTheSession) {
    // The exception has to close the session on its way out; the rectangle below then lands on the
    // default material.
    EXPECT_THROW(sharp::session([] { throw 1; }), int);
    EXPECT_FALSE(sharp::session_open());
    gfx::draw_rectangle(0, 0, 1, 1, gfx::WHITE);
    EXPECT_EQ(calls().back().pipeline, 0u);
}

TEST_F(SharpDraw, PassMaterials) {
    const auto lit = sharp::lit_material();
    ASSERT_TRUE(lit);
    // A shadow factor selects the lit material and ends up in ShadowK. With nullopt, further down,
    // the pass draws with the plain sharp material.
    sharp::session_pass(true, 1.5f, [&] {
        sharp::draw(tex4, 0, 0, gfx::WHITE, {});
        ASSERT_TRUE(sharp::pass_quad_material());
        EXPECT_EQ(sharp::pass_quad_material()->pipeline(), lit->pipeline());
        // Even an empty entry on BLEND takes precedence over the pass, so no pass material is
        // given while it is there.
        sharp::BLEND.slot().borrow()->push_back(std::nullopt);
        EXPECT_FALSE(sharp::pass_quad_material());
        sharp::BLEND.slot().borrow()->pop_back();
    });
    EXPECT_EQ(calls().at(0).pipeline, lit->pipeline());
    EXPECT_EQ(uniform1(*lit, "ShadowK"), 1.5f);
    EXPECT_FALSE(sharp::pass_quad_material());

    batch().flush();
    sharp::session_pass(true, std::nullopt, [&] { sharp::draw(tex4, 0, 0, gfx::WHITE, {}); });
    EXPECT_EQ(calls().at(0).pipeline, sharp::draw_material()->pipeline());
    sharp::RASTER.slot() = 3.0f;
    // The first factor is the perspective, still at its start value of 1.0; the second is the
    // RASTER value set above.
    EXPECT_EQ(sharp::pass_factors(), (std::pair<float, float>{1.0f, 3.0f}));
}

TEST_F(SharpDraw, WindowsPassEndsOnTheDefaultMaterial) {
    const auto w = sharp::windows_material();
    ASSERT_TRUE(w);
    const gfx::Texture mask = sharp_test::solid(4, 4, {0, 255, 0, 255});
    const sharp::GarlandLook on{true, 3, 4, 0.25f};
    sharp::windows_pass(mask, 0.8f, on, [&] { sharp::draw(tex4, 0, 0, gfx::WHITE, {}); });
    EXPECT_EQ(uniform1(*w, "Garland"), 1.0f);
    EXPECT_EQ(uniform1(*w, "GarMode"), 3.0f);
    EXPECT_EQ(uniform1(*w, "GarNext"), 4.0f);
    EXPECT_EQ(uniform1(*w, "GarFade"), 0.25f);
    EXPECT_EQ(uniform1(*w, "Night"), 0.8f);

    sharp::session([&] {
        // With the look switched off its other values must not reach the shader: 3, 4 and 0.25 are
        // passed here, yet all four uniforms read 0 afterwards.
        sharp::windows_pass(mask, 1.0f, {false, 3, 4, 0.25f}, [&] {
            sharp::draw(tex8, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{16, 2}});
            EXPECT_EQ(uniform2(*w, "TexSize"), (gfx::Vec2{8, 2}));
            EXPECT_EQ(uniform2(*w, "Scale"), (gfx::Vec2{2, 1}));
        });
        EXPECT_TRUE(sharp::session_open());  // untouched
    });
    for (const char* name : {"Garland", "GarMode", "GarNext", "GarFade"}) {
        EXPECT_EQ(uniform1(*w, name), 0.0f) << name;
    }
    batch().flush();
    sharp::windows_pass(mask, 1.0f, {}, [&] { sharp::draw(tex4, 0, 0, gfx::WHITE, {}); });
    gfx::draw_rectangle(0, 0, 1, 1, gfx::WHITE);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].pipeline, w->pipeline());
    EXPECT_EQ(calls()[1].pipeline, 0u);
    EXPECT_TRUE(sharp::BLEND.slot().borrow()->empty());
}

TEST_F(SharpDraw, MeshScalesAndTheWhiteBoundary) {
    gfx::Mesh mesh;
    // The 9 by 9 scale matches none that the draws below work out, so it shows whether a draw
    // wrote its own scale or kept the mesh's.
    sharp::append_sprite_quad(mesh, tex4, 0, 0, gfx::WHITE, {}, 9, 9);
    mesh.texture = tex4;
    const gfx::Mesh before = mesh;
    sharp::RASTER.slot() = 2.0f;
    sharp::session([&] { sharp::draw_mesh_sharp(mesh, -3, 1); });
    EXPECT_EQ(vertices().at(0).normal.x, 3.0f);
    batch().flush();
    sharp::draw_mesh_sharp(mesh, -3, 1);
    // Outside a session the factors are also multiplied by RASTER: |-3| * 2 = 6 and 1 * 2 = 2.
    // Inside one, above, |-3| stays 3. The scaled vertices are a copy, as the caller's mesh must
    // not change.
    EXPECT_EQ(vertices().at(0).normal.x, 6.0f);
    EXPECT_EQ(vertices().at(0).normal.y, 2.0f);
    EXPECT_EQ(mesh.vertices, before.vertices);
    batch().flush();

    // Under a blend material: the caller's mesh, or a copy carrying the cell.
    gfx::Material m = blend_material();
    sharp::BLEND.slot().borrow()->push_back(m);
    sharp::draw_mesh_sharp(mesh, 3, 1);
    // The blend material gets its scale as a uniform, 3 * 2 = 6 by 1 * 2 = 2, so the vertices keep
    // their 9s. A fog cell, below, changes only z and w.
    EXPECT_EQ(vertices().at(0).normal, (gfx::Vec4{9, 9, 0, 0}));
    EXPECT_EQ(uniform2(m, "Scale"), (gfx::Vec2{6, 2}));
    batch().flush();
    sharp::with_fog_cell(sharp::Size{0.5f, 0.5f}, 1.0f,
                         [&] { sharp::draw_mesh_sharp(mesh, 3, 1); });
    EXPECT_EQ(vertices().at(0).normal, (gfx::Vec4{9, 9, 0.5f, 0.5f}));
    sharp::BLEND.slot().borrow()->pop_back();
    sharp::leave_blend();

    // Pieces: an untextured one marks "white" and is never offered.
    namespace retain = sharp::retain;
    ASSERT_TRUE(retain::begin_pass({}, {}));
    gfx::Mesh white = mesh;
    white.texture.reset();
    sharp::piece(white);
    sharp::piece(mesh);
    {
        // The block ends this borrow of the state before finish_pass runs.
        auto state = retain::STATE.slot().borrow();
        ASSERT_EQ(state->recording.boundaries.size(), 1u);
        EXPECT_EQ(state->recording.boundaries[0].name, "white");
        EXPECT_EQ(state->recording.pieces.size(), 1u);
    }
    retain::finish_pass();
}

TEST_F(SharpDraw, NestedFogCellsRestore) {
    sharp::with_fog_cell(sharp::Size{0.1f, 0.2f}, 2.0f, [] {
        // Passing nullopt means no cell, not the outer one: the slot becomes 0, 0 until the call
        // returns, and then both slots go back to the outer values.
        sharp::with_fog_cell(std::nullopt, 3.0f, [] {
            EXPECT_EQ(sharp::FOG_CELL.slot(), (sharp::Size{0, 0}));
            EXPECT_EQ(sharp::PERSPECTIVE.slot(), 3.0f);
        });
        EXPECT_EQ(sharp::FOG_CELL.slot(), (sharp::Size{0.1f, 0.2f}));
        EXPECT_EQ(sharp::PERSPECTIVE.slot(), 2.0f);
    });
    EXPECT_EQ(sharp::FOG_CELL.slot(), (sharp::Size{0, 0}));
    EXPECT_EQ(sharp::PERSPECTIVE.slot(), 1.0f);
}

TEST_F(SharpDraw, SpriteRuns) {
    const std::vector<sharp::Sprite> run{
        {{}, 0, 0, gfx::WHITE},
        {{.dest_size = gfx::Vec2{8, 4}}, 4, 4, gfx::WHITE},
    };
    sharp::draw_sprites(tex4, {});
    EXPECT_EQ(calls().size(), 0u);
    sharp::draw_sprites(tex4, run);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].vertex_count, 8u);
    // Vertex 4 begins the second sprite, whose scale is 8 / 4 = 2 by 4 / 4 = 1; a run shares a
    // call but each sprite keeps its scale.
    EXPECT_EQ(vertices()[4].normal, (gfx::Vec4{2, 1, 0, 0}));
    batch().flush();

    // Under a blend material: one sharp quad each.
    gfx::Material m = blend_material();
    sharp::BLEND.slot().borrow()->push_back(m);
    sharp::draw_sprites(tex4, run);
    EXPECT_EQ(uniform2(m, "Scale"), (gfx::Vec2{2, 1}));
    sharp::BLEND.slot().borrow()->pop_back();
    EXPECT_EQ(vertices().size(), 8u);

    // Captured pieces equal what was drawn.
    batch().flush();
    sharp::CAPTURED.slot().borrow()->clear();
    sharp::CAPTURING = true;
    sharp::draw(tex4, 1, 2, gfx::WHITE, {});
    sharp::CAPTURING = false;
    auto captured = sharp::CAPTURED.slot().borrow();
    ASSERT_EQ(captured->size(), 1u);
    gfx::Mesh same;
    sharp::append_sprite_quad(same, tex4, 1, 2, gfx::WHITE, {}, 1, 1);
    same.texture = tex4;
    EXPECT_TRUE(sharp::same_piece(captured->front(), same));
    // tex4b has the same size, so only the texture's identity tells the two pieces apart.
    same.texture = tex4b;
    EXPECT_FALSE(sharp::same_piece(captured->front(), same));
    captured->clear();
}

}  // namespace
