// The seasonal look: the date the season rules use, the garlands' bulbs and
// light show, the look's flags and change counter, and the sleigh's
// pictures with their size limits.
#include "ui/map/sky/holiday.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../../shell/holiday_hub.h"
#include "gfx/gl_fixture.h"
#include "hub/png.h"
#include "hub/source.h"
#include "net/remote_config/config.h"
#include "support/support.h"
#include "ui/art/ka_art/holiday.h"
#include "ui/map/scene/glows.h"

namespace {
namespace holiday_today_tests {

namespace fs = std::filesystem;
using remote_config::Date;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;

TEST(HolidayToday, TheSetDateOrTheClock) {
    {
        // The variable holds for this block and the spaces must be trimmed off. It is put back
        // before the clock is tried.
        const EnvVar set{"MORVEK_TODAY", " 2024-12-31 "};
        EXPECT_EQ(ui::holiday::today(), (Date{2024, 12, 31}));
    }
    // Unset or unreadable: today's UTC date.
    using namespace std::chrono;
    const year_month_day now{floor<days>(system_clock::now())};
    const Date clock{static_cast<int>(now.year()), static_cast<unsigned>(now.month()),
                     static_cast<unsigned>(now.day())};
    // Three ways to have no usable date: unset, a well-formed text whose month 13 does not exist,
    // and a plain word. Each must fall back to the clock and not to part of the text.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>{}, std::optional<std::string>{"2024-13-01"},
          std::optional<std::string>{"soon"}}) {
        const EnvVar set{"MORVEK_TODAY", value};
        EXPECT_EQ(ui::holiday::today(), clock) << value.value_or("(unset)");
    }
}

using Kind = ka::lights::Kind;

// Bulbs sit 6 units apart along the top, then down the right side, then up the left. The sides
// stop short of the bottom edge, which stays dark: the 12 x 12 window has bulbs at y = 6 but none
// at y = 12.
TEST(HolidayGarlands, BulbsAlongEachOpening) {
    struct Bulb {
        float x, y;
        int colour;
        int index;
    };
    struct Case {
        const char* name;
        Kind kind;
        std::array<std::int32_t, 4> box;
        std::vector<Bulb> bulbs;
    };
    // Colours go round after four while the index runs on, so the fifth bulb has colour 0 and
    // index 4. The door is 3 wide, less than a step, so its top has one bulb; its sides have
    // theirs at 1 + 6 = 7 and 13. An opening with no width keeps a single bulb, and chimneys and
    // flags get none.
    const std::vector<Case> cases{
        {"12 x 12 window",
         Kind::Window,
         {0, 0, 12, 12},
         {{0, 0, 0, 0}, {6, 0, 1, 1}, {12, 0, 2, 2}, {12, 6, 3, 3}, {0, 6, 0, 4}}},
        {"a tall door",
         Kind::Door,
         {2, 1, 5, 14},
         {{2, 1, 0, 0}, {5, 7, 1, 1}, {5, 13, 2, 2}, {2, 13, 3, 3}, {2, 7, 0, 4}}},
        {"x0 = x1", Kind::Gate, {4, 0, 4, 3}, {{4, 0, 0, 0}}},
        {"a chimney", Kind::Chimney, {0, 0, 12, 12}, {}},
        {"a flag", Kind::Flag, {0, 0, 12, 12}, {}},
    };
    for (const Case& c : cases) {
        const ui::holiday::RoundPoint point{c.kind, c.box};
        const auto got = ui::holiday::garland_points({&point, 1});
        // Stops the test on a wrong count, since the loop below indexes the expected bulbs by the
        // position in the result.
        ASSERT_EQ(got.size(), c.bulbs.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto b = ui::world_view::bulb_of(got[i]);
            EXPECT_EQ(b.offset.x, c.bulbs[i].x) << c.name << " " << i;
            EXPECT_EQ(b.offset.y, c.bulbs[i].y) << c.name << " " << i;
            EXPECT_EQ(b.colour, c.bulbs[i].colour) << c.name << " " << i;
            EXPECT_EQ(b.flag, c.bulbs[i].index) << c.name << " " << i;
        }
    }
    // The count restarts for each opening, in input order.
    const std::vector<ui::holiday::RoundPoint> two{{Kind::Window, {0, 0, 6, 0}},
                                                   {Kind::Window, {20, 0, 20, 0}}};
    const auto got = ui::holiday::garland_points(two);
    // The first opening is 6 wide and gives two bulbs, the second gives one. That third bulb has
    // colour 0 again, where a count running on would have given 2.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(ui::world_view::bulb_of(got[2]).offset.x, 20.0f);
    EXPECT_EQ(ui::world_view::bulb_of(got[2]).colour, 0);
}

// The programme is 40 s long, in modes of 8 s. The last 0.3 s of a mode fade into the next, so the
// times here are picked either inside a mode or at a known point of a fade.
TEST(HolidayGarlands, TheLightShow) {
    using ui::holiday::garland_show;
    // 7.7 s and before: the steady mode alone, its colours walking a step
    // a second.
    auto at = garland_show(7.7, 1, 0, 0.5f, 100.0f);
    ASSERT_TRUE(at);
    EXPECT_FLOAT_EQ(at->brightness, 1.0f);
    // One step for each whole second: (1 + 7) % 4 is 0.
    EXPECT_EQ(at->colour, (1 + 7) % 4);
    // 7.9 s: two thirds into the fade to the alternating mode, whose
    // colours already lead; parity 1 at floor(15.8) = 15 is even: lit.
    const float s = 2.0f / 3.0f;
    // The smoothed share of the fade, 20/27 or about 0.74.
    const float h = s * s * (3 - 2 * s);
    at = garland_show(7.9, 1, 1, 0.5f, 100.0f);
    // Both modes light this bulb fully, so the fade between them stays at 1 too.
    EXPECT_NEAR(at->brightness, 1.0f, 1e-5f);
    // The bulb's own colour, where the steady mode would still give (1 + 7) % 4 = 0. Colours
    // switch when the fade begins and are not blended.
    EXPECT_EQ(at->colour, 1);
    at = garland_show(7.9, 1, 0, 0.5f, 100.0f);
    // The other parity is odd at 15, so it fades from 1 towards 0.25 and stands at about 0.44.
    EXPECT_NEAR(at->brightness, 1.0f + (0.25f - 1.0f) * h, 1e-4f);
    // 40 s: a whole programme later, steady again.
    at = garland_show(40.2, 3, 0, 0.5f, 100.0f);
    EXPECT_FLOAT_EQ(at->brightness, 1.0f);
    EXPECT_EQ(at->colour, (3 + 40) % 4);
    // The twinkle (24 to 31.7 s) only ever gives 0.25 or 1, and both.
    bool dim = false;
    bool lit = false;
    // Ends before 31.7 s because the fade into the next mode gives values between the two. Several
    // seeds are tried so that both states turn up.
    for (double t = 24.0; t < 31.7; t += 0.05) {
        for (const float seed : {0.1f, 0.37f, 0.8f}) {
            const auto b = garland_show(t, 2, 0, seed, 0.0f)->brightness;
            EXPECT_TRUE(b == 0.25f || b == 1.0f) << t << " " << b;
            dim = dim || b == 0.25f;
            lit = lit || b == 1.0f;
        }
    }
    EXPECT_TRUE(dim && lit);
    // The breathing mode stays between 0.4 and 1.
    for (double t = 32.0; t < 39.7; t += 0.1) {
        const auto b = garland_show(t, 0, 0, 0.0f, 0.0f)->brightness;
        EXPECT_GE(b, 0.4f - 1e-5f);
        EXPECT_LE(b, 1.0f + 1e-5f);
    }
}

// Runs `body` on a thread of its own, whose per-thread flags start afresh.
template <class F>
void on_fresh_thread(F body) {
    // Joined before returning, so the bodies run one after another. The environment belongs to the
    // whole process, and two bodies at once would see each other's variables.
    std::thread(body).join();
}

TEST(HolidayFlags, ThePreferenceAndTheEnvironment) {
    on_fresh_thread([] {
        const EnvVar env{"MORVEK_HOLIDAY", " 1 "};
        // The preference is off but the variable turns the look on. The second argument, the cheap
        // drawing, is taken as given.
        ui::holiday::set_pref(false, true);
        EXPECT_TRUE(ui::holiday::ON.slot());
        EXPECT_TRUE(ui::holiday::CHEAP.slot());
    });
    on_fresh_thread([] {
        const EnvVar env{"MORVEK_HOLIDAY", std::nullopt};
        ui::holiday::set_pref(false, false);
        EXPECT_FALSE(ui::holiday::ON.slot());
        // The counter moves only when the drawn look changes.
        ui::holiday::MOD_RUNNING.slot() = true;
        // The look needs both the preference and the running mod. The mod's flag is already set,
        // so the preference alone turns the look on and moves the counter from 0 to 1.
        ui::holiday::set_pref(true, false);
        EXPECT_EQ(ui::holiday::GENERATION.slot(), 1u);
        // The cheap flag changes and the look does not, so the counter stands.
        ui::holiday::set_pref(true, true);
        EXPECT_EQ(ui::holiday::GENERATION.slot(), 1u);
        ui::holiday::set_pref(false, false);
        EXPECT_EQ(ui::holiday::GENERATION.slot(), 2u);
    });
}

TEST(HolidayFlags, TheRunningModAgainstTheCachedCatalogue) {
    holiday_hub::Hub remote;
    ASSERT_TRUE(remote.build());
    const TempDir dir;
    const EnvVar folder{"MORVEK_HUB_DIR", dir.path().string()};
    const EnvVar source{"MORVEK_HUB", remote.url()};
    // Kept unset, since this variable would make the holiday mod count as running whatever the
    // catalogue says.
    const EnvVar scene{"MORVEK_SCENE_HOLIDAY_MOD", std::nullopt};
    on_fresh_thread([] {
        using namespace ui::holiday;
        // No cached catalogue yet: no mod is the holiday one.
        set_running_mod("varnel-mock");
        EXPECT_FALSE(MOD_RUNNING.slot());
        // The counter moves for a change of the played mod too, even when it is not the holiday
        // one. Setting the same name again, or none twice, does not move it.
        EXPECT_EQ(GENERATION.slot(), 1u);
        set_running_mod("varnel-mock");
        EXPECT_EQ(GENERATION.slot(), 1u);
        set_running_mod(std::nullopt);
        set_running_mod(std::nullopt);
        EXPECT_EQ(GENERATION.slot(), 2u);
    });
    const hub::Hub hub{dir.path(), hub::Source::from_env()};
    // Puts the catalogue into the folder the variable above names, where the next thread finds it.
    // The first thread had to run before this to see the empty cache.
    ASSERT_TRUE(hub.fetch_catalog());
    // A new thread starts with its own flags and a counter at 0, so nothing the first thread found
    // without a catalogue carries over.
    on_fresh_thread([] {
        using namespace ui::holiday;
        EXPECT_EQ(catalog_holiday_mod(), "varnel-mock");
        // No holiday mod is running yet, so the look stays off and the counter at 0. The 1 checked
        // below comes from the change of mod alone.
        set_pref(true, false);
        set_running_mod("varnel-mercs");
        EXPECT_FALSE(MOD_RUNNING.slot());
        EXPECT_EQ(GENERATION.slot(), 1u);
        // The played mod and the look change at once: two.
        set_running_mod("varnel-mock");
        EXPECT_TRUE(MOD_RUNNING.slot());
        EXPECT_TRUE(look());
        EXPECT_EQ(GENERATION.slot(), 3u);
    });
    on_fresh_thread([] {
        // The variable stands in for the mod: the flag is set although no mod is running.
        const EnvVar staged{"MORVEK_SCENE_HOLIDAY_MOD", "1"};
        ui::holiday::set_running_mod(std::nullopt);
        EXPECT_TRUE(ui::holiday::MOD_RUNNING.slot());
    });
}

// An even picture of the given size as a real PNG file's bytes, so the size limits are tried on
// files that do decode.
std::string png_of(std::uint32_t w, std::uint32_t h) {
    const std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4, 200);
    const auto bytes = hub::png_rgba(w, h, pixels);
    return {bytes.begin(), bytes.end()};
}

TEST(HolidaySleigh, PicturesAndTheirLimits) {
    const TempDir dir;
    // Writes the full set first, as the loading further down needs all of its files.
    for (const auto name : ui::holiday::SLEIGH_FILES)
        write_file(dir / std::string(name), png_of(8, 4));
    const auto picture = ui::holiday::sleigh_picture(dir.path(), "frame-0.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 8u);
    write_file(dir / "wide.png", png_of(2000, 1));
    EXPECT_FALSE(ui::holiday::sleigh_picture(dir.path(), "wide.png"));
    // One pixel over the limit of 1024 a side is refused, and the 1024 wide picture below is
    // accepted. The other side is 1 in each case, so one dimension alone decides.
    write_file(dir / "tall.png", png_of(1, 1025));
    EXPECT_FALSE(ui::holiday::sleigh_picture(dir.path(), "tall.png"));
    write_file(dir / "edge.png", png_of(1024, 1));
    EXPECT_TRUE(ui::holiday::sleigh_picture(dir.path(), "edge.png"));
    // Over 4 MiB: refused before it is read, whatever it holds.
    std::string big = png_of(8, 4);
    // The bytes at the front are still a proper 8 x 4 picture and only zeros follow, so the
    // refusal comes from the file's length and not from its dimensions.
    big.resize(5 * 1024 * 1024, '\0');
    write_file(dir / "big.png", big);
    EXPECT_FALSE(ui::holiday::sleigh_picture(dir.path(), "big.png"));
    write_file(dir / "text.png", "not a picture");
    EXPECT_FALSE(ui::holiday::sleigh_picture(dir.path(), "text.png"));
    // A missing file gives no picture, the same answer as an unreadable one, so callers need a
    // single check.
    EXPECT_FALSE(ui::holiday::sleigh_picture(dir.path(), "missing.png"));

    // Loading makes textures, which need an open window; the pictures above were read without one.
    ASSERT_TRUE(gfx_test::open_test_window(64, 64));
    {
        const EnvVar folder{"MORVEK_HOLIDAY_SLEIGH", dir.path().string()};
        const auto sleigh = ui::holiday::sleigh::load();
        ASSERT_TRUE(sleigh);
        EXPECT_EQ(sleigh->sparkle.width(), 8u);
        // With one file gone the whole sleigh is refused, so the drawing code never meets a partly
        // loaded set.
        fs::remove(dir / "present.png");
        EXPECT_FALSE(ui::holiday::sleigh::load()) << "four frames without the present";
    }
    // Empty: the hub's sleigh folder, none there.
    const TempDir hub;
    const EnvVar empty{"MORVEK_HOLIDAY_SLEIGH", ""};
    // Points the hub at a new, empty folder, so a sleigh installed on the machine running the test
    // cannot be picked up.
    const EnvVar folder{"MORVEK_HUB_DIR", hub.path().string()};
    EXPECT_EQ(ui::holiday::sleigh_dir(), hub / "holiday" / "sleigh");
    EXPECT_FALSE(ui::holiday::sleigh::load());
}

}  // namespace holiday_today_tests
}  // namespace
