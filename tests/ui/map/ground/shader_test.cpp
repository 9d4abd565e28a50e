// The terrain shader: the assembled texts, every kind of variant compiling on
// the offscreen window, and pixel probes of hand-made 8 x 8 maps.
#include "ui/map/ground/shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/draw/sharp.h"

namespace terrain_shader_test {

namespace key = ui::terrain::key;

// Splits at line feeds and keeps empty lines inside the text, so an index is a true line position.
// A line feed at the very end adds no empty last line, and an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// Overlapping matches count too, because the search goes on one character after the last hit and
// not after its end.
std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TerrainOptions, LabelsNameTheOptionsThatAreOn) {
    using ui::terrain::Options;
    struct Case {
        Options options;
        const char* label;
    };
    // The constructor lists options 1 to 5 in order. With from, an argument can turn an option off
    // as well as on: the all-null call below leaves 1 and 2 on, while a first argument of "1" is
    // part of a call that leaves only 3.
    const Case cases[] = {
        {{false, false, false, false, false}, "opt=none"},
        {{true, true, false, false, true}, "opt=1+2+5"},
        {{true, true, false, false, false}, "opt=1+2"},
        {Options::from("1", nullptr, "1", "1", "1"), "opt=3"},
        {Options::from(nullptr, "1", nullptr, "1", nullptr), "opt=1+4"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::terrain::label(c.options), c.label);
    // The profiler's own lines keep their form.
    EXPECT_EQ(Options::from(nullptr, nullptr, nullptr, nullptr, nullptr).label(), "opt=1+opt=2");
}

TEST(TerrainShaderText, SwitchesFollowTheVersionLineInOrder) {
    // The order is that of the key's bits from bit 1 up. Bit 0 has no define, as the precision is
    // written into the text itself.
    const char* names[] = {"LIVE_WATER", "WATER_CODE", "OVERLAY_PASS", "EDGE_MIST", "CHEAP_GROUND",
                           "NAT_EDGES",  "NAT_TONE",   "NAT_PATHS",    "NAT_DETAIL"};
    for (std::uint16_t k : {std::uint16_t{0}, key::EAGER, key::EAGER_MEDIUMP, key::ALL,
                            key::CHEAP_GROUND, key::NAT_TONE}) {
        SCOPED_TRACE(k);
        const std::string text = ui::terrain::variant_text(k);
        const std::vector<std::string> lines = lines_of(text);
        ASSERT_GT(lines.size(), 10u);
        EXPECT_EQ(lines[0], "#version 100");
        for (int b = 0; b < 9; ++b) {
            // With k = 6, bits 1 and 2 are set, so LIVE_WATER and WATER_CODE must read 1 and the
            // other seven 0.
            const bool on = (k >> (b + 1)) & 1;
            // A switch that is off is still defined, as 0, so each define keeps a fixed line and
            // the shader can test its value.
            EXPECT_EQ(lines[static_cast<std::size_t>(b) + 1],
                      std::string("#define ") + names[b] + (on ? " 1" : " 0"));
        }
        EXPECT_EQ(count(text, "#version"), 1u);
        // A placeholder left in the text would not be valid shader code, so each must have been
        // replaced.
        for (const char* left : {"@CP@", "@SHARP_UV@", "@HOLIDAY@"}) {
            EXPECT_EQ(count(text, left), 0u) << left;
        }
        EXPECT_EQ(count(text, ui::sharp::SHARP_UV), 1u);
        EXPECT_EQ(count(text, ui::terrain::HOLIDAY_TEXT), 1u);
    }
}

TEST(TerrainShaderText, ThePrecisionMarksOnlyColours) {
    const std::string high = ui::terrain::variant_text(key::EAGER);
    const std::string medium = ui::terrain::variant_text(key::EAGER_MEDIUMP);
    // Each mark turns into one precision word. The high text holds CP_HIGH once per mark and twice
    // more in the guard's two defines.
    const std::size_t marks = count(std::string(ui::terrain::NEIGHBOURS_SHADER), "@CP@");
    ASSERT_GT(marks, 10u);
    // The high variant's marks take high precision where the device has it
    // in fragment shaders, else medium: every "highp" of either variant
    // stands behind the guard, so the high one compiles wherever the medium
    // one does.
    EXPECT_EQ(count(high, "CP_HIGH"), marks + 2);
    EXPECT_EQ(count(medium, "CP_HIGH"), 0u);
    // The one mediump beyond the marks is the default float precision for devices without high
    // precision in fragment shaders.
    EXPECT_EQ(count(medium, "mediump"), marks + 1);
    EXPECT_NE(high.find("#ifdef GL_FRAGMENT_PRECISION_HIGH\n#define CP_HIGH highp\n#else\n"
                        "#define CP_HIGH mediump\n#endif\n"),
              std::string::npos);
    EXPECT_NE(high.find("#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;"),
              std::string::npos);
    for (const std::string& text : {high, medium}) {
        // With the guard's branches for high precision left out, no "highp"
        // is left.
        std::string without;
        // True between the guard's ifdef and its else. Those lines are dropped, while the else
        // branch stays and is searched for highp, so an unguarded highp anywhere would be found.
        bool skipping = false;
        for (const std::string& line : lines_of(text)) {
            if (line == "#ifdef GL_FRAGMENT_PRECISION_HIGH") {
                skipping = true;
            } else if (skipping && line == "#else") {
                skipping = false;
            } else if (!skipping) {
                without += line + "\n";
            }
        }
        EXPECT_EQ(count(without, "highp"), 0u);
    }
    // The medium text still has one highp. The loop above found none outside the guard, so this
    // one is in a guarded branch as well.
    EXPECT_EQ(count(medium, "highp"), 1u);
    // The marks stand before colour and weight values only.
    const std::string source(ui::terrain::NEIGHBOURS_SHADER);
    for (std::size_t at = source.find("@CP@"); at != std::string::npos;
         at = source.find("@CP@", at + 1)) {
        // Skips the four characters of the mark and the space after it, so the text compared
        // starts at the type name.
        const std::string after = source.substr(at + 5, 5);
        // The define's text before the mark is 18 characters long. This mark sits in a macro, so
        // no type name follows it and it needs the exception.
        const bool holiday = source.compare(at - 18, 18, "#define CP_COLOUR ") == 0;
        EXPECT_TRUE(holiday || after.rfind("vec", 0) == 0 || after.rfind("float", 0) == 0)
            << source.substr(at, 40);
    }
}

TEST(TerrainShaderText, TheOldShaderGetsBothPlaceholdersAndNoSwitches) {
    const std::string text = ui::terrain::old_text();
    EXPECT_EQ(text.rfind("#version 100\n", 0), 0u);
    EXPECT_EQ(count(text, "#define LIVE_WATER"), 0u);
    for (const char* left : {"@CP@", "@SHARP_UV@", "@HOLIDAY@"}) EXPECT_EQ(count(text, left), 0u);
    EXPECT_EQ(count(text, ui::sharp::SHARP_UV), 1u);
    EXPECT_EQ(count(text, ui::terrain::HOLIDAY_TEXT), 1u);
    // Ground::bind sets nine textures on any material, the old one included, so that material is
    // also handed names that are not in this list.
    EXPECT_EQ(ui::terrain::old_samplers(),
              (std::vector<std::string>{"Cells", "Atlas", "Water", "SnowByCode"}));
}

// --- on the offscreen window ----------------------------------------------------------

constexpr int W = 64;
// With 64 pixels for 8 cells the plain view gives each cell 8 x 8 pixels, one for each pixel of an
// atlas tile.
constexpr int H = 64;
constexpr int N = 8;  // the map's cells across and down
// Opaque magenta as red, green, blue, alpha from the high byte down. It has to match the clear
// colour in Ground::draw, because a pixel that still has this value counts as not drawn.
constexpr std::uint32_t BACKGROUND = 0xff00ffffu;

using Codes = std::array<std::uint8_t, N * N>;
using Rgb = std::array<int, 3>;

// A code's colour in the test atlas: red and green by the code, blue by the
// place in the tile, so a shifted texture shows.
Rgb atlas_rgb(int code, int tx, int ty) {
    // For codes 0 to 15 and tile places 0 to 7 the values stay within a byte: red 40 to 235, green
    // 65 to 230, blue 0 to 126. Adjacent codes differ by 13 in red and 11 in green, well beyond
    // the tolerance of 1 that the probes use.
    return {40 + 13 * code, 230 - 11 * code, 16 * tx + 2 * ty};
}

constexpr std::uint8_t SNOW[16] = {0, 0, 0, 0, 0, 255, 255, 255, 153, 153, 128, 0, 128, 128, 0, 0};

std::vector<std::uint8_t> solid_bytes(std::size_t texels, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < texels; ++i) out.insert(out.end(), rgba.begin(), rgba.end());
    return out;
}

// Values out of range stop at 0 or 255 instead of wrapping round to an unrelated byte.
std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The textures of one map, bound to a material with plain uniform values.
struct Ground {
    Codes codes{};
    // A test may replace one of these after construction, as the clock test does with flow and
    // bank; bind passes on whatever is there when it is called.
    gfx::Texture neighbours, cells, atlas, water, flow, noise, bank, paths, snow, white;
    // From 0 to 1, written to every texel of the path texture as 0 to 255. At 1 the whole map
    // counts as a cell or more away from a path.
    float paths_distance = 1.0f;

    explicit Ground(const Codes& c, float path_distance = 1.0f)
        : codes(c), paths_distance(path_distance) {
        build();
    }

    // Places outside the map take the nearest edge cell. The neighbour texture needs this, as it
    // asks for cells from -1 to N + 1.
    int code(int x, int y) const {
        return codes[static_cast<std::size_t>(std::clamp(y, 0, N - 1) * N +
                                              std::clamp(x, 0, N - 1))];
    }

    void build() {
        // Each texel packs the codes of a 2 x 2 block: the cell itself in red, the one to the
        // right in green, the one below in blue and the diagonal one in alpha. Blocks start at -1
        // and run to N, hence N + 2 texels a side.
        std::vector<std::uint8_t> nb;
        for (int y = -1; y <= N; ++y) {
            for (int x = -1; x <= N; ++x) {
                for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                    // 17 spreads the codes evenly over a byte: 0 stays 0 and 15 becomes 255.
                    nb.push_back(byte(17 * code(x + dx, y + dy)));
                }
            }
        }
        // Nearest filtering matters here, since a mix of two codes would read as a third code.
        neighbours = gfx::Texture::make(N + 2, N + 2, nb, gfx::Filter::Nearest);
        std::vector<std::uint8_t> cell_bytes, flow_bytes;
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                const int c = code(x, y);
                cell_bytes.insert(cell_bytes.end(), {byte(17 * c), 0, 0, 255});
                // 128 in red and green is the middle of the byte range and stands for no drift.
                // Alpha marks water, which here means the codes below 3.
                flow_bytes.insert(flow_bytes.end(), {128, 128, 0, byte(c < 3 ? 255 : 0)});
            }
        }
        cells = gfx::Texture::make(N, N, cell_bytes, gfx::Filter::Nearest);
        flow = gfx::Texture::make(N, N, flow_bytes, gfx::Filter::Linear);
        std::vector<std::uint8_t> at(48 * 48 * 4);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                // The atlas is 4 x 4 slots of 12 pixels, so code 6 is in row 1, column 2.
                const int c = (y / 12) * 4 + x / 12;
                // A slot is an 8 pixel tile with a border of 2 that repeats the opposite side.
                // Slot pixel 2 is tile pixel 0, while slot pixels 0 and 1 give 6 and 7; adding 8
                // first keeps the remainder from going negative.
                const int tx = ((x % 12) + 8 - 2) % 8;
                const int ty = ((y % 12) + 8 - 2) % 8;
                const Rgb rgb = atlas_rgb(c, tx, ty);
                const std::size_t i = static_cast<std::size_t>(y * 48 + x) * 4;
                at[i] = byte(rgb[0]);
                at[i + 1] = byte(rgb[1]);
                at[i + 2] = byte(rgb[2]);
                at[i + 3] = 255;
            }
        }
        atlas = gfx::Texture::make(48, 48, at, gfx::Filter::Nearest);
        water = gfx::Texture::make(12, 12, solid_bytes(144, {100, 140, 200, 255}));
        std::vector<std::uint8_t> nz;
        for (int i = 0; i < 64 * 64; ++i) {
            // The noise comes from a formula on the texel's place instead of a random source, so
            // repeated runs draw the same picture.
            const float s = std::sin(static_cast<float>(i / 64) * 311.7f +
                                     static_cast<float>(i % 64) * 127.1f) *
                            43758.547f;
            const std::uint8_t v = byte(static_cast<int>(std::round((s - std::floor(s)) * 255.0f)));
            nz.insert(nz.end(), {v, v, v, 255});
        }
        noise = gfx::Texture::make(64, 64, nz, gfx::Filter::Linear);
        bank = gfx::Texture::make(N, N, solid_bytes(N * N, {0, 0, 255, 255}));
        const std::uint8_t pd = byte(static_cast<int>(std::round(paths_distance * 255.0f)));
        paths = gfx::Texture::make(N, N, solid_bytes(N * N, {pd, pd, pd, 255}));
        std::vector<std::uint8_t> sn;
        for (std::uint8_t s : SNOW) sn.insert(sn.end(), {s, s, s, 255});
        snow = gfx::Texture::make(16, 1, sn, gfx::Filter::Nearest);
        // A single texel that draw stretches over the window, so that the material runs for each
        // pixel.
        white = gfx::Texture::make(1, 1, solid_bytes(1, {255, 255, 255, 255}));
    }

    // The plain look: the view covers the map exactly, one screen pixel per
    // atlas pixel, no water frames, no fog, natural numbers that change
    // nothing on equal codes.
    void bind(gfx::Material& m, bool water_frames = false) const {
        // Cell centres lie on whole map coordinates, so the map's outer edges are at -0.5 and 7.5.
        // Pixel 0 has its centre at -0.5 + 0.5 / 8 = -0.4375.
        m.set_uniform("View", gfx::Vec4{-0.5f, -0.5f, N - 0.5f, N - 0.5f});
        m.set_uniform("MapSize", gfx::Vec2{N, N});
        m.set_uniform("CellPx", gfx::Vec2{8, 8});
        m.set_uniform("Tile", gfx::Vec2{8, 8});
        m.set_uniform("Slot", gfx::Vec2{12, 12});
        m.set_uniform("AtlasSize", gfx::Vec2{48, 48});
        m.set_uniform("WaterOn", water_frames ? 1.0f : 0.0f);
        m.set_uniform("AtlasScale", gfx::Vec2{1, 1});
        // Has to agree with the texture bound as Water further down: the 12 x 12 frame, or without
        // frames the 48 x 48 atlas in its place.
        m.set_uniform("WaterSize", water_frames ? gfx::Vec2{12, 12} : gfx::Vec2{48, 48});
        m.set_uniform("WaterScale", gfx::Vec2{2, 2});
        // The first number turns the border fog on or off, and the other three are its colour.
        m.set_uniform("Edge", gfx::Vec4{0, 0.2f, 0.4f, 0.6f});
        m.set_uniform("Ramp", gfx::Vec2{5, 7});
        m.set_uniform("Clock", 0.0f);
        m.set_uniform("Overlay", 0.0f);
        m.set_uniform("LiveWater", 1.0f);
        m.set_uniform("Sky", gfx::Vec3{0.5f, 0.6f, 0.8f});
        m.set_uniform("Detail", 1.0f);
        m.set_uniform("Glint", gfx::Vec4{1, 0.95f, 0.8f, 0.6f});
        m.set_uniform("NatS", 0.3f);
        m.set_uniform("NatShore", 0.25f);
        m.set_uniform("NatFreq", 0.45f);
        m.set_uniform("NatH", 0.5f);
        m.set_uniform("NatTone", 0.0f);
        m.set_uniform("NatTonePeriod", 12.0f);
        m.set_uniform("NatPathW", 0.55f);
        m.set_uniform("NatPathSoft", 0.45f);
        m.set_uniform("PathPx", 16.0f);
        m.set_uniform("NatWarp", 0.0f);
        m.set_uniform("NatWarpFreq", 0.1f);
        m.set_uniform("DetAmp", 0.0f);
        m.set_uniform("DetScale", 0.7f);
        m.set_uniform("Holiday", 0.0f);
        m.set_uniform("HolidayCheap", 0.0f);
        m.set_texture("Neighbours", neighbours);
        m.set_texture("Cells", cells);
        m.set_texture("Atlas", atlas);
        m.set_texture("Water", water_frames ? water : atlas);
        m.set_texture("Flow", flow);
        m.set_texture("Noise", noise);
        m.set_texture("Bank", bank);
        m.set_texture("Paths", paths);
        m.set_texture("SnowByCode", snow);
    }

    // Clears first, so a pixel the shader discards keeps the background. The default material is
    // put back before the screen is read, so this one does not stay in force for later drawing.
    gfx::Image draw(const gfx::Material& m) const {
        gfx::clear_background(gfx::Color{1, 0, 1, 1});
        gfx::gl_use_material(m);
        gfx::draw_texture_ex(white, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{W, H}});
        gfx::gl_use_default_material();
        return gfx::read_screen();
    }
};

// With MORVEK_GFX_KEEP_DIR set, pictures are written there to be looked at.
void keep_png(const std::string& name, const gfx::Image& image) {
    if (const char* dir = std::getenv("MORVEK_GFX_KEEP_DIR")) {
        ASSERT_TRUE(gfx::write_png(std::filesystem::path(dir) / (name + ".png"), image));
    }
}

// Takes the top three bytes of the pixel and drops the alpha.
Rgb rgb_at(const gfx::Image& image, int x, int y) {
    const std::uint32_t p =
        image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return {int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff)};
}

// The largest difference in any one channel, so a limit of 1 allows each channel to be off by one.
int apart(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// The pixels whose whole 2 x 2 block of cells lies in the rectangle of cells.
template <class F>
void each_pixel_inside(int x0, int y0, int x1, int y1, F&& f) {
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Turns the pixel's centre into map coordinates of the plain view. Pixel 4 is at
            // 0.0625 and pixel 27 at 2.9375, so the rectangle of cells 0 to 3 covers pixels 4 to
            // 27, or 24 x 24 = 576 in all.
            const float px = -0.5f + (static_cast<float>(x) + 0.5f) / 8.0f;
            const float py = -0.5f + (static_cast<float>(y) + 0.5f) / 8.0f;
            const int ix = static_cast<int>(std::floor(px));
            const int iy = static_cast<int>(std::floor(py));
            if (ix >= x0 && ix + 1 <= x1 && iy >= y0 && iy + 1 <= y1) f(x, y);
        }
    }
}

// The plain texture of a code at a pixel of the plain look.
Rgb plain(int code, int x, int y) {
    // The tile starts at a cell's centre, not at its edge: pixel 4 is the first one past the
    // centre of cell 0, and (4 + 4) % 8 gives tile pixel 0.
    return atlas_rgb(code, (x + 4) % 8, (y + 4) % 8);
}

// Grass (6) in the top left, road (4) in the top right, coastal water (1) in
// the bottom left, sand (10) in the bottom right.
Codes quarters() {
    Codes c{};
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            c[static_cast<std::size_t>(y * N + x)] = y < 4 ? (x < 4 ? 6 : 4) : (x < 4 ? 1 : 10);
        }
    }
    return c;
}

Codes all_of(std::uint8_t code) {
    Codes c;
    c.fill(code);
    return c;
}

struct Variant {
    const char* name;
    // The switch bits passed to make_variant. Tests also read them to decide which expectations
    // apply.
    std::uint16_t key;
};

// Each switch alone, the eager pair and everything on.
const Variant VARIANTS[] = {
    {"none", 0},
    {"mediump", key::MEDIUMP},
    {"live water", key::LIVE_WATER | key::WATER_CODE},
    {"live water switch alone", key::LIVE_WATER},
    {"water code", key::WATER_CODE},
    {"overlay pass", key::OVERLAY_PASS},
    {"edge mist", key::EDGE_MIST},
    {"cheap ground", key::CHEAP_GROUND},
    {"natural edges", key::NAT_EDGES},
    {"meadow tone", key::NAT_TONE},
    {"winding paths", key::NAT_PATHS},
    {"detail", key::NAT_DETAIL},
    {"eager 798", key::EAGER},
    {"eager 799", key::EAGER_MEDIUMP},
    {"all on", key::ALL},
};

class TerrainShader : public ::testing::Test {
  protected:
    // One window serves the whole suite; each test then starts on a new frame.
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
    }

    // On failure this records the error and returns an empty material. Callers in a loop test for
    // that and go on, so one broken variant does not hide the results of the others.
    static gfx::Material variant(std::uint16_t k) {
        auto m = ui::terrain::make_variant(k);
        if (!m) ADD_FAILURE() << "key " << k << ": " << m.error();
        return m ? *m : gfx::Material{};
    }
};

TEST_F(TerrainShader, EveryKindOfVariantAndTheCompanionsCompile) {
    // The three uniforms every material gets from the framework come before the shader's own, and
    // the comparison below checks names, types and order.
    std::vector<gfx::UniformDesc> expected = {{"Projection", gfx::UniformType::Mat4},
                                              {"Model", gfx::UniformType::Mat4},
                                              {"_Time", gfx::UniformType::Vec4}};
    const auto& list = ui::terrain::uniforms();
    // Ground::bind sets 33 uniforms as well, so an added one needs a value there and a new count
    // here.
    ASSERT_EQ(list.size(), 33u);
    expected.insert(expected.end(), list.begin(), list.end());
    for (const Variant& v : VARIANTS) {
        const auto m = ui::terrain::make_variant(v.key);
        ASSERT_TRUE(m) << v.name << ": " << m.error();
        EXPECT_EQ(m->uniforms(), expected) << v.name;
    }
    const auto old = ui::terrain::make_old();
    EXPECT_TRUE(old) << old.error();
    const auto copy = ui::terrain::make_ground_copy();
    EXPECT_TRUE(copy) << copy.error();
    const auto fade = ui::terrain::make_crossfade();
    EXPECT_TRUE(fade) << fade.error();
}

// Every variant and the older shader drawn with all their textures bound:
// no draw takes more texture units than the device reports, nor than the
// eight OpenGL ES 2.0 promises everywhere.
TEST_F(TerrainShader, EveryVariantBindsNoMoreTextureUnitsThanTheDeviceHas) {
    const std::int64_t limit = gfx::context_info().max_texture_units;
    ASSERT_GE(limit, 8);
    const Ground g(quarters());
    // Takes the material by value, so the caller's handle can be a temporary. The count is taken
    // once before the draw and thrown away; otherwise use left over from earlier draws could show
    // up in the result.
    const auto units_of = [&](gfx::Material m) {
        g.bind(m, true);
        (void)gfx::take_most_texture_units();
        (void)g.draw(m);
        return gfx::take_most_texture_units();
    };
    for (const Variant& v : VARIANTS) {
        const std::uint32_t units = units_of(variant(v.key));
        // Zero would mean that nothing was counted, and the upper limit would then hold without
        // proving anything.
        EXPECT_GT(units, 0u) << v.name;
        EXPECT_LE(units, std::min<std::int64_t>(8, limit)) << v.name;
    }
    auto old = ui::terrain::make_old();
    ASSERT_TRUE(old) << old.error();
    EXPECT_LE(units_of(*old), std::min<std::int64_t>(8, limit));
}

TEST_F(TerrainShader, AFailureIsTheFrameworksText) {
    // The body uses an undeclared name. The error has to say which stage failed and carry the
    // compiler's own message, which mentions that name.
    const auto m = ui::terrain::make_material("#version 100\nvoid main() { nonsense; }\n",
                                              ui::terrain::uniforms(), ui::terrain::samplers());
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().rfind("fragment shader: ", 0), 0u) << m.error();
    EXPECT_NE(m.error().find("nonsense"), std::string::npos) << m.error();
}

TEST_F(TerrainShader, TheOverlayPassDiscardsLandWithoutBorderFog) {
    const Ground land(all_of(6));
    Codes lake = all_of(6);
    // The single water cell is (3, 3). It belongs to the blocks that start at cells 2 and 3 each
    // way, which are pixels 20 to 35.
    lake[3 * N + 3] = 1;
    const Ground wet(lake);
    for (std::uint16_t k : {std::uint16_t(key::OVERLAY_PASS | key::WATER_CODE), key::EAGER,
                            key::EAGER_MEDIUMP, key::ALL}) {
        SCOPED_TRACE(k);
        gfx::Material m = variant(k);
        if (!m) continue;
        land.bind(m, true);
        gfx::Image shot = land.draw(m);
        int drawn = 0;
        for (int y = 0; y < H; ++y) {
            // Counts the pixels that no longer have the clear colour. Over land alone each pixel
            // has to be discarded.
            for (int x = 0; x < W; ++x) drawn += shot.pixel(x, y) != BACKGROUND;
        }
        EXPECT_EQ(drawn, 0);
        // The blocks around the one water cell are drawn, the rest not.
        wet.bind(m, true);
        shot = wet.draw(m);
        // Pixel 28 is at map 3.06, in a block with the water cell. Pixels 4 and 60 are at 0.06 and
        // 7.06, where all four codes are land.
        EXPECT_NE(shot.pixel(28, 28), BACKGROUND);
        EXPECT_EQ(shot.pixel(4, 4), BACKGROUND);
        EXPECT_EQ(shot.pixel(60, 60), BACKGROUND);
    }
}

TEST_F(TerrainShader, FourEqualCodesKeepThePlainTexture) {
    const Ground ground(quarters());
    for (const Variant& v : VARIANTS) {
        // These variants discard land, so there is no ground texture to compare; the overlay test
        // covers them.
        if (v.key & key::OVERLAY_PASS) continue;
        SCOPED_TRACE(v.name);
        gfx::Material m = variant(v.key);
        if (!m) continue;
        ground.bind(m);
        const gfx::Image shot = ground.draw(m);
        int off = 0;
        // Grass and sand only, as road and water depend on other textures and have tests of their
        // own below.
        each_pixel_inside(0, 0, 3, 3, [&](int x, int y) {
            off += apart(rgb_at(shot, x, y), plain(6, x, y)) > 1;
        });
        each_pixel_inside(4, 4, 7, 7, [&](int x, int y) {
            off += apart(rgb_at(shot, x, y), plain(10, x, y)) > 1;
        });
        EXPECT_EQ(off, 0);
    }
}

TEST_F(TerrainShader, OnlyABlockMixingRoadWithOtherGroundNarrowsTheRoad) {
    // The baked distance is a cell or more everywhere: where the road meets
    // grass the path mask is empty and the grass shows; an all-road block
    // keeps the road.
    const Ground ground(quarters(), 1.0f);
    // The last key leaves out the overlay pass, which would discard this land, and the cheap
    // ground.
    for (std::uint16_t k : {key::NAT_PATHS, std::uint16_t(key::NAT_PATHS | key::NAT_EDGES),
                            std::uint16_t(key::ALL & ~key::OVERLAY_PASS & ~key::CHEAP_GROUND)}) {
        SCOPED_TRACE(k);
        gfx::Material m = variant(k);
        if (!m) continue;
        ground.bind(m);
        // Narrows the soft band from the 0.45 that bind sets, so it has to come after bind.
        m.set_uniform("NatPathSoft", 0.05f);
        const gfx::Image shot = ground.draw(m);
        int off = 0;
        each_pixel_inside(4, 0, 7, 3, [&](int x, int y) {
            off += apart(rgb_at(shot, x, y), plain(4, x, y)) > 1;
        });
        EXPECT_EQ(off, 0);
        // Cells (3, 1) to (4, 2): grass beside road, shown as grass.
        EXPECT_LE(apart(rgb_at(shot, 33, 12), plain(6, 33, 12)), 1);
    }
    // Without the switch the same block blends road into it.
    gfx::Material m = variant(0);
    ground.bind(m);
    const gfx::Image shot = ground.draw(m);
    // Grass and road differ by 26 in red and 22 in green, so a difference above 8 needs roughly a
    // third of road in the mix.
    EXPECT_GT(apart(rgb_at(shot, 33, 12), plain(6, 33, 12)), 8);
}

TEST_F(TerrainShader, NoWarpShiftsNothing) {
    const Ground ground(quarters());
    gfx::Material plain_m = variant(0);
    ground.bind(plain_m);
    const gfx::Image reference = ground.draw(plain_m);
    for (std::uint16_t k : {key::NAT_DETAIL, std::uint16_t(key::NAT_DETAIL | key::NAT_EDGES)}) {
        SCOPED_TRACE(k);
        gfx::Material m = variant(k);
        if (!m) continue;
        ground.bind(m);
        const gfx::Image still = ground.draw(m);
        int off = 0, grass_off = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Natural edges may redraw the borders between codes, so that variant is not held
                // to the whole reference picture but only to the plain grass inside its quarter.
                if (!(k & key::NAT_EDGES)) {
                    off += apart(rgb_at(still, x, y), rgb_at(reference, x, y)) > 1;
                }
            }
        }
        each_pixel_inside(0, 0, 3, 3, [&](int x, int y) {
            grass_off += apart(rgb_at(still, x, y), plain(6, x, y)) > 1;
        });
        EXPECT_EQ(off, 0);
        EXPECT_EQ(grass_off, 0);
        // A warp of one tile moves the grass texture.
        m.set_uniform("NatWarp", 1.0f);
        m.set_uniform("NatWarpFreq", 1.0f);
        const gfx::Image warped = ground.draw(m);
        int moved = 0;
        each_pixel_inside(0, 0, 3, 3, [&](int x, int y) {
            moved += apart(rgb_at(warped, x, y), plain(6, x, y)) > 1;
        });
        // Out of the 576 pixels of the grass rectangle, some may land on a colour within 1 of
        // their own even when the texture shifts, so not all are asked to change.
        EXPECT_GT(moved, 100);
    }
}

TEST_F(TerrainShader, NoWaterFramesLeaveAtlasWaterWithoutIce) {
    const Ground ground(quarters());
    struct Case {
        const char* name;
        // Lets one loop cover variants and the old shader, which are made by different functions.
        std::function<ui::terrain::MaterialResult()> make;
    };
    const Case cases[] = {
        {"water code", [] { return ui::terrain::make_variant(key::WATER_CODE); }},
        {"live water", [] { return ui::terrain::make_variant(key::WATER_CODE | key::LIVE_WATER); }},
        {"all but overlay and cheap",
         [] {
             return ui::terrain::make_variant(key::ALL & ~key::OVERLAY_PASS & ~key::CHEAP_GROUND);
         }},
        {"old shader", [] { return ui::terrain::make_old(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = c.make();
        ASSERT_TRUE(made) << made.error();
        gfx::Material m = *made;
        ground.bind(m);
        // Set after bind, because bind writes 0 to it; the second bind below resets it again,
        // hence the repeat.
        m.set_uniform("Holiday", 1.0f);
        const gfx::Image shot = ground.draw(m);
        int off = 0;
        // Even with Holiday on, the water quarter must show the plain atlas tile as long as bind
        // gives no frames.
        each_pixel_inside(0, 4, 3, 7, [&](int x, int y) {
            off += apart(rgb_at(shot, x, y), plain(1, x, y)) > 1;
        });
        EXPECT_EQ(off, 0);
        // With frames the water is tinted by them and iced.
        ground.bind(m, true);
        m.set_uniform("Holiday", 1.0f);
        const gfx::Image framed = ground.draw(m);
        // Pixel (12, 44) is at map (1.06, 5.06), in a block of four water cells, so the change
        // comes from the water and not from a border.
        EXPECT_GT(apart(rgb_at(framed, 12, 44), plain(1, 12, 44)), 8);
    }
}

TEST_F(TerrainShader, SolidBorderFogIsTheEdgeColour) {
    const Ground ground(quarters());
    struct Case {
        const char* name;
        std::function<ui::terrain::MaterialResult()> make;
    };
    const Case cases[] = {
        {"edge mist", [] { return ui::terrain::make_variant(key::EDGE_MIST); }},
        {"eager 798", [] { return ui::terrain::make_variant(key::EAGER); }},
        {"eager 799", [] { return ui::terrain::make_variant(key::EAGER_MEDIUMP); }},
        {"all on", [] { return ui::terrain::make_variant(key::ALL); }},
        {"old shader", [] { return ui::terrain::make_old(); }},
    };
    // The colour in Edge, 0.2, 0.4 and 0.6, times 255.
    const Rgb fog{51, 102, 153};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = c.make();
        ASSERT_TRUE(made) << made.error();
        gfx::Material m = *made;
        ground.bind(m, true);
        // Four cells of border each side; solid from 2 cells out.
        m.set_uniform("View", gfx::Vec4{-4.5f, -4.5f, 11.5f, 11.5f});
        // The leading 1 turns the fog on; View, Edge and Ramp all override what bind has just set.
        m.set_uniform("Edge", gfx::Vec4{1, 0.2f, 0.4f, 0.6f});
        m.set_uniform("Ramp", gfx::Vec2{1, 2});
        // A clock value away from 0, as solid fog must show no trace of the moving pattern.
        m.set_uniform("Clock", 1234.5f);
        const gfx::Image shot = ground.draw(m);
        // Pixel x is at map x = -4.5 + (x + 0.5) / 4.
        for (auto [x, y] : {std::pair{1, 1}, {4, 30}, {62, 33}, {30, 61}, {61, 2}}) {
            // The view spans 16 cells, so a cell is 4 pixels. Each point has at least one
            // coordinate more than 2 cells past the map's edge: x = 4 is at -3.375, which is 2.875
            // cells beyond the edge at -0.5.
            EXPECT_LE(apart(rgb_at(shot, x, y), fog), 1) << x << "," << y;
        }
        // Inside the map no fog; half a cell out it is thin.
        EXPECT_GT(apart(rgb_at(shot, 24, 24), fog), 20);
        EXPECT_GT(apart(rgb_at(shot, 15, 24), fog), 5);
        // With the ground not continuing there is no fog.
        m.set_uniform("Edge", gfx::Vec4{0, 0.2f, 0.4f, 0.6f});
        const gfx::Image none = ground.draw(m);
        // A pixel discarded by an overlay pass also satisfies this: the magenta background has 255
        // in red against the fog's 51, a difference of 204.
        EXPECT_GT(apart(rgb_at(none, 1, 1), fog), 20);
    }
}

// A lake with a shore, a river drifting east in its middle, land with road
// and sand, and border fog: every variant looks the same just before the
// clock wraps and at 0.
TEST_F(TerrainShader, EveryVariantLoopsOverTheClockPeriod) {
    Codes c{};
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x)
            c[static_cast<std::size_t>(y * N + x)] = x < 4 ? 1 : (y < 4 ? 6 : 4);
    }
    c[5 * N + 6] = 10;
    Ground ground(c);
    std::vector<std::uint8_t> flow, bank;
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            // The two western columns drift: full red means eastward, and blue marks them as
            // river. The rest keeps the neutral 128.
            const bool river = x < 2;
            flow.insert(flow.end(), {byte(river ? 255 : 128), 128, byte(river ? 255 : 0),
                                     byte(x < 4 ? 255 : 0)});
            bank.insert(bank.end(),
                        {byte(x < 4 ? (4 - x) * 32 : 0), byte(x > 0 && x < 3 ? 255 : 0), 255, 255});
        }
    }
    // Replaces the still textures the constructor made, which has to happen before bind. Linear
    // filtering lets the values change gradually between cells.
    ground.flow = gfx::Texture::make(N, N, flow, gfx::Filter::Linear);
    ground.bank = gfx::Texture::make(N, N, bank, gfx::Filter::Linear);
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.name);
        gfx::Material m = variant(v.key);
        if (!m) continue;
        ground.bind(m, true);
        // The map spans -0.5 to 7.5, so this shows 2 cells of border on each side for the fog.
        m.set_uniform("View", gfx::Vec4{-2.5f, -2.5f, 9.5f, 9.5f});
        m.set_uniform("Edge", gfx::Vec4{1, 0.2f, 0.4f, 0.6f});
        m.set_uniform("Ramp", gfx::Vec2{0.5f, 2.5f});
        m.set_uniform("NatTone", 0.15f);
        m.set_uniform("DetAmp", 0.15f);
        m.set_uniform("NatWarp", 0.5f);
        m.set_uniform("Holiday", 1.0f);
        // One small step before the wrap. If any moving part did not complete whole cycles in
        // CLOCK_PERIOD, the picture would jump between this draw and the one at 0.
        m.set_uniform("Clock", ui::terrain::CLOCK_PERIOD - 0.001f);
        const gfx::Image before = ground.draw(m);
        m.set_uniform("Clock", 0.0f);
        const gfx::Image after = ground.draw(m);
        // Later the water and fog have moved.
        m.set_uniform("Clock", 37.0f);
        const gfx::Image later = ground.draw(m);
        int worst = 0, moved = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                worst = std::max(worst, apart(rgb_at(before, x, y), rgb_at(after, x, y)));
                // Measured against a clock far from the wrap. Without this check a shader that
                // ignores the clock would pass the loop test.
                moved = std::max(moved, apart(rgb_at(later, x, y), rgb_at(after, x, y)));
            }
        }
        // Allows for rounding and for the 0.001 of clock between the two pictures.
        EXPECT_LE(worst, 3);
        keep_png(std::string("terrain-") + std::to_string(v.key), after);
        // Water is required to move only when both switches are on; the variants with just one of
        // them are not held to it.
        const bool live = (v.key & key::LIVE_WATER) && (v.key & key::WATER_CODE);
        if (live || (v.key & key::EDGE_MIST)) {
            EXPECT_GT(moved, 10);
        }
    }
    // The older shader's fog likewise.
    auto old = ui::terrain::make_old();
    ASSERT_TRUE(old) << old.error();
    ground.bind(*old, true);
    old->set_uniform("View", gfx::Vec4{-2.5f, -2.5f, 9.5f, 9.5f});
    old->set_uniform("Edge", gfx::Vec4{1, 0.2f, 0.4f, 0.6f});
    old->set_uniform("Ramp", gfx::Vec2{0.5f, 2.5f});
    // Same step before the wrap as for the variants, with the fog as the moving part.
    old->set_uniform("Clock", ui::terrain::CLOCK_PERIOD - 0.001f);
    const gfx::Image before = ground.draw(*old);
    old->set_uniform("Clock", 0.0f);
    const gfx::Image after = ground.draw(*old);
    int worst = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            worst = std::max(worst, apart(rgb_at(before, x, y), rgb_at(after, x, y)));
        }
    }
    EXPECT_LE(worst, 3);
}

TEST_F(TerrainShader, TheCopyAndTheCrossfadeReadTheScreenAtTheShift) {
    // Red on the left half and blue on the right, so the colour read tells which side of x = 32
    // the sample came from.
    std::vector<std::uint8_t> left_red;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            left_red.insert(left_red.end(),
                            {byte(x < 32 ? 255 : 0), 0, byte(x < 32 ? 0 : 255), 255});
        }
    }
    const auto picture = gfx::Texture::make(W, H, left_red, gfx::Filter::Nearest);
    const auto green =
        gfx::Texture::make(W, H, solid_bytes(W * H, {0, 255, 0, 255}), gfx::Filter::Nearest);
    const auto white = gfx::Texture::make(1, 1, solid_bytes(1, {255, 255, 255, 255}));
    auto copy = ui::terrain::make_ground_copy();
    ASSERT_TRUE(copy) << copy.error();
    copy->set_uniform("ScreenSize", gfx::Vec2{W, H});
    // Screen pixel x reads the picture at x + 16. Pixel 20 lies over the red half and turns blue
    // only because of the shift, so a shift that is ignored or reversed fails.
    copy->set_uniform("Shift", gfx::Vec2{16, 0});
    copy->set_texture("Ground", picture);
    gfx::clear_background(gfx::BLACK);
    gfx::gl_use_material(*copy);
    gfx::draw_texture_ex(white, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{W, H}});
    gfx::gl_use_default_material();
    gfx::Image shot = gfx::read_screen();
    EXPECT_EQ(shot.pixel(8, 8), 0xff0000ffu);   // picture x 24
    EXPECT_EQ(shot.pixel(20, 8), 0x0000ffffu);  // picture x 36

    auto fade = ui::terrain::make_crossfade();
    ASSERT_TRUE(fade) << fade.error();
    fade->set_uniform("ScreenSize", gfx::Vec2{W, H});
    fade->set_uniform("Shift", gfx::Vec2{0, 0});
    // The share of Cur: over the red half 0.75 * 255 gives red 191 and 0.25 * 255 gives green 64.
    // Swapped weights or textures would exchange the two.
    fade->set_uniform("Mix", 0.25f);
    fade->set_texture("Prev", picture);
    fade->set_texture("Cur", green);
    gfx::clear_background(gfx::BLACK);
    gfx::gl_use_material(*fade);
    gfx::draw_texture_ex(white, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{W, H}});
    gfx::gl_use_default_material();
    shot = gfx::read_screen();
    const Rgb mixed = rgb_at(shot, 8, 8);
    EXPECT_LE(apart(mixed, {191, 64, 0}), 1);
}

}  // namespace terrain_shader_test
