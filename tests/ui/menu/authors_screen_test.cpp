// The authors window reached from the main menu's "Authors" in the program's
// own frame loop, with a fixture install of the credits pictures: its parts
// where the window's numbers put them (the laid-out rectangles and the
// pixels read back), the picture scrolled by the clock, and the whole screen
// against reviewed pictures at four window sizes. At pixel scale 2 it runs
// under a Wayland compositor whose output scale is 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "../input/input_fixture.h"
#include "../shell/task_fixture.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "ka/install/startup.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/cursor.h"
#include "ui/menu/authors.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"

extern char** environ;

namespace {
namespace authors_screen_tests {

namespace mm = ui::main_menu;
using chrome_test::Px;

// The credits pair: bands of 40 rows in eight colours on a black shade, with
// a 16-pixel clear margin at each side.
constexpr std::uint32_t PW = 512;
constexpr std::uint32_t PH = 1600;
constexpr std::array<Px, 8> BANDS{{{200, 60, 60, 255},
                                   {60, 200, 60, 255},
                                   {60, 60, 200, 255},
                                   {200, 200, 60, 255},
                                   {60, 200, 200, 255},
                                   {200, 60, 200, 255},
                                   {230, 230, 230, 255},
                                   {120, 90, 40, 255}}};
// The headings' gold (1.0, 0.82, 0.42) as the text palette shows it.
constexpr Px GOLD{255, 255, 155, 255};

void write_install(const std::filesystem::path& root) {
    std::vector<Px> colour(std::size_t{PW} * PH), alpha(std::size_t{PW} * PH);
    for (std::uint32_t y = 0; y < PH; ++y)
        for (std::uint32_t x = 0; x < PW; ++x) {
            const bool inner = x >= 16 && x < PW - 16;
            colour[std::size_t{y} * PW + x] = inner ? BANDS[(y / 40) % 8] : Px{0, 0, 0, 255};
            alpha[std::size_t{y} * PW + x] = inner ? Px{255, 255, 255, 255} : Px{0, 0, 0, 255};
        }
    const auto put = [&](const std::string& name, const std::string& bytes) {
        const auto at = root / "Graphics" / "Windows" / name;
        std::filesystem::create_directories(at.parent_path());
        testing_support::write_file(at, bytes);
    };
    put("Credits_Color.lit", piece_test::bmp_of(PW, PH, colour));
    put("Credits_Alpha.lit", piece_test::bmp_of(PW, PH, alpha));
    put("Win-marble.lit", chrome_test::bmp(16, 16, {150, 150, 160, 255}));
}

bool near(const gfx::Image& img, std::uint32_t x, std::uint32_t y, Px want, int tolerance) {
    const std::uint32_t v = img.pixel(x, y);
    const int got[3] = {int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - int(want[c])) > tolerance) return false;
    return true;
}

bool inside(const gfx::Rect& r, float x, float y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

::testing::AssertionResult rect_is(const gfx::Rect& got, gfx::Rect want) {
    const float e = 0.02f;
    if (std::fabs(got.x - want.x) > e || std::fabs(got.y - want.y) > e ||
        std::fabs(got.w - want.w) > e || std::fabs(got.h - want.h) > e)
        return ::testing::AssertionFailure()
               << "got {" << got.x << ", " << got.y << ", " << got.w << ", " << got.h << "}, want {"
               << want.x << ", " << want.y << ", " << want.w << ", " << want.h << "}";
    return ::testing::AssertionSuccess();
}

// A window size with what the numbers give there, in logical pixels.
struct Case {
    const char* name;
    int w, h;
    const char* dp;  // MORVEK_DP, with MORVEK_SIZE set to the window's; none on desktops
    float k;         // the chrome's scale (the window's own in portrait)
    gfx::Rect window;
    std::size_t columns;
};

// Each window on a thread of its own: the per-thread drawing state (the
// materials, the window art, the credits pair) belongs to one GL context.
template <class F>
void on_own_thread(F run) {
    std::thread(run).join();
}

// The opened window's frames after its opening, 1 picture pixel of
// automatic scroll a frame.
constexpr int FRAMES_OPEN = 60;

class AuthorsScreen : public ui_test::InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        write_install(install.path());
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::clock::STEP.store(1.0 / 35.0);
        mm::CREDITS.slot().reset();
        mm::SHOWN.slot().reset();
        chrome_test::reset_chrome();
    }
    void TearDown() override {
        mm::CREDITS.slot().reset();
        mm::SHOWN.slot().reset();
        chrome_test::reset_chrome();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        InputTest::TearDown();
    }

    ui::TaskHooks hooks() {
        return ui_test::quiet_hooks(
            [this](ui::App&, std::string_view reason) { exits.emplace_back(reason); });
    }

    // A click on the menu's "Authors": press, then release.
    static void click_authors(ui::Task& task) {
        const gfx::Rect oval = mm::oval_rect(3);
        for (const bool down : {true, false}) {
            gfx::input_mut().mouse = {oval.x + oval.w / 2, oval.y + oval.h / 2};
            ui_test::set_button(gfx::MouseButton::Left, down);
            EXPECT_TRUE(task.frame());
        }
        EXPECT_TRUE(task.app().screen.is<ui::screens::Authors>()) << task.app().screen.label();
    }
    // One frame with the key pressed in it.
    static void key_frame(ui::Task& task, gfx::Key key) {
        ui_test::press_key(key);
        EXPECT_TRUE(task.frame());
        ui_test::release_key(key);
    }

    // The program from its start on the menu (its first picture in `menu`),
    // "Authors" clicked, then FRAMES_OPEN frames of the window; the last
    // frame's picture.
    gfx::Image open_authors(ui::Task& task, gfx::Image* menu = nullptr) {
        task.startup();
        EXPECT_TRUE(task.frame());
        // The install box names the program's folder: one name on every machine.
        if (const auto problem = ka::install::problem())
            if (const auto* none = std::get_if<ka::install::NoInstall>(&*problem))
                ka::install::set_problem(ka::install::NoInstall{"/opt/morvek", none->missing});
        EXPECT_TRUE(task.frame());
        EXPECT_TRUE(task.app().screen.is<ui::screens::MainMenu>());
        if (menu) *menu = gfx::read_screen();
        click_authors(task);
        // The pointer leaves for the screen's corner.
        for (int i = 0; i < FRAMES_OPEN; ++i) {
            gfx::input_mut().mouse = {1, 1};
            EXPECT_TRUE(task.frame());
        }
        EXPECT_TRUE(task.app().screen.is<ui::screens::Authors>());
        return gfx::read_screen();
    }

    // The laid-out parts against the numbers, and where they show.
    static void laid_out_by_the_numbers(const Case& c, const gfx::Image& shot, float px) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mm::SHOWN.slot());
        const mm::Shown& s = *mm::SHOWN.slot();
        EXPECT_NEAR(s.k, c.k, 1e-4f);
        EXPECT_TRUE(rect_is(s.window, c.window));
        const float k = c.k;
        // The OK button and the picture box from the content rectangle.
        const gfx::Rect& in = s.content;
        EXPECT_TRUE(
            rect_is(s.parts.ok, {in.x + in.w / 2 - 44 * k, in.y + in.h - 44 * k, 89 * k, 32 * k}));
        EXPECT_TRUE(rect_is(s.parts.box,
                            {in.x + 2 * k, in.y + 2 * k, in.w - 4 * k, in.h - 2 * k - 54 * k}));
        // The credit lines: beside the window when there is room, else below it.
        const float m = 16 * k;
        const gfx::Rect& win = s.window;
        const float right = c.w - (win.x + win.w) - 2 * m;
        if (right >= 120 * k) {
            const float C = win.y + win.h / 2;
            const float H = std::min(C - m, c.h - m - C);
            EXPECT_TRUE(rect_is(s.lines.rect, {win.x + win.w + m, C - H, right, 2 * H}));
        } else {
            EXPECT_NEAR(s.lines.rect.y, win.y + win.h + m, 0.02f);
            EXPECT_NEAR(s.lines.rect.w, c.w - 2 * m, 0.02f);
        }
        EXPECT_EQ(s.lines.columns, c.columns);
        // The picture scrolled by the clock alone.
        ASSERT_TRUE(s.offset);
        EXPECT_NEAR(*s.offset, float(FRAMES_OPEN), 0.5f);
        EXPECT_EQ(ui::cursor::slots().want, ui::cursor::CLOCK);
        // Read back: the band under the box's top, the silver frame's line
        // left of the box, the heading gold only where the lines go.
        const gfx::Rect& box = s.parts.box;
        const float row = 70;  // band 1 at an offset of 60
        const float y = box.y + (row - *s.offset) * 0.9375f * k;
        EXPECT_TRUE(near(shot, std::uint32_t((box.x + box.w / 2) * px), std::uint32_t(y * px),
                         BANDS[1], 6));
        EXPECT_TRUE(near(shot, std::uint32_t((box.x + box.w / 2) * px),
                         std::uint32_t((y + 40 * 0.9375f * k) * px), BANDS[2], 6));
        std::size_t gold_in = 0, gold_out = 0;
        for (std::uint32_t py = 0; py < shot.height; ++py)
            for (std::uint32_t qx = 0; qx < shot.width; ++qx) {
                if (!near(shot, qx, py, GOLD, 10)) continue;
                const float lx = (qx + 0.5f) / px, ly = (py + 0.5f) / px;
                if (inside(s.lines.rect, lx, ly)) {
                    ++gold_in;
                } else if (!inside(win, lx, ly)) {
                    ++gold_out;
                }
            }
        EXPECT_GT(gold_in, std::size_t(40 * px * px));
        EXPECT_EQ(gold_out, 0u);
    }

    void at_scale_two();

    testing_support::TempDir install;
    testing_support::TempDir tmp;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (tmp.path() / "saves").string()};
    testing_support::EnvVar art{"MORVEK_MENU_ART_DIR", install.path().string()};
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (tmp.path() / "no-install").string()};
    std::vector<std::string> exits;
};

// Where a program is on PATH; none when it is not.
std::optional<std::string> on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path at = std::filesystem::path(rest.substr(0, colon)) / name;
        if (::access(at.c_str(), X_OK) == 0) return at.string();
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& vars,
            const posix_spawn_file_actions_t* actions) {
    std::vector<std::string> env;
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, a[0].c_str(), actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// A Wayland compositor whose output has scale 2, on an X server of its own:
// Xvfb, then weston's X11 backend (weston's headless backend offers no seat,
// without which SDL 2.26's Wayland driver crashes in its start-up).
class Compositor {
  public:
    static constexpr const char* SOCKET = "morvek-test-wl";
    Compositor() { std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all); }
    ~Compositor() {
        stop(weston_);
        stop(xvfb_);
    }
    // Empty when the compositor runs, else what failed.
    std::string start(int w, int h) {
        const auto xvfb = on_path("Xvfb");
        const auto weston = on_path("weston");
        if (!xvfb || !weston)
            return "Xvfb or weston is not installed (scripts/setup installs both)";
        int fds[2];
        if (::pipe(fds) != 0) return "no pipe";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        xvfb_ =
            spawn({*xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(2 * w) + "x" + std::to_string(2 * h) + "x24", "-nolisten", "tcp"},
                  {{"PATH", "/usr/bin:/bin"}}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (xvfb_ <= 0 || number.empty()) return "Xvfb did not start";
        weston_ = spawn({*weston, "--backend=x11-backend.so", "--use-pixman", "--scale=2",
                         "--width=" + std::to_string(w), "--height=" + std::to_string(h),
                         std::string("--socket=") + SOCKET, "--no-config", "--idle-time=0",
                         "--log=" + (dir_.path() / "weston.log").string()},
                        {{"PATH", "/usr/bin:/bin"},
                         {"DISPLAY", ":" + number},
                         {"XDG_RUNTIME_DIR", dir_.path().string()}},
                        nullptr);
        if (weston_ <= 0) return "weston did not start";
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists(dir_.path() / SOCKET)) return {};
            int status = 0;
            if (::waitpid(weston_, &status, WNOHANG) == weston_) {
                weston_ = -1;
                return "weston ended: " + testing_support::read_file(dir_.path() / "weston.log");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "weston made no socket in 10 s";
    }
    const std::filesystem::path& runtime() const { return dir_.path(); }

  private:
    testing_support::TempDir dir_;
    pid_t xvfb_ = -1;
    pid_t weston_ = -1;
};

// The picture halved: each pixel the mean of a 2 x 2 square.
gfx::Image halved(const gfx::Image& big) {
    gfx::Image out;
    out.width = big.width / 2;
    out.height = big.height / 2;
    out.bytes.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x)
            for (std::size_t c = 0; c < 4; ++c) {
                int sum = 0;
                for (std::uint32_t dy = 0; dy < 2; ++dy)
                    for (std::uint32_t dx = 0; dx < 2; ++dx)
                        sum +=
                            big.bytes[((std::size_t{2 * y + dy}) * big.width + 2 * x + dx) * 4 + c];
                out.bytes[(std::size_t{y} * out.width + x) * 4 + c] = std::uint8_t((sum + 2) / 4);
            }
    return out;
}

// The share of pixels whose colour differs by more than `tolerance` in a channel.
double share_off(const gfx::Image& a, const gfx::Image& b, int tolerance) {
    std::size_t off = 0;
    for (std::size_t i = 0; i < a.bytes.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.bytes[i + c]) - int(b.bytes[i + c])) > tolerance) {
                ++off;
                break;
            }
    return double(off) / double(a.bytes.size() / 4);
}

const Case CASES[] = {
    {"1280x800", 1280, 800, nullptr, 1.0f / 0.9, {310, 211.111f, 660, 533.333f}, 1},
    {"1920x1080", 1920, 1080, nullptr, 1.5f, {514.5f, 285, 891, 720}, 1},
    {"800x600", 800, 600, nullptr, 0.8333333f, {152.5f, 158.333f, 495, 400}, 1},
    // Upright at DP 2.75: the title layout's scale min(1064 / 594, …) places
    // the window at (8, 521), 1064 x 860, centred above 1920 − 16 × 1.125;
    // the touch title band, 1.5 × round(26 k) high, grows it 24 upward.
    {"1080x1920_dp2.75", 1080, 1920, "2.75", 1064.0f / 594.0f, {8, 497, 1064, 884}, 1},
};

TEST_F(AuthorsScreen, FromTheMenuAtFourSizes) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        std::optional<testing_support::EnvVar> size, dp;
        if (c.dp) {
            size.emplace("MORVEK_SIZE", std::to_string(c.w) + "x" + std::to_string(c.h));
            dp.emplace("MORVEK_DP", c.dp);
        }
        on_own_thread([&] {
            ASSERT_TRUE(gfx_test::open_test_window(c.w, c.h));
            {
                ui::GfxHost host;
                ui::Task task(host, {"morvek"}, hooks());
                gfx::Image menu;
                const gfx::Image shot = open_authors(task, &menu);
                ASSERT_EQ(shot.width, std::uint32_t(c.w));
                if (c.w == 1280)
                    gfx_test::same_as_reviewed(menu, "ui/menu/authors/main_menu_1280x800.png");
                laid_out_by_the_numbers(c, shot, 1.0f);
                gfx_test::same_as_reviewed(
                    shot, std::string("ui/menu/authors/authors_") + c.name + ".png");
            }
            gfx::close_window();
        });
    }
    EXPECT_TRUE(exits.empty());
}

// Hand scrolling clamps at both ends, and the automatic scroll then stays at
// the end; Enter goes back to the menu, and the window opened again starts
// from the top.
TEST_F(AuthorsScreen, ScrollsClampsClosesAndReopensAtTheTop) {
    on_own_thread([&] {
        ASSERT_TRUE(gfx_test::open_test_window(800, 600));
        {
            ui::GfxHost host;
            ui::Task task(host, {"morvek"}, hooks());
            (void)open_authors(task);
            const auto offset = [] { return mm::SHOWN.slot()->offset.value_or(-1.0f); };
            const gfx::Rect box = mm::SHOWN.slot()->parts.box;
            const float most = PH - box.h / (0.9375f * mm::SHOWN.slot()->k);
            // Three notches up over the box, from 60 down: at the top.
            gfx::input_mut().mouse = {box.x + box.w / 2, box.y + box.h / 2};
            gfx::input_mut().wheel = {0, 3};
            ASSERT_TRUE(task.frame());
            EXPECT_EQ(offset(), 0.0f);
            // Pages down past the end: at the end, and there a frame later.
            gfx::input_mut().mouse = {1, 1};
            for (int i = 0; i < 6; ++i) key_frame(task, gfx::Key::PageDown);
            EXPECT_FLOAT_EQ(offset(), most);
            ASSERT_TRUE(task.frame());
            EXPECT_FLOAT_EQ(offset(), most);
            key_frame(task, gfx::Key::Up);
            EXPECT_NEAR(offset(), most + 1 - 48, 0.01f);  // a frame of automatic scroll on
            // Once the automatic scroll reaches the end the clock cursor goes.
            EXPECT_EQ(ui::cursor::slots().want, ui::cursor::CLOCK);
            ui::clock::FRAMES.store(ui::clock::FRAMES.load() + 35 * 60);
            ASSERT_TRUE(task.frame());
            EXPECT_FLOAT_EQ(offset(), most);
            EXPECT_NE(ui::cursor::slots().want, ui::cursor::CLOCK);
            // Enter closes; opened again, the picture starts from the top.
            key_frame(task, gfx::Key::Enter);
            EXPECT_TRUE(task.app().screen.is<ui::screens::MainMenu>());
            ASSERT_TRUE(task.frame());
            click_authors(task);
            ASSERT_TRUE(task.frame());
            EXPECT_LT(offset(), 3.0f);
        }
        gfx::close_window();
    });
    EXPECT_TRUE(exits.empty());
}

// At pixel scale 2 the window keeps its 1280 x 800 layout in logical pixels
// and draws it at twice the resolution: the same rectangles, the parts found
// at twice their coordinates, and the picture halved close to the 1x one.
TEST_F(AuthorsScreen, AtPixelScaleTwo) {
    Compositor compositor;
    if (const std::string why = compositor.start(1280, 800); !why.empty()) GTEST_SKIP() << why;
    testing_support::EnvVar driver("SDL_VIDEODRIVER", "wayland");
    testing_support::EnvVar display("WAYLAND_DISPLAY", Compositor::SOCKET);
    testing_support::EnvVar runtime("XDG_RUNTIME_DIR", compositor.runtime().string());
    on_own_thread([&] { at_scale_two(); });
    EXPECT_TRUE(exits.empty());
}

void AuthorsScreen::at_scale_two() {
    gfx::WindowConfig config;
    config.width = 1280;
    config.height = 800;
    config.high_dpi = true;
    config.resizable = false;
    auto opened = gfx::open_window(config);
    ASSERT_TRUE(opened) << opened.error();
    // The output's scale reaches the window once it is shown.
    for (int i = 0; i < 100 && gfx::dpi_scale() != 2.0f; ++i) gfx::next_frame();
    ASSERT_EQ(gfx::dpi_scale(), 2.0f);
    EXPECT_EQ(gfx::screen_width(), 1280.0f);
    EXPECT_EQ(gfx::drawable_width(), 2560);
    EXPECT_EQ(gfx::drawable_height(), 1600);
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        gfx::Image menu;
        const gfx::Image shot = open_authors(task, &menu);
        // The menu: its "Authors" oval where the 1x layout has it.
        ASSERT_EQ(menu.width, 2560u);
        EXPECT_TRUE(rect_is(mm::oval_rect(3),
                            {640 - 107 / 0.9f, (508 - 56) / 0.9f, 214 / 0.9f, 112 / 0.9f}));
        gfx_test::same_as_reviewed(menu, "ui/menu/authors/main_menu_1280x800_scale2.png");
        // The authors window: the 1x numbers, its pixels at twice their place.
        ASSERT_EQ(shot.width, 2560u);
        laid_out_by_the_numbers(CASES[0], shot, 2.0f);
        gfx_test::same_as_reviewed(shot, "ui/menu/authors/authors_1280x800_scale2.png");
        // Halved, both come close to the 1x pictures; text, drawn at full
        // resolution, makes most of the difference.
        using Pair = std::pair<const gfx::Image*, const char*>;
        for (const auto& [big, one] :
             {Pair{&menu, "main_menu_1280x800.png"}, Pair{&shot, "authors_1280x800.png"}}) {
            const auto reviewed =
                gfx::read_png(testing_support::data_dir() / "ui/menu/authors" / one);
            ASSERT_TRUE(reviewed) << one;
            const double off = share_off(halved(*big), *reviewed, 48);
            RecordProperty(one, std::to_string(off));
            EXPECT_LT(off, 0.04) << one;
        }
    }
    gfx::close_window();
}

}  // namespace authors_screen_tests
}  // namespace
