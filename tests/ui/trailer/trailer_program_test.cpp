// The built program's trailer runs, as child processes under the offscreen
// driver over a fixture install of the older game's tables, a sound table and
// a map of the project's own making: a short shot that walks, passes, reveals
// and fights, planned, recorded to frames and digests, encoded (its video
// against its frames), and run against failing encoders and none; and a fly
// run steered by injected keys.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "gfx/image.h"
#include "ka/install.h"
#include "ka/text.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/save/format.h"
#include "rules/world/world_helpers.h"
#include "settings/settings.h"
#include "support/support.h"
#include "ui/games/test_install.h"

namespace trailer_program_test {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

struct Exit {
    int code = -1;
    bool ended = true;  // false: killed for outlasting its limit
    std::string out;
    std::string err;
};

void table(const fs::path& path, const std::string& text) {
    const auto bytes = ka::text::encode_any(text);
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// A tenth of a second of 8-bit mono silence.
std::string wav() {
    const std::uint32_t n = 2205;
    std::string w = "RIFF";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        w += static_cast<char>(v & 0xff);
        w += static_cast<char>(v >> 8);
    };
    u32(36 + n);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050);
    u16(1);
    u16(8);
    w += "data";
    u32(n);
    w += std::string(n, static_cast<char>(128));
    return w;
}

// Three hero units, a sound table and one map with a hostile army beside
// the hero's start.
void write_install(const fs::path& dir) {
    table(dir / "_Global.ini", "[GlobalOptions]\r\nBattleEndTurn=30\r\n");
    std::string units;
    const char* names[] = {"Рыцарь", "Архимаг", "Следопыт"};
    for (int i = 0; i < 3; ++i)
        units += "[" + std::to_string(i + 1) + " " + names[i] +
                 "]\r\nGlobalIndex=" + std::to_string(i + 1) + "\r\nName=" + names[i] +
                 "\r\nStartExpirience=10\r\nHits=40\r\nAttackBlow=6\r\nInitiative=5\r\nManevres="
                 "1\r\nCost=100\r\n";
    // A weak beast for the army beside the start (kinds 1 to 3 are heroes).
    units +=
        "[4 Волк]\r\nGlobalIndex=4\r\nName=Волк\r\nStartExpirience=10\r\nHits=5\r\nAttackBlow="
        "1\r\nInitiative=1\r\nManevres=1\r\nCost=10\r\n";
    table(dir / "Rus_Units.ini", units);
    table(dir / "Rus_Artefacts.ini", "");
    table(dir / "Rus_Spells.ini", "");
    table(dir / "Rus_KovendarAges.ini", "");
    table(dir / "_Sounds.ini",
          "[Backgrounds]\r\nBkgMap2=map.wav\r\n[SFX-Effects]\r\nInterfaceButtonDown=click.wav\r\n");
    write_file(dir / "Sounds" / "map.wav", wav());
    write_file(dir / "Sounds" / "click.wav", wav());
    auto s = world_test::scenario(24, 20);
    s.title = "Highlands";
    for (auto& block : s.header.classes) {
        block.start_x = 8;
        block.start_y = 8;
    }
    auto foe = world_test::army(5, 10, 8);
    foe.rel[0] = -5;
    foe.troops[0] = {4, 0, 1};
    s.armies.push_back(foe);
    const auto bytes = s.to_payload();
    ASSERT_TRUE(bytes);
    write_file(dir / "Maps_Rus" / "Highlands.KAm", std::string(bytes->begin(), bytes->end()));
}

// Walks into the army beside the start, reveals, then passes an hour; the
// camera comes back to the hero at the end.
const char* const SHOT =
    "map Highlands\n"
    "seed 7\n"
    "size 64x48\n"
    "fps 10\n"
    "duration 2.4\n"
    "at 0s target=hero pitch=55 dist=20\n"
    "at 0.5s target=army:5 pitch=60 dist=16\n"
    "walk 0.1s 9,8 10,8\n"
    "reveal 0.2s 14,12 3\n"
    "at 2.3s target=hero pitch=55 dist=20\n"
    "pass 1.5s 1h\n";

// Three frames of the map.
const char* const SHORT_SHOT = "map Highlands\nsize 64x48\nfps 10\nduration 0.3\n";

class TrailerProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        write_install(dir / "Kovendar");
        write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        write_file(dir / "shot.txt", SHOT);
    }
    // A folder holding a stand-in encoder that leaves the file `started` in
    // the test's folder when it starts, and takes its frames.
    fs::path marking_encoder() {
        const fs::path bin = dir / "bin";
        write_file(bin / "ffmpeg",
                   "#!/bin/sh\n: > '" + (dir / "started").string() + "'\n/bin/cat >/dev/null\n");
        fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
        return bin;
    }
    // Runs the program in the test's folder with these arguments and variables,
    // killed when it outlasts `limit` (when given); `during` is called with the
    // program's process id once it is started.
    Exit run(const std::vector<std::string>& args, std::map<std::string, std::string> vars = {},
             std::optional<std::chrono::seconds> limit = std::nullopt,
             const std::function<void(pid_t)>& during = {}) {
        std::map<std::string, std::string> env_vars = {
            {"HOME", dir.path().string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"PATH", "/usr/bin:/bin"},
            {"SDL_VIDEODRIVER", "offscreen"},
            {"MORVEK_KA_DIR", (dir / "Kovendar").string()},
            {"MORVEK_SAVE_DIR", (dir / "saves").string()},
        };
        for (const auto& [k, v] : vars) env_vars[k] = v;
        std::vector<std::string> env;
        for (const auto& [k, v] : env_vars) env.push_back(k + "=" + v);
        std::vector<std::string> argv = {testing_support::program().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out_path = (dir / "stdout.txt").string();
        const std::string err_path = (dir / "stderr.txt").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // As a terminal's shell starts it: the quit signals and a closed
            // pipe's at their default action and none blocked, whatever this
            // test's runner ignores.
            for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE})
                ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // A job of its own, as a terminal's shell starts it.
            if (own_group) ::setpgid(0, 0);
            if (as_user && (::setgroups(0, nullptr) != 0 || ::setgid(*as_user) != 0 ||
                            ::setuid(*as_user) != 0))
                ::_exit(125);
            if (::chdir(workdir ? workdir->c_str() : dir.path().c_str()) != 0) ::_exit(126);
            if (terminal) {
                // As an interactive shell's `&` starts it: this process holds
                // the terminal as its session's, in front, and waits; the
                // program runs in a group of its own behind it.
                ::setsid();
                const int t = ::open(terminal->c_str(), O_RDWR);
                if (t < 0) ::_exit(124);
                const pid_t job = ::fork();
                if (job < 0) ::_exit(124);
                if (job > 0) {
                    int st = 0;
                    while (::waitpid(job, &st, 0) < 0 && errno == EINTR) {
                    }
                    ::_exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
                }
                ::setpgid(0, 0);
                ::dup2(t, 0);
                ::close(t);
            }
            std::vector<char*> a;
            std::vector<char*> e;
            for (auto& s : argv) a.push_back(s.data());
            a.push_back(nullptr);
            for (auto& s : env) e.push_back(s.data());
            e.push_back(nullptr);
            ::execve(a[0], a.data(), e.data());
            ::_exit(127);
        }
        if (own_group) ::setpgid(pid, pid);
        if (during) during(pid);
        Exit done;
        int status = 0;
        if (limit) {
            const auto until = std::chrono::steady_clock::now() + *limit;
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= until) {
                    done.ended = false;
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } else {
            ::waitpid(pid, &status, 0);
        }
        done.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        done.out = read_file(out_path);
        done.err = read_file(err_path);
        return done;
    }

    // The short shot, its frames asked into the folder `d`, made empty.
    fs::path short_frames() {
        write_file(dir / "shot.txt", SHORT_SHOT);
        const fs::path frames = dir / "d";
        fs::create_directories(frames);
        return frames;
    }
    // The shot's frames recorded into `d`: a run that ends within two minutes
    // and fails at its end.
    void frames_fail(Exit& done) {
        done = run({"--trailer", "shot.txt", "--frames", "d"}, {}, std::chrono::seconds(120));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 2) << done.err;
    }

    // The folder `s` made root's and sticky (1777), everything else in the
    // test's folder given to nobody, as whom the program then runs: root's
    // files in `s` are another user's to it.
    void sticky_for_nobody(const fs::path& s) {
        fs::create_directories(s);
        ASSERT_EQ(std::system(("chown -R 65534:65534 " + dir.path().string()).c_str()), 0);
        ASSERT_EQ(::chown(s.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(s.c_str(), 01777), 0);
        as_user = 65534;
    }

    TempDir dir;
    std::optional<fs::path> workdir;  // where the program runs; none: `dir`
    bool own_group = false;           // the program leads a process group of its own
    std::optional<uid_t> as_user;     // the user (and group) the program runs as
    // The terminal (a pty's other end) the program runs on in the background.
    std::optional<std::string> terminal;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool have_ffmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
           0;
}

TEST_F(TrailerProgram, PlanPrintsKeyframesArmiesAndMemory) {
    const Exit plan = run({"--trailer", "shot.txt", "--plan"});
    ASSERT_EQ(plan.code, 0) << plan.err;
    EXPECT_TRUE(plan.out.starts_with("start: map Scenario(\"Highlands\"), hero knight, seed 7\n"))
        << plan.out;
    EXPECT_TRUE(has(plan.out, "keyframe 0.00s: hero at (8, 8), date ")) << plan.out;
    EXPECT_TRUE(has(plan.out, "\n    army A5 enemy at (10, 8)\n")) << plan.out;
    EXPECT_TRUE(has(plan.out, "keyframe 0.50s: hero at ")) << plan.out;
    EXPECT_TRUE(has(plan.out, "\nframe 0: VmRSS:")) << plan.out;
    EXPECT_TRUE(has(plan.out, "walk at 0.10s: [(9, 8), (10, 8)]\n")) << plan.out;
    EXPECT_TRUE(has(plan.out, "reveal at 0.20s: (14, 12) radius 3\n")) << plan.out;
    EXPECT_TRUE(has(plan.out, "pass at 1.50s: 1 hours\n")) << plan.out;
    // The pass waits out its hour once: the clock stops at the hour.
    EXPECT_TRUE(has(plan.out, "pass done: 0, month 1, day 0, 1 h\n")) << plan.out;
    EXPECT_TRUE(has(plan.out, "keyframe 2.30s: hero at (10, 8), date 0, month 1, day 0, 1 h,"))
        << plan.out;
    EXPECT_TRUE(has(plan.out, "battle on the map at ")) << plan.out;
    // The beaten army leaves the camera without its target: one warning.
    std::size_t gone = 0;
    for (std::size_t at = 0;
         (at = plan.err.find("trailer warning: target army A5 is gone at Army(5, ", at)) !=
         std::string::npos;
         ++at)
        ++gone;
    EXPECT_EQ(gone, 1u) << plan.err;
    EXPECT_TRUE(has(plan.err, "trailer: last frame written")) << plan.err;
    EXPECT_FALSE(fs::exists(dir / "frames"));
}

TEST_F(TrailerProgram, AShownBattleWithoutAPaceIsPlayedOutAtOnce) {
    const std::string shot =
        "map Highlands\nsize 64x48\nfps 10\nduration 1.2\nbattles show\nbattle 5\n";
    struct Case {
        const char* extra;
        const char* first_line;  // the battle's state after the first frame
    };
    const Case cases[] = {
        {"", "battle at 0.00s: round 1, Player 1 alive, 40 hp, Enemy 0 alive, 0 hp, Victory\n"},
        // A paced battle is played on its screen: still undecided after a frame.
        {"battle_speed 1\n", "battle at 0.00s: round 1, Player 1 alive, 40 hp, Enemy 1 alive, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        write_file(dir / "shot.txt", shot + c.extra);
        const Exit plan = run({"--trailer", "shot.txt", "--plan"});
        ASSERT_EQ(plan.code, 0) << plan.err;
        EXPECT_TRUE(has(plan.out, "battle: A5 against the hero at (8, 8), on its screen\n"))
            << plan.out;
        EXPECT_TRUE(has(plan.out, c.first_line)) << plan.out;
        EXPECT_TRUE(has(plan.out, "battle at 1.00s: round ")) << plan.out;
        EXPECT_TRUE(has(plan.err, "trailer: last frame written")) << plan.err;
    }
}

TEST_F(TrailerProgram, TheShotsLookStaysOutOfThePlayersSettings) {
    ui::audio::Settings mine;
    mine.map_zoom = 1.25f;
    mine.music_volume = 0.3f;
    write_file(dir / "saves" / "audio.json", mine.file_text());
    write_file(dir / "shot.txt",
               "map Highlands\nsize 64x48\nfps 10\nduration 0.5\nview flat\n"
               "at 0s target=hero zoom=1.5\nlook preset=low mist=clouds water=on "
               "lighting=cycle\nfps_counter on\n");
    for (const char* mode : {"--plan", "--preview"}) {
        SCOPED_TRACE(mode);
        const Exit done = run({"--trailer", "shot.txt", mode, "--frames", "d"});
        ASSERT_EQ(done.code, 0) << done.err;
        EXPECT_TRUE(has(done.err, "look: [(\"preset\", \"low\"), (\"mist\", \"clouds\"), "))
            << done.err;
        auto kept = ui::audio::Settings::read(read_file(dir / "saves" / "audio.json"));
        ASSERT_TRUE(kept);
        EXPECT_TRUE(*kept == mine) << read_file(dir / "saves" / "audio.json");
    }
}

TEST_F(TrailerProgram, FramesAndDigestsRepeatAndStayUpright) {
    const Exit first = run({"--trailer", "shot.txt", "--frames", "d", "--hashes", "h.txt"});
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string digests = read_file(dir / "h.txt");
    EXPECT_TRUE(digests.starts_with("0 ")) << digests;
    EXPECT_TRUE(has(digests, "\n23 ")) << digests;
    EXPECT_TRUE(has(first.err, "trailer: hashes written to h.txt")) << first.err;
    EXPECT_TRUE(has(first.err, "trailer warning: no sound") == false) << first.err;
    const Exit second = run({"--trailer", "shot.txt", "--frames", "d", "--hashes", "h.txt"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(read_file(dir / "h.txt"), digests);
    EXPECT_TRUE(fs::exists(dir / "d" / "frame_000023.png"));
    // The frame-rate counter (the real rate, "FPS 0" in the first frame)
    // marks the picture's top-right corner.
    write_file(dir / "shot.txt", std::string(SHOT) + "fps_counter on\n");
    const Exit marked = run({"--trailer", "shot.txt", "--frames", "d"});
    ASSERT_EQ(marked.code, 0) << marked.err;
    auto png = gfx::read_png(dir / "d" / "frame_000000.png");
    ASSERT_TRUE(png) << png.error();
    ASSERT_EQ(png->width, 64u);
    ASSERT_EQ(png->height, 48u);
    // The counter's yellow digits stay in the top rows of the picture.
    auto yellow_rows = [&](std::uint32_t from, std::uint32_t to) {
        int n = 0;
        for (std::uint32_t y = from; y < to; ++y)
            for (std::uint32_t x = 32; x < 64; ++x) {
                const std::uint32_t p = png->pixel(x, y);
                const std::uint32_t r = p >> 24, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
                n += r > 140 && g > 110 && b < 110;
            }
        return n;
    };
    EXPECT_GT(yellow_rows(0, 12), 0);
    EXPECT_EQ(yellow_rows(36, 48), 0);
}

// The demo's own save in a shot plays to its end as the Load screen plays
// it: on the built-in content with no install, and with one; a save the
// Load screen refuses is refused with its reason.
TEST_F(TrailerProgram, ASavePlaysAsTheLoadScreenLoadsIt) {
    fs::copy_file(testing_support::data_path("rules/save/load_seeds/demo_save.mvsave"),
                  dir / "demo.mvsave");
    write_file(dir / "broken.mvsave", "not a save");
    const auto shot = [](const std::string& save) {
        return "save " + save + "\nhero knight\nsize 64x48\nfps 10\nduration 0.3\n";
    };
    for (const bool installed : {false, true}) {
        const std::map<std::string, std::string> vars =
            installed ? std::map<std::string, std::string>{}
                      : std::map<std::string, std::string>{
                            {"MORVEK_KA_DIR", (dir / "no install").string()}};
        write_file(dir / "shot.txt", shot("demo.mvsave"));
        const Exit played =
            run({"--trailer", "shot.txt", "--hashes", "h.txt"}, vars, std::chrono::seconds(120));
        ASSERT_TRUE(played.ended) << installed;
        EXPECT_EQ(played.code, 0) << installed << played.err;
        EXPECT_TRUE(has(read_file(dir / "h.txt"), "\n2 ")) << installed << read_file(dir / "h.txt");
        fs::remove(dir / "h.txt");

        write_file(dir / "shot.txt", shot("broken.mvsave"));
        const Exit refused =
            run({"--trailer", "shot.txt", "--hashes", "h.txt"}, vars, std::chrono::seconds(120));
        ASSERT_TRUE(refused.ended) << installed;
        EXPECT_EQ(refused.code, 2) << installed << refused.err;
        EXPECT_TRUE(has(refused.err, "trailer: cannot load the save broken.mvsave: "))
            << installed << refused.err;
        EXPECT_FALSE(has(refused.out, "start: ")) << refused.out;
        fs::remove(dir / "h.txt");
    }
}

// A shot of a map on an install whose unit table lacks what the map or the
// hero names is refused at its set-up, with the ids, before anything plays.
TEST_F(TrailerProgram, AMapTheUnitTableCannotPlayIsRefusedAtSetUp) {
    write_file(dir / "shot.txt", "map Watch Test\nhero knight\nsize 64x48\nfps 10\nduration 0.3\n");
    for (const test_install::Lacking& c : test_install::WATCH_TEST_CUTS) {
        fs::remove_all(dir / "Kovendar");
        test_install::write(dir / "Kovendar", test_install::watch_test(c.cut));
        const Exit done =
            run({"--trailer", "shot.txt", "--hashes", "h.txt"}, {}, std::chrono::seconds(120));
        ASSERT_TRUE(done.ended) << c.ids;
        if (c.ids.empty()) {
            EXPECT_EQ(done.code, 0) << done.err;
            EXPECT_TRUE(has(read_file(dir / "h.txt"), "\n2 ")) << read_file(dir / "h.txt");
            fs::remove(dir / "h.txt");
            continue;
        }
        EXPECT_EQ(done.code, 2) << c.ids << done.err;
        EXPECT_TRUE(has(done.err, "trailer: " + test_install::watch_test_refused(c.ids) + "\n"))
            << done.err;
        EXPECT_FALSE(has(done.out, "start: map")) << done.out;
        fs::remove(dir / "h.txt");
    }
}

// An entry planted at a name the recording writes, in the test's own folder.
struct Planted {
    const char* name;
    // "" when made, else why it cannot be (the row is skipped).
    std::function<std::string(const fs::path&)> make;
    std::string said;  // a part of the run's standard error
};

std::ostream& operator<<(std::ostream& out, const Planted& p) {
    return out << p.name;
}

std::string make_fifo(const fs::path& p) {
    return ::mkfifo(p.c_str(), 0600) == 0 ? "" : "mkfifo failed";
}

std::string row_name(const ::testing::TestParamInfo<Planted>& row) {
    return row.param.name;
}

// An entry's kind and inode, a link not followed; {0, 0} when none.
std::pair<mode_t, ino_t> entry_at(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return {0, 0};
    return {st.st_mode & S_IFMT, st.st_ino};
}

class TrailerHashesAt : public TrailerProgram, public ::testing::WithParamInterface<Planted> {};

// A digest file that cannot be written fails the run: a pipe with no reader
// is refused at once, and a full device's failed write is warned while the
// recording goes on to its last frame.
TEST_P(TrailerHashesAt, FailsTheRunAndIsNeverWaitedOn) {
    const Planted& c = GetParam();
    write_file(dir / "shot.txt", SHORT_SHOT);
    if (const std::string skip = c.make(dir / "h"); !skip.empty()) GTEST_SKIP() << skip;
    const Exit done = run({"--trailer", "shot.txt", "--hashes", "h"}, {}, std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << "the run waited on its digest file: " << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_TRUE(has(done.err, "h: " + c.said)) << done.err;
    EXPECT_FALSE(has(done.err, "trailer: hashes written to h")) << done.err;
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerHashesAt,
                         ::testing::Values(Planted{"FifoWithNoReader", make_fifo,
                                                   "No such device or address"},
                                           Planted{"FullDevice",
                                                   [](const fs::path& p) {
                                                       return testing_support::make_char_device(
                                                           p, 1, 7);
                                                   },
                                                   "No space left on device"}),
                         row_name);

class TrailerFrameAt : public TrailerProgram, public ::testing::WithParamInterface<Planted> {};

// A pipe, a device or a socket standing at a frame's name is the same entry
// after the run: that frame is refused as not a regular file, no temporary is
// left, the other frames are written, and the run fails at its end.
TEST_P(TrailerFrameAt, IsLeftAsItIs) {
    const Planted& c = GetParam();
    const fs::path frames = short_frames();
    const fs::path first = frames / "frame_000000.png";
    if (const std::string skip = c.make(first); !skip.empty()) GTEST_SKIP() << skip;
    const auto before = entry_at(first);
    Exit done;
    ASSERT_NO_FATAL_FAILURE(frames_fail(done));
    EXPECT_TRUE(has(done.err, "frame_000000.png: not a regular file")) << done.err;
    EXPECT_TRUE(has(done.err, "trailer warning: 1 frames were not written to d\n")) << done.err;
    EXPECT_EQ(entry_at(first), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(frames)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame_000000.png", "frame_000001.png",
                                               "frame_000002.png"}));
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerFrameAt,
                         ::testing::Values(Planted{"Fifo", make_fifo, ""},
                                           Planted{"NullDevice",
                                                   [](const fs::path& p) {
                                                       return testing_support::make_char_device(
                                                           p, 1, 3);
                                                   },
                                                   ""},
                                           Planted{"Socket", testing_support::make_socket, ""}),
                         row_name);

// A disk with no room left for the frames: every frame fails, the first one
// is warned, and the run fails at its end with the count.
TEST_F(TrailerProgram, FramesOnAFullDiskFailTheRun) {
    const fs::path frames = short_frames();
    const std::string mount =
        "mount -t tmpfs -o size=64k,mode=0755 tmpfs " + frames.string() + " 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        fs::path at;
        ~Unmount() { (void)std::system(("umount -l " + at.string()).c_str()); }
    } unmount{frames};
    // The filler takes every block the file system has.
    (void)std::system(
        ("head -c 1M /dev/zero > " + (frames / "filler").string() + " 2>/dev/null").c_str());
    Exit done;
    ASSERT_NO_FATAL_FAILURE(frames_fail(done));
    EXPECT_TRUE(has(done.err, "trailer warning: d/frame_000000.png: ")) << done.err;
    EXPECT_TRUE(has(done.err, "No space left on device")) << done.err;
    EXPECT_FALSE(has(done.err, "d/frame_000001.png")) << "warned once: " << done.err;
    EXPECT_TRUE(has(done.err, "trailer warning: 3 frames were not written to d\n")) << done.err;
    EXPECT_TRUE(has(done.err, "trailer: last frame written")) << done.err;
}

// A digest file read by a reader that leaves after a few bytes: the closed
// pipe fails the write, warned once, and the run ends as failed at its end.
TEST_F(TrailerProgram, ADigestReaderThatLeavesFailsTheRun) {
    // 150 lines of 67 bytes, more than one buffer's worth written after the
    // reader has gone.
    write_file(dir / "shot.txt", "map Highlands\nsize 16x16\nfps 50\nduration 3\n");
    const fs::path fifo = dir / "h";
    ASSERT_EQ(make_fifo(fifo), "");
    const pid_t reader = testing_support::start_leaving_reader(fifo, 10);
    ASSERT_GT(reader, 0);
    const Exit done =
        run({"--trailer", "shot.txt", "--hashes", "h"}, {}, std::chrono::seconds(120));
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_TRUE(has(done.err, "trailer warning: h: Broken pipe\n")) << done.err;
    EXPECT_FALSE(has(done.err, "trailer: hashes written to h")) << done.err;
    EXPECT_TRUE(has(done.err, "trailer: last frame written")) << done.err;
}

// What an entry is: its kind, inode and device number, and what it holds (a
// link's target text, a regular file's bytes); a link not followed.
struct Kept {
    mode_t kind = 0;
    ino_t inode = 0;
    dev_t device = 0;
    std::string held;
    bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Kept& k) {
    return out << "kind " << std::oct << k.kind << std::dec << " inode " << k.inode << " \""
               << k.held << "\"";
}

Kept kept_at(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return {};
    Kept k{st.st_mode & S_IFMT, st.st_ino, st.st_rdev, ""};
    if (S_ISLNK(st.st_mode)) k.held = fs::read_symlink(p).string();
    if (S_ISREG(st.st_mode)) k.held = read_file(p);
    return k;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The streams of a video, one "codec,type" line each.
std::string streams_of(const fs::path& video, const fs::path& into) {
    const std::string probe =
        "ffprobe -v error -show_entries stream=codec_name,codec_type "
        "-of csv=p=0 'file:" +
        video.string() + "' > " + into.string() + " 2>&1";
    (void)std::system(probe.c_str());
    return read_file(into);
}

// An entry standing at a name beside the video before the run.
struct Beside {
    std::string name;
    std::string at;  // "v.muxed.mp4" or "v.mix.wav"
    // Makes the entry at `p`; `outside` is a folder elsewhere, holding "file".
    // A reason to skip, or "".
    std::function<std::string(const fs::path& p, const fs::path& outside)> make;
};

std::ostream& operator<<(std::ostream& out, const Beside& b) {
    return out << b.name;
}

const std::string MINE = "the user's own\n";

std::vector<Beside> beside_rows() {
    const std::pair<const char*, std::function<std::string(const fs::path&, const fs::path&)>>
        kinds[] = {
            {"LinkOut",
             [](const fs::path& p, const fs::path& outside) {
                 fs::create_symlink(outside / "file", p);
                 return std::string();
             }},
            {"DanglingLink",
             [](const fs::path& p, const fs::path& outside) {
                 fs::create_symlink(outside / "none", p);
                 return std::string();
             }},
            {"NullDevice",
             [](const fs::path& p, const fs::path&) {
                 return testing_support::make_char_device(p, 1, 3);
             }},
            {"Fifo", [](const fs::path& p, const fs::path&) { return make_fifo(p); }},
            {"File",
             [](const fs::path& p, const fs::path&) {
                 write_file(p, MINE);
                 return std::string();
             }},
            {"ReadOnlyFile",
             [](const fs::path& p, const fs::path&) {
                 write_file(p, MINE);
                 fs::permissions(
                     p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                 return std::string();
             }},
        };
    std::vector<Beside> rows;
    for (const char* at : {"v.muxed.mp4", "v.mix.wav"})
        for (const auto& [kind, make] : kinds)
            rows.push_back(
                {std::string(at == std::string("v.mix.wav") ? "Wav" : "Muxed") + kind, at, make});
    return rows;
}

class TrailerSoundBeside : public TrailerProgram, public ::testing::WithParamInterface<Beside> {};

// Whatever stands at the names beside the video is neither opened, followed,
// moved nor removed, nor in the way: the sound track and the muxed video are
// made in a folder of the run's own, and the video with its sound is renamed
// over the user's.
TEST_P(TrailerSoundBeside, IsLeftAsItIs) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    const Beside& c = GetParam();
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path d = dir / "D";
    const fs::path outside = dir / "outside";
    fs::create_directories(d);
    write_file(outside / "file", MINE);
    if (const std::string skip = c.make(d / c.at, outside); !skip.empty()) GTEST_SKIP() << skip;
    const Kept before = kept_at(d / c.at);
    const Exit done = run({"--trailer", "shot.txt", "--out", "D/v.mp4", "--encoder", "libx264"}, {},
                          std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << "the run waited on " << c.at << ": " << done.err;
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(kept_at(d / c.at), before);
    EXPECT_EQ(names_in(outside), std::vector<std::string>{"file"});
    EXPECT_EQ(read_file(outside / "file"), MINE);
    std::vector<std::string> left = {c.at, "v.mp4"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(d), left);
    EXPECT_EQ(kept_at(d / "v.mp4").kind, S_IFREG);
    EXPECT_EQ(streams_of(d / "v.mp4", dir / "probe.txt"), "h264,video\naac,audio\n");
    EXPECT_TRUE(has(done.err, "trailer: sound: ")) << done.err;
    EXPECT_FALSE(has(done.err, "trailer warning:")) << done.err;
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerSoundBeside, ::testing::ValuesIn(beside_rows()),
                         [](const ::testing::TestParamInfo<Beside>& row) {
                             return row.param.name;
                         });

// The processes whose parent is `pid`.
std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_file(e.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int parent = -1;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) == 1 && parent == pid)
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

bool private_folder_in(const fs::path& folder) {
    for (const std::string& name : names_in(folder))
        if (name.starts_with(".morvek-sound")) return true;
    return false;
}

// Waits until `holds` answers true (the program gets there as it goes), for
// at most a minute; whether it did.
bool comes_true(const std::function<bool()>& holds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (holds()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Whether `file` holds `part`.
bool holds(const fs::path& file, const std::string& part) {
    std::error_code ec;
    return fs::exists(file, ec) && has(read_file(file), part);
}

// The ffmpeg processes among `pids` still running, ended.
std::vector<pid_t> ffmpeg_left(const std::vector<pid_t>& pids) {
    std::vector<pid_t> left;
    for (const pid_t e : pids)
        if (::kill(e, 0) == 0 &&
            has(read_file(fs::path("/proc") / std::to_string(e) / "cmdline"), "ffmpeg")) {
            left.push_back(e);
            ::kill(e, SIGKILL);
        }
    return left;
}

// A quit signal to the program, or to its process group as a terminal's
// Ctrl+C sends it (the encoder then ends with it), over frames of a size.
// A frame larger than the pipe holds is cut by the encoder's end before the
// frame loop sees the quit; a small one goes in and the loop sees it first.
struct StopBy {
    const char* name;
    int signal;
    bool group;
    const char* size = "64x48";
    // This test's runner ignores SIGINT and SIGQUIT, as a script's job
    // without job control does; the program is started as a shell would.
    bool runner_ignores = false;
};

// SIGINT and SIGQUIT ignored while it lives.
struct RunnerIgnores {
    struct sigaction was_int {};
    struct sigaction was_quit {};
    RunnerIgnores() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &was_int);
        ::sigaction(SIGQUIT, &ignore, &was_quit);
    }
    ~RunnerIgnores() {
        ::sigaction(SIGINT, &was_int, nullptr);
        ::sigaction(SIGQUIT, &was_quit, nullptr);
    }
    RunnerIgnores(const RunnerIgnores&) = delete;
    RunnerIgnores& operator=(const RunnerIgnores&) = delete;
};

// Whether a digest file holds whole lines only, "{n} {64 hex digits}" each.
bool whole_digest_lines(const std::string& digests) {
    if (digests.empty() || digests.back() != '\n') return false;
    std::size_t at = 0;
    while (at < digests.size()) {
        const std::size_t end = digests.find('\n', at);
        const std::string line = digests.substr(at, end - at);
        const std::size_t space = line.find(' ');
        if (space == 0 || space == std::string::npos || line.size() != space + 65 ||
            line.find_first_not_of("0123456789") != space ||
            line.find_first_not_of("0123456789abcdef", space + 1) != std::string::npos)
            return false;
        at = end + 1;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const StopBy& c) {
    return out << c.name;
}

// A shot far longer than a test, with a sound table, over the user's own
// video, sent a quit signal (a closed terminal's hang-up among them) once its
// hundredth frame's digest line is written: the run ends at once as stopped,
// with no warning, its encoder ended and waited for, its digests whole lines,
// the user's file as it was and no folder of the run's left.
class TrailerStopped : public TrailerProgram, public ::testing::WithParamInterface<StopBy> {};

TEST_P(TrailerStopped, SaysSoAndLeavesTheVideo) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    const StopBy& by = GetParam();
    write_file(dir / "shot.txt",
               std::string("map Highlands\nsize ") + by.size + "\nfps 10\nduration 36000\n");
    write_file(dir / "v.mp4", MINE);
    own_group = by.group;
    std::optional<RunnerIgnores> ignores;
    if (by.runner_ignores) ignores.emplace();
    std::vector<pid_t> encoders;
    bool drawn = false;
    std::chrono::steady_clock::time_point sent;
    const Exit done = run(
        {"--trailer", "shot.txt", "--out", "v.mp4", "--encoder", "libx264", "--hashes", "h.txt"},
        {}, std::chrono::seconds(120), [&](pid_t pid) {
            drawn = comes_true([&] { return holds(dir / "h.txt", "\n100 "); });
            encoders = children_of(pid);
            sent = std::chrono::steady_clock::now();
            ::kill(by.group ? -pid : pid, by.signal);
        });
    const auto took = std::chrono::steady_clock::now() - sent;
    const std::vector<pid_t> left = ffmpeg_left(encoders);
    ASSERT_TRUE(drawn) << "no hundredth frame: " << done.err;
    ASSERT_TRUE(done.ended) << done.err;
    ASSERT_FALSE(encoders.empty()) << "no encoder was started: " << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_TRUE(has(done.err, "trailer: the render was stopped at frame ")) << done.err;
    EXPECT_TRUE(has(done.err, " of 360000\n")) << done.err;
    EXPECT_FALSE(has(done.err, "trailer warning:")) << done.err;
    EXPECT_TRUE(left.empty()) << "an encoder was left running";
    EXPECT_EQ(read_file(dir / "v.mp4"), MINE);
    EXPECT_FALSE(private_folder_in(dir.path()));
    EXPECT_FALSE(fs::exists(dir / "v.mix.wav"));
    const std::string digests = read_file(dir / "h.txt");
    EXPECT_TRUE(whole_digest_lines(digests))
        << digests.size() << " bytes, ending \"" << digests.substr(digests.size() - 20) << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Trailer, TrailerStopped,
    ::testing::Values(StopBy{"Term", SIGTERM, false}, StopBy{"Int", SIGINT, false},
                      StopBy{"Hup", SIGHUP, false}, StopBy{"Quit", SIGQUIT, false},
                      StopBy{"GroupTerm", SIGTERM, true}, StopBy{"GroupInt", SIGINT, true},
                      StopBy{"GroupHup", SIGHUP, true},
                      StopBy{"GroupIntLargeFrames", SIGINT, true, "320x180"},
                      StopBy{"IntIgnoredByTheRunner", SIGINT, false, "64x48", true}),
    [](const ::testing::TestParamInfo<StopBy>& row) { return std::string(row.param.name); });

// A quit signal while the run is still setting up, its window opening and
// nothing yet drawn: a closed terminal or Ctrl+\ stops it as a SIGTERM does,
// with the stop line and exit code 2, never ending it where it stands.
class TrailerStoppedAtSetUp : public TrailerProgram, public ::testing::WithParamInterface<int> {};

TEST_P(TrailerStoppedAtSetUp, SaysSo) {
    write_file(dir / "shot.txt", "map Highlands\nsize 64x48\nfps 10\nduration 36000\n");
    bool opening = false;
    const Exit done =
        run({"--trailer", "shot.txt", "--hashes", "h.txt"}, {}, std::chrono::seconds(120),
            [&](pid_t pid) {
                opening =
                    comes_true([&] { return holds(dir / "stderr.txt", "-- opening the window"); });
                ::kill(pid, GetParam());
            });
    ASSERT_TRUE(opening) << done.err;
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_TRUE(has(done.err, "trailer: the render was stopped at frame ")) << done.err;
    std::error_code ec;
    if (fs::exists(dir / "h.txt", ec)) {
        const std::string digests = read_file(dir / "h.txt");
        EXPECT_TRUE(whole_digest_lines(digests)) << digests.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trailer, TrailerStoppedAtSetUp, ::testing::Values(SIGHUP, SIGQUIT, SIGTERM),
    [](const ::testing::TestParamInfo<int>& row) {
        return std::string(row.param == SIGHUP ? "Hup" : row.param == SIGQUIT ? "Quit" : "Term");
    });

// A long sound track over the user's video in a folder of its own, the real
// ffmpeg muxing it at the video's own pace, and the terminal's Ctrl+C (or a
// SIGTERM, or a closed terminal's hang-up) to the run's process group once
// that mux has started: the quit that ends the mux stops the run. Nothing is
// put in place or left beside the video, and no ffmpeg is left.
class TrailerMuxStopped : public TrailerProgram, public ::testing::WithParamInterface<int> {};

TEST_P(TrailerMuxStopped, LeavesTheUsersVideo) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt", "map Highlands\nsize 64x48\nfps 2\nduration 120\n");
    const fs::path d = dir / "D";
    write_file(d / "v.mp4", MINE);
    const fs::path bin = dir / "bin";
    // The mux reads its video as fast as it plays: two minutes.
    write_file(bin / "ffmpeg",
               "#!/bin/sh\ncase \"$*\" in *\" -map \"*) exec /usr/bin/ffmpeg -re \"$@\" ;; esac\n"
               "exec /usr/bin/ffmpeg \"$@\"\n");
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    own_group = true;
    std::vector<pid_t> children;
    const auto muxing = [&](pid_t pid) {
        children = children_of(pid);
        for (const pid_t child : children) {
            const std::string line =
                read_file(fs::path("/proc") / std::to_string(child) / "cmdline");
            if (line.starts_with(std::string("/usr/bin/ffmpeg\0-re\0", 20))) return true;
        }
        return false;
    };
    bool started = false;
    const Exit done =
        run({"--trailer", "shot.txt", "--out", "D/v.mp4", "--encoder", "libx264"},
            {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(100), [&](pid_t pid) {
                started = comes_true([&] { return muxing(pid); });
                ::kill(-pid, GetParam());
            });
    const std::vector<pid_t> left = ffmpeg_left(children);
    ASSERT_TRUE(started) << "no mux was started: " << done.err;
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_TRUE(has(done.err, "trailer: the render was stopped at frame 240 of 240\n")) << done.err;
    EXPECT_FALSE(has(done.err, "trailer: sound: ")) << done.err;
    EXPECT_TRUE(left.empty()) << "an ffmpeg was left running";
    EXPECT_TRUE(read_file(d / "v.mp4") == MINE) << fs::file_size(d / "v.mp4") << " bytes";
    EXPECT_EQ(names_in(d), std::vector<std::string>{"v.mp4"});
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerMuxStopped, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(row.param == SIGTERM  ? "Term"
                                                : row.param == SIGHUP ? "Hup"
                                                                      : "Int");
                         });

// A quit to the program alone while the sound is muxed, the mux going on or
// failing by itself: the run finishes as it would without the quit, its
// finished video at the out path (with its sound, or silent after the mux's
// warning), nothing beside it, no ffmpeg left, and no stop.
TEST_F(TrailerProgram, AQuitDuringTheMuxThatDoesNotEndItLetsTheRunFinish) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    struct Case {
        const char* name;
        const char* mux;  // the stand-in's mux, run by sh
        const char* streams;
        const char* warning;  // none: no warning
    };
    const Case cases[] = {
        {"a hang-up, the mux goes on", "kill -HUP $PPID\nexec /usr/bin/ffmpeg \"$@\"",
         "h264,video\naac,audio\n", nullptr},
        {"a SIGTERM, the mux fails by itself", "kill -TERM $PPID\nexit 1", "h264,video\n",
         "trailer warning: ffmpeg muxing the sound ended with exit code: 1\n"},
    };
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path d = dir / "D";
    const fs::path bin = dir / "bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(d);
        write_file(d / "v.mp4", MINE);
        fs::remove(dir / "pids");
        // The quit comes once the mux has started, from the mux itself.
        write_file(bin / "ffmpeg", "#!/bin/sh\necho $$ >> '" + (dir / "pids").string() +
                                       "'\ncase \"$*\" in *\" -map \"*)\n" + c.mux +
                                       "\n;;\nesac\nexec /usr/bin/ffmpeg \"$@\"\n");
        fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
        const Exit done =
            run({"--trailer", "shot.txt", "--out", "D/v.mp4", "--encoder", "libx264"},
                {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(60));
        std::vector<pid_t> pids;
        std::istringstream started(read_file(dir / "pids"));
        for (pid_t pid = 0; started >> pid;) pids.push_back(pid);
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(pids.size(), 2u);
        EXPECT_TRUE(ffmpeg_left(pids).empty()) << "an ffmpeg was left running";
        EXPECT_EQ(streams_of(d / "v.mp4", dir / "probe.txt"), c.streams);
        EXPECT_EQ(names_in(d), std::vector<std::string>{"v.mp4"});
        EXPECT_FALSE(has(done.err, "the render was stopped")) << done.err;
        if (c.warning) {
            EXPECT_TRUE(has(done.err, c.warning)) << done.err;
        } else {
            EXPECT_FALSE(has(done.err, "trailer warning:")) << done.err;
            EXPECT_TRUE(has(done.err, "trailer: sound: ")) << done.err;
        }
    }
}

// A mux that fails on a full disk, with no quit: the silent video is the
// finished one, with the mux's warning, and its sound track goes with the
// run's folder. The disk holds the video and the track, not the muxed copy.
TEST_F(TrailerProgram, AMuxOnAFullDiskLeavesTheSilentVideoAndNoTrack) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    constexpr double SECONDS = 4;
    write_file(dir / "shot.txt", "map Highlands\nsize 64x48\nfps 10\nduration 4\n");
    const fs::path d = dir / "D";
    fs::create_directories(d);
    const std::string mount =
        "mount -t tmpfs -o size=8m,mode=0755 tmpfs " + d.string() + " 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        fs::path at;
        ~Unmount() { (void)std::system(("umount -l " + at.string()).c_str()); }
    } unmount{d};
    const std::vector<std::string> args = {"--trailer", "shot.txt",  "--out",
                                           "D/v.mp4",   "--encoder", "libx264"};
    // The silent video's size, from a run without the sound table.
    fs::rename(dir / "Kovendar" / "_Sounds.ini", dir / "sounds.ini");
    const Exit silent = run(args, {}, std::chrono::seconds(60));
    ASSERT_EQ(silent.code, 0) << silent.err;
    const std::uintmax_t video = fs::file_size(d / "v.mp4");
    fs::rename(dir / "sounds.ini", dir / "Kovendar" / "_Sounds.ini");
    write_file(d / "v.mp4", MINE);
    // Room for the video and the track in whole pages and one page more: not
    // for the muxed copy, which holds the video and more than a page of sound.
    const auto pages = [](std::uintmax_t n) { return (n + 4095) / 4096 * 4096; };
    const std::uintmax_t track = 44 + 4 * static_cast<std::uintmax_t>(48000 * SECONDS);
    struct statvfs fsv {};
    ASSERT_EQ(::statvfs(d.c_str(), &fsv), 0);
    const std::uintmax_t free = std::uintmax_t{fsv.f_bavail} * fsv.f_frsize;
    const std::uintmax_t room = pages(video) + pages(track) + 4096;
    ASSERT_GT(free, room + 4096);
    write_file(d / "filler", std::string(free - room, '\0'));
    const Exit done = run(args, {}, std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_TRUE(has(done.err, "trailer warning: ffmpeg muxing the sound ended with ")) << done.err;
    EXPECT_EQ(streams_of(d / "v.mp4", dir / "probe.txt"), "h264,video\n");
    EXPECT_EQ(names_in(d), (std::vector<std::string>{"filler", "v.mp4"}));
}

// A finished video the final rename cannot put over the user's file (a
// sticky folder, the file another user's, the run as nobody): written into
// the file where the run may write it, which keeps its own mode and owner;
// else moved beside it under a free name that the warning gives, the user's
// file as it was and the run failed.
struct Refused {
    const char* name;
    mode_t mode;  // of the other user's file
    bool written;
};

std::ostream& operator<<(std::ostream& out, const Refused& r) {
    return out << r.name;
}

class TrailerRenameRefused : public TrailerProgram,
                             public ::testing::WithParamInterface<Refused> {};

TEST_P(TrailerRenameRefused, KeepsTheFinishedVideo) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    if (::geteuid() != 0) GTEST_SKIP() << "running as nobody needs root";
    const Refused& c = GetParam();
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path s = dir / "S";
    ASSERT_NO_FATAL_FAILURE(sticky_for_nobody(s));
    write_file(s / "v.mp4", MINE);
    ASSERT_EQ(::chmod((s / "v.mp4").c_str(), c.mode), 0);
    const Kept before = kept_at(s / "v.mp4");
    const Exit done = run({"--trailer", "shot.txt", "--out", "S/v.mp4", "--encoder", "libx264"}, {},
                          std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    struct stat st {};
    ASSERT_EQ(::lstat((s / "v.mp4").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.written) {
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(st.st_ino, before.inode);
        EXPECT_EQ(streams_of(s / "v.mp4", dir / "probe.txt"), "h264,video\naac,audio\n");
        EXPECT_EQ(names_in(s), std::vector<std::string>{"v.mp4"});
    } else {
        EXPECT_NE(done.code, 0) << done.err;
        EXPECT_EQ(kept_at(s / "v.mp4"), before);
        EXPECT_TRUE(has(done.err, "; the finished video is at S/v-2.mp4\n")) << done.err;
        EXPECT_EQ(streams_of(s / "v-2.mp4", dir / "probe.txt"), "h264,video\naac,audio\n");
        EXPECT_EQ(names_in(s), (std::vector<std::string>{"v-2.mp4", "v.mp4"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerRenameRefused,
                         ::testing::Values(Refused{"Writable", 0666, true},
                                           Refused{"ReadOnly", 0444, false}),
                         [](const ::testing::TestParamInfo<Refused>& row) {
                             return std::string(row.param.name);
                         });

// The permission bits a file made afresh by the program gets: 0644 less
// the umask it inherits from this process.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

// The video packets of a video, counted to its end: "{n}\n".
std::string packets_of(const fs::path& video, const fs::path& into) {
    const std::string probe =
        "ffprobe -v error -count_packets -select_streams v:0 -show_entries "
        "stream=nb_read_packets -of csv=p=0 'file:" +
        video.string() + "' > " + into.string() + " 2>&1";
    (void)std::system(probe.c_str());
    return read_file(into);
}

// Another user's writable file in a sticky folder, its rename refused, on a
// disk with room for the finished video once but not for it again in the
// file: the file is left byte for byte, and the video is moved beside it with
// a new file's mode, the warning naming both.
TEST_F(TrailerProgram, ARefusedRenameOnAFullDiskLeavesTheUsersFile) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    if (::geteuid() != 0) GTEST_SKIP() << "mounting and running as nobody need root";
    // Two seconds of a moving camera: a video of many pages.
    write_file(dir / "shot.txt",
               "map Highlands\nsize 320x240\nfps 10\nduration 2\n"
               "at 0s target=hero pitch=55 dist=20\nat 1.9s target=army:5 pitch=60 dist=16\n");
    fs::remove(dir / "Kovendar" / "_Sounds.ini");
    const std::vector<std::string> args = {"--trailer", "shot.txt",  "--out",
                                           "D/S/v.mp4", "--encoder", "libx264"};
    // The video's size, from a run where it has room.
    const Exit measured = run(args, {}, std::chrono::seconds(60));
    ASSERT_EQ(measured.code, 0) << measured.err;
    const std::uintmax_t video = fs::file_size(dir / "D" / "S" / "v.mp4");
    ASSERT_GT(video, 3u * 4096u) << "the file's own pages would hold it";
    fs::remove_all(dir / "D");
    const fs::path d = dir / "D";
    fs::create_directories(d);
    const std::string mount =
        "mount -t tmpfs -o size=1m,mode=0755 tmpfs " + d.string() + " 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        fs::path at;
        ~Unmount() { (void)std::system(("umount -l " + at.string()).c_str()); }
    } unmount{d};
    const fs::path s = d / "S";
    ASSERT_NO_FATAL_FAILURE(sticky_for_nobody(s));
    const std::string mine(3000, 'm');
    write_file(s / "v.mp4", mine);
    ASSERT_EQ(::chmod((s / "v.mp4").c_str(), 0666), 0);
    const Kept before = kept_at(s / "v.mp4");
    // Room for the video in whole pages and one page more.
    const auto pages = [](std::uintmax_t n) { return (n + 4095) / 4096 * 4096; };
    struct statvfs fsv {};
    ASSERT_EQ(::statvfs(d.c_str(), &fsv), 0);
    const std::uintmax_t free = std::uintmax_t{fsv.f_bavail} * fsv.f_frsize;
    const std::uintmax_t room = pages(video) + 4096;
    ASSERT_GT(free, room + 4096);
    write_file(d / "filler", std::string(free - room, '\0'));
    const Exit done = run(args, {}, std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_EQ(kept_at(s / "v.mp4"), before);
    struct stat st {};
    ASSERT_EQ(::lstat((s / "v.mp4").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_TRUE(has(done.err,
                    "trailer warning: D/S/v.mp4: Operation not permitted; writing into "
                    "it: No space left on device; D/S/v.mp4 is as it was; the finished "
                    "video is at D/S/v-2.mp4\n"))
        << done.err;
    EXPECT_EQ(names_in(s), (std::vector<std::string>{"v-2.mp4", "v.mp4"}));
    ASSERT_EQ(::lstat((s / "v-2.mp4").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, new_file_mode());
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(fs::file_size(s / "v-2.mp4"), video);
    EXPECT_EQ(streams_of(s / "v-2.mp4", dir / "probe.txt"), "h264,video\n");
}

// A btrfs file system of `bytes` in the image file `image`, mounted at `at`
// through a loop device of its own: unmounted and the device detached when
// it goes, whatever the test did. `skip` says why there is none.
class BtrfsMount {
  public:
    BtrfsMount(const fs::path& image, const fs::path& at, std::uintmax_t bytes) : at_(at) {
        if (std::system("command -v mkfs.btrfs >/dev/null 2>&1") != 0) {
            skip = "no mkfs.btrfs (btrfs-progs)";
            return;
        }
        write_file(image, "");
        fs::resize_file(image, bytes);
        if (std::system(("mkfs.btrfs -q '" + image.string() + "' >/dev/null 2>&1").c_str()) != 0) {
            skip = "mkfs.btrfs cannot make a file system here";
            return;
        }
        const fs::path named = image.string() + ".device";
        const std::string attach =
            "losetup --find --show '" + image.string() + "' > '" + named.string() + "' 2>/dev/null";
        const int attached = std::system(attach.c_str());
        device_ = read_file(named);
        while (!device_.empty() && device_.back() == '\n') device_.pop_back();
        if (attached != 0 || device_.empty()) {
            skip = "no loop device can be set up here";
            return;
        }
        fs::create_directories(at);
        const std::string mount =
            "mount -t btrfs " + device_ + " '" + at.string() + "' 2>/dev/null";
        if (std::system(mount.c_str()) != 0) {
            skip = "no btrfs can be mounted here";
            return;
        }
        mounted_ = true;
    }
    ~BtrfsMount() {
        if (mounted_ && std::system(("umount '" + at_.string() + "' 2>/dev/null").c_str()) != 0)
            (void)std::system(("umount -l '" + at_.string() + "'").c_str());
        // A device still held by a lazily unmounted file system is detached
        // once it is let go.
        if (!device_.empty()) (void)std::system(("losetup -d " + device_ + " 2>/dev/null").c_str());
    }
    BtrfsMount(const BtrfsMount&) = delete;
    BtrfsMount& operator=(const BtrfsMount&) = delete;

    std::string skip;

  private:
    fs::path at_;
    std::string device_;
    bool mounted_ = false;
};

// Another user's writable file in a sticky folder on btrfs, whose blocks are
// written anew wherever they change, so the file's own blocks hold nothing
// of the video: written into only where the disk's free room takes the whole
// video once more, or where the file is marked to be written where it lies
// (chattr +C) and shares no block with another file (a reflinked copy);
// else left byte for byte, the video moved beside it.
struct CopyOnWrite {
    const char* name;
    std::uintmax_t room;  // the disk's free room beside the finished video, in halves of it
    bool in_place;        // the file marked no-copy-on-write
    bool shared;          // its blocks shared with a copy outside the folder
    bool written;
};

std::ostream& operator<<(std::ostream& out, const CopyOnWrite& c) {
    return out << c.name;
}

class TrailerOnCopyOnWrite : public TrailerProgram,
                             public ::testing::WithParamInterface<CopyOnWrite> {};

TEST_P(TrailerOnCopyOnWrite, WritesIntoTheFileOnlyWithRoomForTheVideo) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    if (::geteuid() != 0) GTEST_SKIP() << "mounting and running as nobody need root";
    const CopyOnWrite& c = GetParam();
    constexpr int FRAMES = 30;
    // 30 raw frames of 320 x 240: 3.5 MB.
    write_file(dir / "shot.txt", "map Highlands\nsize 320x240\nfps 10\nduration 3\n");
    fs::remove(dir / "Kovendar" / "_Sounds.ini");
    const std::vector<std::string> args = {"--trailer", "shot.txt",  "--out",
                                           "D/S/v.mkv", "--encoder", "rawvideo"};
    // The video's size, from a run where it has room.
    const Exit measured = run(args, {}, std::chrono::seconds(60));
    ASSERT_EQ(measured.code, 0) << measured.err;
    const std::uintmax_t video = fs::file_size(dir / "D" / "S" / "v.mkv");
    fs::remove_all(dir / "D");
    const fs::path d = dir / "D";
    const BtrfsMount mount(dir / "btrfs.img", d, std::uintmax_t{160} << 20);
    if (!mount.skip.empty()) GTEST_SKIP() << mount.skip;
    const fs::path s = d / "S";
    ASSERT_NO_FATAL_FAILURE(sticky_for_nobody(s));
    const fs::path v = s / "v.mkv";
    // Twice the video's size: the file's own blocks would take it all.
    std::string mine;
    while (mine.size() < 2 * video) mine += MINE;
    write_file(v, "");
    if (c.in_place) {
        const int fd = ::open(v.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int flags = 0;
        const bool marked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                            ::ioctl(fd, FS_IOC_SETFLAGS, &(flags |= FS_NOCOW_FL)) == 0;
        ::close(fd);
        ASSERT_TRUE(marked) << std::strerror(errno);
    }
    write_file(v, mine);
    if (c.shared) {
        const fs::path copy = d / "copy.mkv";
        write_file(copy, "");
        const int from = ::open(v.c_str(), O_RDONLY | O_CLOEXEC);
        const int to = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
        int flags = 0;
        const bool cloned = from >= 0 && to >= 0 && ::ioctl(to, FS_IOC_GETFLAGS, &flags) == 0 &&
                            ::ioctl(to, FS_IOC_SETFLAGS, &(flags |= FS_NOCOW_FL)) == 0 &&
                            ::ioctl(to, FICLONE, from) == 0;
        const int code = errno;
        if (from >= 0) ::close(from);
        if (to >= 0) ::close(to);
        ASSERT_TRUE(cloned) << std::strerror(code);
    }
    ASSERT_EQ(::chmod(v.c_str(), 0666), 0);
    const Kept before = kept_at(v);
    // The disk filled to leave the video and the room beside it.
    const auto free_room = [&] {
        ::sync();
        struct statvfs fsv {};
        return ::statvfs(d.c_str(), &fsv) == 0 ? std::uintmax_t{fsv.f_bavail} * fsv.f_frsize : 0;
    };
    const std::uintmax_t wanted = video + c.room * video / 2;
    const std::uintmax_t free = free_room();
    ASSERT_GT(free, wanted + video);
    write_file(d / "filler", std::string(free - wanted, '\0'));
    const std::uintmax_t left = free_room();
    ASSERT_LT(left, wanted + video / 4);
    ASSERT_GT(left + video / 4, wanted);
    const Exit done = run(args, {}, std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    struct stat st {};
    ASSERT_EQ(::lstat(v.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    if (c.written) {
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(st.st_ino, before.inode);
        EXPECT_EQ(fs::file_size(v), video);
        EXPECT_EQ(packets_of(v, dir / "probe.txt"), std::to_string(FRAMES) + "\n");
        EXPECT_EQ(names_in(s), std::vector<std::string>{"v.mkv"});
    } else {
        EXPECT_EQ(done.code, 2) << done.err;
        // Megabytes of bytes: not printed.
        EXPECT_TRUE(kept_at(v) == before) << "the user's file is not as it was";
        EXPECT_TRUE(has(done.err,
                        "trailer warning: D/S/v.mkv: Operation not permitted; writing into "
                        "it: No space left on device; D/S/v.mkv is as it was; the finished "
                        "video is at D/S/v-2.mkv\n"))
            << done.err;
        EXPECT_EQ(names_in(s), (std::vector<std::string>{"v-2.mkv", "v.mkv"}));
        EXPECT_EQ(fs::file_size(s / "v-2.mkv"), video);
        EXPECT_EQ(packets_of(s / "v-2.mkv", dir / "probe.txt"), std::to_string(FRAMES) + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trailer, TrailerOnCopyOnWrite,
    ::testing::Values(CopyOnWrite{"NoRoom", 1, false, false, false},
                      CopyOnWrite{"Room", 4, false, false, true},
                      CopyOnWrite{"NoRoomInPlace", 1, true, false, true},
                      CopyOnWrite{"NoRoomInPlaceShared", 1, true, true, false}),
    [](const ::testing::TestParamInfo<CopyOnWrite>& row) { return std::string(row.param.name); });

// A closed terminal's SIGHUP or Ctrl+\'s SIGQUIT while the finished video is
// written into another user's file in a sticky folder (sent once the file
// passes 20 MB): the signal waits for the write, the file holds the whole
// video, never a cut one, and the run ends as a quit after the last frame
// does, with nothing of its own left.
class TrailerQuitWhileWritten : public TrailerProgram, public ::testing::WithParamInterface<int> {};

TEST_P(TrailerQuitWhileWritten, LeavesTheWholeVideo) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    if (::geteuid() != 0) GTEST_SKIP() << "running as nobody needs root";
    constexpr int FRAMES = 150;
    // 150 raw frames of 1280 x 720: 207 MB.
    write_file(dir / "shot.txt", "map Highlands\nsize 1280x720\nfps 10\nduration 15\n");
    fs::remove(dir / "Kovendar" / "_Sounds.ini");
    const fs::path s = dir / "S";
    ASSERT_NO_FATAL_FAILURE(sticky_for_nobody(s));
    write_file(s / "v.mkv", MINE);
    ASSERT_EQ(::chmod((s / "v.mkv").c_str(), 0666), 0);
    const Kept before = kept_at(s / "v.mkv");
    bool writing = false;
    const Exit done =
        run({"--trailer", "shot.txt", "--out", "S/v.mkv", "--encoder", "rawvideo"}, {},
            std::chrono::seconds(240), [&](pid_t pid) {
                writing = comes_true([&] {
                    struct stat st {};
                    return ::stat((s / "v.mkv").c_str(), &st) == 0 && st.st_size > (20 << 20);
                });
                ::kill(pid, GetParam());
            });
    ASSERT_TRUE(writing) << "the video was never written into the file: " << done.err;
    ASSERT_TRUE(done.ended) << done.err;
    struct stat st {};
    ASSERT_EQ(::lstat((s / "v.mkv").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.inode);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(packets_of(s / "v.mkv", dir / "probe.txt"), std::to_string(FRAMES) + "\n")
        << fs::file_size(s / "v.mkv") << " bytes";
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_FALSE(fs::exists(s / "v-2.mkv"));
    EXPECT_FALSE(private_folder_in(s));
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerQuitWhileWritten, ::testing::Values(SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(row.param == SIGHUP ? "Hup" : "Quit");
                         });

// The finished video's flush failing (a disk that loses the write, stood in
// for by a library preloaded into the program): the user's file is as it
// was, the video is moved beside it with a new file's mode, the warning says
// so, and the run fails.
TEST_F(TrailerProgram, AFailedFlushLeavesTheUsersFileAndTheVideoBeside) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt", SHORT_SHOT);
    write_file(dir / "v.mp4", MINE);
    ASSERT_EQ(::chmod((dir / "v.mp4").c_str(), 0640), 0);
    // A group of its own, which the video lent its mode to must not keep.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / "v.mp4").c_str(), 0, 65534), 0);
    }
    const Kept before = kept_at(dir / "v.mp4");
    const Exit done = run({"--trailer", "shot.txt", "--out", "v.mp4", "--encoder", "libx264"},
                          {{"LD_PRELOAD", testing_support::fail_flush_library().string()},
                           {"FAIL_FLUSH_OF", "/.morvek-sound-"}},
                          std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_EQ(kept_at(dir / "v.mp4"), before);
    EXPECT_TRUE(has(done.err,
                    "trailer warning: v.mp4: flushing the finished file: Input/output "
                    "error; v.mp4 is as it was; the finished video is at v-2.mp4\n"))
        << done.err;
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "v-2.mp4").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, new_file_mode());
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_gid, ::getegid());
    EXPECT_EQ(streams_of(dir / "v-2.mp4", dir / "probe.txt"), "h264,video\naac,audio\n");
    EXPECT_FALSE(private_folder_in(dir.path()));
}

// A run whose encoder fails leaves the user's video, or the dangling link's
// missing target, as it was.
TEST_F(TrailerProgram, AFailedEncoderLeavesTheVideoAsItWas) {
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path bin = dir / "bin";
    // Writes over the file it is given, then fails.
    write_file(bin / "ffmpeg",
               "#!/bin/sh\nfor a; do out=$a; done\necho cut > \"${out#file:}\"\n"
               "/bin/cat >/dev/null\nexit 1\n");
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    struct Case {
        const char* name;
        bool stand_in;  // else the installed ffmpeg with the default encoder
        bool dangling;  // `--out` a link to a missing file
    };
    for (const Case c :
         {Case{"the default encoder", false, false}, Case{"a failing encoder", true, false},
          Case{"a failing encoder through a dangling link", true, true}}) {
        SCOPED_TRACE(c.name);
        if (!c.stand_in && !have_ffmpeg()) continue;
        fs::remove(dir / "v.mp4");
        if (c.dangling)
            fs::create_symlink(dir / "none.mp4", dir / "v.mp4");
        else
            write_file(dir / "v.mp4", MINE);
        const Kept before = kept_at(dir / "v.mp4");
        std::map<std::string, std::string> vars;
        if (c.stand_in) vars["PATH"] = bin.string() + ":/usr/bin:/bin";
        const Exit done =
            run({"--trailer", "shot.txt", "--out", "v.mp4"}, vars, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer warning: ffmpeg ended with exit code: ")) << done.err;
        EXPECT_EQ(kept_at(dir / "v.mp4"), before);
        EXPECT_FALSE(fs::exists(dir / "none.mp4"));
        EXPECT_FALSE(private_folder_in(dir.path()));
    }
}

// The finished video over the user's file, muxed or silent, keeps the file's
// mode and owner; through a link it replaces the link's target, a missing one
// included, and the link stays.
struct Replaced {
    std::string name;
    bool sound;
    std::string at;  // "file", "nobody" (0600, given to nobody), "readonly", "link", "dangling"
};

std::ostream& operator<<(std::ostream& out, const Replaced& r) {
    return out << r.name;
}

std::vector<Replaced> replaced_rows() {
    std::vector<Replaced> rows;
    for (const bool sound : {true, false})
        for (const char* at : {"nobody", "readonly", "link", "dangling"})
            rows.push_back({std::string(sound ? "Sound" : "Silent") + at, sound, at});
    return rows;
}

class TrailerReplaces : public TrailerProgram, public ::testing::WithParamInterface<Replaced> {};

TEST_P(TrailerReplaces, TheFileWithAFinishedVideo) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    const Replaced& c = GetParam();
    constexpr uid_t NOBODY = 65534;
    if (c.at == "nobody" && ::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    write_file(dir / "shot.txt", "map Highlands\nsize 64x48\nfps 10\nduration 1\n");
    if (!c.sound) fs::remove(dir / "Kovendar" / "_Sounds.ini");
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    const fs::path v = dir / "v.mp4";
    fs::path file = v;
    mode_t mode = 0;
    if (c.at == "link" || c.at == "dangling") {
        file = outside / (c.at == "link" ? "file" : "none");
        fs::create_symlink(file, v);
    }
    if (c.at != "dangling") {
        write_file(file, MINE);
        mode = c.at == "readonly" ? 0444 : c.at == "nobody" ? 0600 : 0640;
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        if (c.at == "nobody") {
            ASSERT_EQ(::chown(file.c_str(), NOBODY, NOBODY), 0);
        }
    }
    const Kept link = kept_at(v);
    const Exit done = run({"--trailer", "shot.txt", "--out", "v.mp4", "--encoder", "libx264"}, {},
                          std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(streams_of(file, dir / "probe.txt"),
              c.sound ? "h264,video\naac,audio\n" : "h264,video\n");
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (mode != 0) {
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    EXPECT_EQ(st.st_uid, c.at == "nobody" ? NOBODY : ::geteuid());
    EXPECT_EQ(st.st_gid, c.at == "nobody" ? NOBODY : ::getegid());
    if (file != v) {
        EXPECT_EQ(kept_at(v), link);
        EXPECT_EQ(names_in(outside), std::vector<std::string>{file.filename().string()});
    }
    EXPECT_FALSE(private_folder_in(dir.path()));
    EXPECT_FALSE(fs::exists(dir / "v.mix.wav"));
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerReplaces, ::testing::ValuesIn(replaced_rows()),
                         [](const ::testing::TestParamInfo<Replaced>& row) {
                             return row.param.name;
                         });

// The video through a link in a sticky, world-writable folder `S`, as root
// or as nobody: another user's link there (to root's file in root's 0700
// folder `R`, or to nothing under it) is refused at set-up, before anything is
// made or started, whatever the machine's own rule; the user's own link, or
// the folder owner's, is written through as any link is.
struct LinkInS {
    const char* name;
    uid_t folder;  // the owner of `S`
    uid_t link;    // the owner of the link `S/v.mp4`
    bool nobody;   // the run as nobody, else as root
    const char* to;
    const char* out;  // `--out`: `S/v.mp4`, or a link of the run's own user to it
    bool followed;
};

std::ostream& operator<<(std::ostream& out, const LinkInS& c) {
    return out << c.name;
}

constexpr uid_t ROOT = 0;
constexpr uid_t NOBODY = 65534;

const LinkInS LINKS_IN_S[] = {
    {"PlantedToRootsFile", ROOT, NOBODY, false, "../R/secret.mp4", "S/v.mp4", false},
    {"PlantedToNothing", ROOT, NOBODY, false, "../R/new/v.mp4", "S/v.mp4", false},
    {"PlantedAtTheEndOfOwnLink", ROOT, NOBODY, false, "../R/secret.mp4", "own.mp4", false},
    {"RootsOwn", ROOT, ROOT, false, "../R/secret.mp4", "S/v.mp4", true},
    {"RootsOwnToNothing", ROOT, ROOT, false, "../R/new/v.mp4", "S/v.mp4", true},
    {"TheFolderOwners", NOBODY, NOBODY, false, "../R/secret.mp4", "S/v.mp4", true},
    {"NobodysOwn", NOBODY, NOBODY, true, "../N/mine.mp4", "S/v.mp4", true},
};

class TrailerLinkInASharedFolder : public TrailerProgram,
                                   public ::testing::WithParamInterface<LinkInS> {};

TEST_P(TrailerLinkInASharedFolder, IsFollowedOnlyWhereItIsTheUsersOwn) {
    const LinkInS& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users need root";
    if (c.followed && !have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path bin = marking_encoder();
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + dir.path().string()).c_str()), 0);
    const fs::path s = dir / "S";
    const fs::path r = dir / "R";
    const fs::path n = dir / "N";
    for (const auto& [folder, owner, mode] :
         {std::tuple{s, c.folder, 01777}, std::tuple{r, ROOT, 0700}, std::tuple{n, NOBODY, 0700}}) {
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(mode)), 0);
    }
    for (const auto& [file, owner] :
         {std::pair{r / "secret.mp4", ROOT}, {n / "mine.mp4", NOBODY}}) {
        write_file(file, MINE);
        ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    }
    fs::create_symlink(c.to, s / "v.mp4");
    ASSERT_EQ(::lchown((s / "v.mp4").c_str(), c.link, c.link), 0);
    if (std::string(c.out) != "S/v.mp4") fs::create_symlink("S/v.mp4", dir / c.out);
    if (c.nobody) as_user = NOBODY;
    const Kept secret = kept_at(r / "secret.mp4");
    const Kept link = kept_at(s / "v.mp4");
    std::map<std::string, std::string> vars;
    if (!c.followed) vars["PATH"] = bin.string() + ":/usr/bin:/bin";
    const Exit done = run({"--trailer", "shot.txt", "--out", c.out, "--encoder", "libx264"}, vars,
                          std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(kept_at(s / "v.mp4"), link);
    EXPECT_EQ(names_in(s), std::vector<std::string>{"v.mp4"});
    const fs::path target = s / c.to;
    if (c.followed) {
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(streams_of(target, dir / "probe.txt"), "h264,video\naac,audio\n");
        EXPECT_EQ(names_in(target.parent_path()),
                  std::vector<std::string>{target.filename().string()});
        return;
    }
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_TRUE(has(done.err, "trailer: " + std::string(c.out) +
                                  ": a link another user made in a shared folder; not followed\n"))
        << done.err;
    EXPECT_EQ(kept_at(r / "secret.mp4"), secret);
    struct stat st {};
    ASSERT_EQ(::lstat((r / "secret.mp4").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ROOT);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(names_in(r), std::vector<std::string>{"secret.mp4"});
    EXPECT_FALSE(fs::exists(dir / "started")) << "an encoder was started";
}

INSTANTIATE_TEST_SUITE_P(Trailer, TrailerLinkInASharedFolder, ::testing::ValuesIn(LINKS_IN_S),
                         [](const ::testing::TestParamInfo<LinkInS>& row) {
                             return std::string(row.param.name);
                         });

// An output naming the shot script being played, by its name, another
// spelling of it or a link to it, or as one of the frames: refused at set-up,
// nothing opened or started, the script byte for byte.
TEST_F(TrailerProgram, AnOutputOverTheShotScriptIsRefused) {
    const fs::path bin = marking_encoder();
    fs::create_directories(dir / "fr");
    fs::create_directories(dir / "sub");
    fs::create_symlink("my.shot", dir / "link.shot");
    struct Case {
        std::string shot;
        std::vector<std::string> args;
        const char* refused;
    };
    const Case cases[] = {
        {"my.shot", {"--hashes", "my.shot"}, "--hashes and --trailer"},
        {"my.shot", {"--hashes", "./sub/../my.shot"}, "--hashes and --trailer"},
        {"my.shot", {"--hashes", "link.shot"}, "--hashes and --trailer"},
        {"link.shot", {"--hashes", (dir / "my.shot").string()}, "--hashes and --trailer"},
        {"my.shot", {"--out", "my.shot"}, "--out and --trailer"},
        {"my.shot", {"--out", "link.shot"}, "--out and --trailer"},
        {"fr/frame_000001.png", {"--frames", "fr"}, "--frames and --trailer"},
        {"fr/frame_000001.png", {"--frames", "fr/new/.."}, "--frames and --trailer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot + " " + c.args[1]);
        const fs::path script = dir / (c.shot == "link.shot" ? "my.shot" : c.shot);
        write_file(script, SHORT_SHOT);
        const Kept before = kept_at(script);
        const Kept link = kept_at(dir / "link.shot");
        std::vector<std::string> args = {"--trailer", c.shot};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Exit done =
            run(args, {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: " + std::string(c.refused) + " name the same file\n"))
            << done.err;
        EXPECT_EQ(kept_at(script), before);
        EXPECT_EQ(kept_at(dir / "link.shot"), link);
        EXPECT_FALSE(fs::exists(dir / "started")) << "an encoder was started";
        EXPECT_FALSE(private_folder_in(dir.path()));
        EXPECT_FALSE(fs::exists(dir / "fr" / "frame_000000.png"));
        EXPECT_FALSE(fs::exists(dir / "fr" / "new"));
    }
}

// A frames folder not yet made, named with a trailing `/` or `/.`, is that
// folder, and with a trailing `/..` the folder above it; named through the
// user's own link to a folder not yet made (`D/L` to `fr`), it is where the
// link leads: an output named as one of its frames is refused at set-up, and
// nothing is made.
TEST_F(TrailerProgram, AFramesFolderNamedWithASlashIsTheFolder) {
    write_file(dir / "shot.txt", "map Highlands\nsize 64x48\nfps 10\nduration 0.1\n");
    const fs::path bin = marking_encoder();
    struct Case {
        const char* frames;
        const char* option;
        const char* frame;  // the output, named as the frames' first
        const char* refused;
        bool there;  // `D` there (empty, or holding only the link `L` to `fr`) before the run
        bool link = false;
    };
    const Case cases[] = {
        {"D/fr/", "--out", "D/fr/frame_000000.png", "--out and --frames", false},
        {"D/fr/.", "--out", "D/fr/frame_000000.png", "--out and --frames", false},
        {"D/fr//", "--out", "D/fr/frame_000000.png", "--out and --frames", false},
        {"D/fr/.", "--hashes", "D/fr/frame_000000.png", "--hashes and --frames", false},
        {"D/fr/..", "--out", "D/frame_000000.png", "--out and --frames", true},
        {"D/fr/..", "--hashes", "D/frame_000000.png", "--hashes and --frames", true},
        {"D/L/", "--out", "D/fr/frame_000000.png", "--out and --frames", true, true},
        {"D/L/.", "--out", "D/fr/frame_000000.png", "--out and --frames", true, true},
        {"D/L//", "--out", "D/fr/frame_000000.png", "--out and --frames", true, true},
        {"D/L/", "--hashes", "D/fr/frame_000000.png", "--hashes and --frames", true, true},
        {"D/fr/", "--out", "D/L/frame_000000.png", "--out and --frames", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frames) + " " + c.option + " " + c.frame);
        fs::remove_all(dir / "D");
        if (c.there) fs::create_directories(dir / "D");
        if (c.link) fs::create_symlink("fr", dir / "D" / "L");
        const Exit done =
            run({"--trailer", "shot.txt", "--frames", c.frames, c.option, c.frame, "--encoder",
                 "libx264"},
                {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: " + std::string(c.refused) + " name the same file\n"))
            << done.err;
        if (c.link)
            EXPECT_EQ(names_in(dir / "D"), std::vector<std::string>{"L"});
        else if (c.there)
            EXPECT_EQ(names_in(dir / "D"), std::vector<std::string>{});
        else
            EXPECT_FALSE(fs::exists(dir / "D"));
        EXPECT_FALSE(fs::exists(dir / "started")) << "an encoder was started";
    }
}

// An output named over a file the run reads: the map the shot plays, the
// save it loads, the install's tables, a file of the install not yet read,
// the player's font, by name or through a link, or as one of the frames:
// refused at set-up, the file byte for byte, nothing written or started. A
// new file in the install's folder is no input, and is written.
TEST_F(TrailerProgram, AnOutputOverAFileTheRunReadsIsRefused) {
    const fs::path bin = marking_encoder();
    // A save of the install's map, as the game would write it.
    const auto install = ka::install::KaInstall::load(dir / "Kovendar");
    ASSERT_TRUE(install);
    const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::from_ka(*install));
    const auto scenario = install->maps.at(0).load();
    ASSERT_TRUE(scenario);
    auto made = rules::game::from_scenario(content, *scenario, 0);
    ASSERT_TRUE(made);
    rules::game::Game saved = std::move(*made);
    auto map_file = rules::save::of_map(install->maps.at(0).path, install->maps.at(0).name);
    ASSERT_TRUE(map_file) << map_file.error();
    rules::game::set_map(
        saved, map_file->first,
        std::make_shared<const std::vector<std::uint8_t>>(std::move(map_file->second)));
    const auto meta = rules::save::meta_of(saved, rules::save::SaveKind::Manual, "shot");
    ASSERT_TRUE(meta);
    const auto bytes = rules::save::encode(*meta, saved);
    ASSERT_TRUE(bytes);
    write_file(dir / "my.mvsave", *bytes);
    write_file(dir / "save.txt", "save my.mvsave\nsize 64x48\nfps 10\nduration 0.3\n");
    write_file(dir / "shot.txt", SHORT_SHOT);
    write_file(dir / "face.ttf", "not a face, read all the same\n");
    fs::create_directories(dir / "fr");
    write_file(dir / "fr" / "frame_000001.png", "a face named as a frame\n");
    write_file(dir / "Kovendar" / "Sounds" / "frame_000002.png", MINE);
    fs::create_symlink("Kovendar/Rus_Units.ini", dir / "units.png");
    const std::string map = "Kovendar/Maps_Rus/Highlands.KAm";
    struct Case {
        std::string shot;
        std::vector<std::string> args;
        std::string font;     // MORVEK_FONT, when not empty
        const char* refused;  // the option and the path said; none: the run goes
        const char* said = "";
    };
    const std::vector<Case> cases = {
        {"shot.txt", {"--hashes", map}, "", "--hashes", map.c_str()},
        {"save.txt", {"--hashes", "my.mvsave"}, "", "--hashes", "my.mvsave"},
        {"shot.txt",
         {"--hashes", "Kovendar/Rus_Units.ini"},
         "",
         "--hashes",
         "Kovendar/Rus_Units.ini"},
        {"shot.txt", {"--hashes", "Kovendar/_Sounds.ini"}, "", "--hashes", "Kovendar/_Sounds.ini"},
        {"shot.txt",
         {"--hashes", "./Kovendar/Sounds/../Sounds/click.wav"},
         "",
         "--hashes",
         "./Kovendar/Sounds/../Sounds/click.wav"},
        {"shot.txt", {"--hashes", "face.ttf"}, "face.ttf", "--hashes", "face.ttf"},
        {"shot.txt", {"--out", map}, "", "--out", map.c_str()},
        {"save.txt", {"--out", "my.mvsave"}, "", "--out", "my.mvsave"},
        {"shot.txt", {"--out", "units.png"}, "", "--out", "units.png"},
        {"shot.txt", {"--out", "face.ttf"}, "face.ttf", "--out", "face.ttf"},
        {"shot.txt", {"--frames", "fr"}, "fr/frame_000001.png", "--frames", "fr/frame_000001.png"},
        {"shot.txt",
         {"--frames", "Kovendar/Sounds/"},
         "",
         "--frames",
         "Kovendar/Sounds/frame_000002.png"},
        {"shot.txt", {"--hashes", "Kovendar/h.txt"}, "", nullptr},
    };
    const std::vector<fs::path> inputs = {dir / map,
                                          dir / "my.mvsave",
                                          dir / "Kovendar" / "Rus_Units.ini",
                                          dir / "Kovendar" / "_Sounds.ini",
                                          dir / "Kovendar" / "Sounds" / "click.wav",
                                          dir / "face.ttf",
                                          dir / "fr" / "frame_000001.png",
                                          dir / "Kovendar" / "Sounds" / "frame_000002.png",
                                          dir / "units.png"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot + " " + c.args[0] + " " + c.args[1] + " " + c.font);
        std::vector<Kept> before;
        for (const fs::path& p : inputs) before.push_back(kept_at(p));
        const std::vector<std::string> listed = names_in(dir / "Kovendar");
        std::map<std::string, std::string> vars = {{"PATH", bin.string() + ":/usr/bin:/bin"}};
        if (!c.font.empty()) vars["MORVEK_FONT"] = (dir / c.font).string();
        std::vector<std::string> args = {"--trailer", c.shot};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Exit done = run(args, vars, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        if (!c.refused) {
            EXPECT_EQ(done.code, 0) << done.err;
            EXPECT_TRUE(has(done.err, "trailer: hashes written to " + c.args[1])) << done.err;
            fs::remove(dir / c.args[1]);
            continue;
        }
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: " + std::string(c.refused) + " names " + c.said +
                                      ", which this run reads\n"))
            << done.err;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(kept_at(inputs[i]), before[i]) << inputs[i];
        EXPECT_EQ(names_in(dir / "Kovendar"), listed);
        EXPECT_EQ(names_in(dir / "fr"), std::vector<std::string>{"frame_000001.png"});
        EXPECT_FALSE(fs::exists(dir / "started")) << "an encoder was started";
        EXPECT_FALSE(private_folder_in(dir.path()));
        EXPECT_FALSE(private_folder_in(dir / "Kovendar" / "Maps_Rus"));
        EXPECT_FALSE(has(done.err, "trailer: hashes written")) << done.err;
    }
}

// A pipe at the video's name, read or not, is refused before any encoder
// starts: the run fails at once and the pipe stays as it was.
TEST_F(TrailerProgram, AFifoForTheVideoIsRefusedAtOnce) {
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path bin = marking_encoder();
    const fs::path fifo = dir / "v.mp4";
    ASSERT_EQ(make_fifo(fifo), "");
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "with a reader" : "with no reader");
        const int reader = read ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (read) {
            ASSERT_GE(reader, 0);
        }
        const auto before = entry_at(fifo);
        const Exit done =
            run({"--trailer", "shot.txt", "--out", "v.mp4", "--encoder", "libx264"},
                {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(60));
        if (reader >= 0) ::close(reader);
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: v.mp4: not a regular file\n")) << done.err;
        EXPECT_EQ(entry_at(fifo), before);
        EXPECT_FALSE(fs::exists(dir / "started")) << "an encoder was started";
        EXPECT_FALSE(fs::exists(dir / "v.mix.wav"));
    }
}

// A device at the video's name takes the video as it is: there is no file to
// mux the sound into, so no WAV or folder is made beside it.
TEST_F(TrailerProgram, ADeviceForTheVideoTakesItWithoutSound) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path d = dir / "D";
    fs::create_directories(d);
    if (const std::string skip = testing_support::make_char_device(d / "v.mp4", 1, 3);
        !skip.empty())
        GTEST_SKIP() << skip;
    const Kept before = kept_at(d / "v.mp4");
    const Exit done = run({"--trailer", "shot.txt", "--out", "D/v.mp4", "--encoder", "libx264"}, {},
                          std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_TRUE(has(done.err,
                    "trailer warning: D/v.mp4: not a regular file, so no sound is "
                    "muxed into it\n"))
        << done.err;
    EXPECT_EQ(kept_at(d / "v.mp4"), before);
    EXPECT_EQ(names_in(d), std::vector<std::string>{"v.mp4"});
}

// A device at the video's name is opened once, where the look found it, and
// the encoder writes to that: the name swapped just before the open for a
// link to the user's file (in the user's own folder, which the kernel follows
// whatever its setting) fails the run at once, the file byte for byte as it
// was; the user's own link to a device is written through.
TEST_F(TrailerProgram, ADeviceForTheVideoIsTheOneLookedAt) {
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path bin = dir / "bin";
    // Writes its frames into the file it is given.
    write_file(bin / "ffmpeg",
               "#!/bin/sh\nfor a; do out=$a; done\nexec /bin/cat > \"${out#file:}\"\n");
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    const fs::path d = dir / "D";
    const fs::path video = d / "v.mp4";
    const fs::path mine = d / "mine.mp4";
    for (const bool swapped : {true, false}) {
        SCOPED_TRACE(swapped ? "swapped for a link" : "the user's own link");
        fs::remove_all(d);
        fs::create_directories(d);
        write_file(mine, "the user's own video\n");
        std::map<std::string, std::string> vars = {{"PATH", bin.string() + ":/usr/bin:/bin"}};
        if (swapped) {
            if (const std::string skip = testing_support::make_char_device(video, 1, 3);
                !skip.empty())
                GTEST_SKIP() << skip;
            fs::create_symlink(mine, d / "swap");
            vars.insert({{"LD_PRELOAD", testing_support::swap_at_open_library().string()},
                         {"SWAP_OVER", video.string()},
                         {"SWAP_IN", (d / "swap").string()}});
        } else {
            if (const std::string skip = testing_support::make_char_device(d / "null", 1, 3);
                !skip.empty())
                GTEST_SKIP() << skip;
            fs::create_symlink("null", video);
        }
        const Kept before = kept_at(mine);
        const Exit done =
            run({"--trailer", "shot.txt", "--out", "D/v.mp4"}, vars, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(kept_at(mine), before);
        if (swapped) {
            EXPECT_EQ(done.code, 2) << done.err;
            EXPECT_TRUE(has(done.err,
                            "trailer: D/v.mp4: another entry took its place as it was opened; "
                            "not written\n"))
                << done.err;
            EXPECT_EQ(kept_at(video).held, mine.string()) << "the name was not swapped";
        } else {
            EXPECT_EQ(done.code, 0) << done.err;
            EXPECT_TRUE(has(done.err,
                            "trailer warning: D/v.mp4: not a regular file, so no sound is "
                            "muxed into it\n"))
                << done.err;
            EXPECT_EQ(kept_at(video).held, "null");
            EXPECT_EQ(names_in(d), (std::vector<std::string>{"mine.mp4", "null", "v.mp4"}));
        }
    }
}

// A video's name that ffmpeg would read as a protocol or an option is the
// file's name all the same: the video lands there with its sound, and nothing
// else is left in the folder.
TEST_F(TrailerProgram, TheVideoIsTheFileNamed) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt", SHORT_SHOT);
    for (const char* name : {"take:2.mp4", "file:x.mp4", "-dashv.mp4"}) {
        SCOPED_TRACE(name);
        const fs::path e = dir / "E";
        fs::remove_all(e);
        fs::create_directories(e);
        workdir = e;
        const Exit done =
            run({"--trailer", (dir / "shot.txt").string(), "--out", name, "--encoder", "libx264"},
                {}, std::chrono::seconds(60));
        workdir.reset();
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(names_in(e), std::vector<std::string>{name});
        EXPECT_EQ(streams_of(e / name, dir / "probe.txt"), "h264,video\naac,audio\n");
    }
}

// The sound goes into the container the video's name gives, whatever codec
// the encoder writes into it; a container that cannot hold the sound's codec
// keeps the silent video, with the mux's warning.
TEST_F(TrailerProgram, TheSoundIsMuxedIntoTheContainerNamed) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    struct Case {
        const char* out;
        const char* encoder;
        const char* format;  // ffprobe's name of the container
        const char* streams;
        bool muxed;
    };
    const Case cases[] = {
        {"v.mkv", "libx264", "matroska,webm", "h264,video\naac,audio\n", true},
        {"v.mkv", "ffv1", "matroska,webm", "ffv1,video\naac,audio\n", true},
        {"v.avi", "rawvideo", "avi", "rawvideo,video\naac,audio\n", true},
        {"v.webm", "libvpx-vp9", "matroska,webm", "vp9,video\n", false},
    };
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path e = dir / "E";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.out) + " " + c.encoder);
        fs::remove_all(e);
        fs::create_directories(e);
        const Exit done =
            run({"--trailer", "shot.txt", "--out", (e / c.out).string(), "--encoder", c.encoder},
                {}, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(has(done.err, "trailer warning: ffmpeg muxing the sound ended with exit code: "),
                  !c.muxed)
            << done.err;
        EXPECT_EQ(has(done.err, "trailer: sound: "), c.muxed) << done.err;
        EXPECT_EQ(streams_of(e / c.out, dir / "probe.txt"), c.streams);
        const std::string probe =
            "ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" +
            (e / c.out).string() + "' > " + (dir / "format.txt").string();
        ASSERT_EQ(std::system(probe.c_str()), 0);
        EXPECT_EQ(read_file(dir / "format.txt"), std::string(c.format) + "\n");
        EXPECT_EQ(names_in(e), std::vector<std::string>{c.out});
    }
}

// A container that cannot hold the encoder's video (raw yuv420p in a .mov,
// which ffmpeg writes and ends well) is refused before anything is made: the
// user's file as it was, no folder made for a new one.
TEST_F(TrailerProgram, AContainerThatCannotHoldTheVideoIsRefusedAtSetUp) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt", SHORT_SHOT);
    write_file(dir / "v.mov", MINE);
    const Kept before = kept_at(dir / "v.mov");
    for (const std::string out : {"v.mov", "new/V.MOV"}) {
        SCOPED_TRACE(out);
        const Exit done = run({"--trailer", "shot.txt", "--out", out, "--encoder", "rawvideo"}, {},
                              std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: " + out +
                                      ": the rawvideo encoder's yuv420p video cannot be read "
                                      "back from a .mov file\n"))
            << done.err;
    }
    EXPECT_EQ(kept_at(dir / "v.mov"), before);
    EXPECT_FALSE(fs::exists(dir / "new"));
    EXPECT_FALSE(private_folder_in(dir.path()));
}

// A run put in the background of a terminal (as an interactive shell's `&`
// starts it) with a sound table: the mux never reads or sets the terminal,
// which would stop the whole job there until brought to the front, and the
// run ends with the muxed video.
TEST_F(TrailerProgram, ABackgroundRunOnATerminalIsNeverStoppedByTheMux) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt", SHORT_SHOT);
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty < 0 || ::grantpt(pty) != 0 || ::unlockpt(pty) != 0) GTEST_SKIP() << "no pty";
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close_pty{pty};
    terminal = ::ptsname(pty);
    const Exit done = run({"--trailer", "shot.txt", "--out", "v.mp4", "--encoder", "libx264"}, {},
                          std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << "the run was stopped on the terminal: " << done.err;
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(streams_of(dir / "v.mp4", dir / "probe.txt"), "h264,video\naac,audio\n");
    EXPECT_FALSE(private_folder_in(dir.path()));
}

// A digest file naming the video's file, by its name, another spelling of
// it (one through a folder not yet made among them), a link to it, or a path
// where neither is yet: refused before anything is opened or started, the
// file as it was.
TEST_F(TrailerProgram, DigestsIntoTheVideosFileAreRefused) {
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path bin = marking_encoder();
    write_file(dir / "v.mp4", MINE);
    fs::create_symlink("v.mp4", dir / "link.mp4");
    fs::create_directories(dir / "sub");
    struct Case {
        std::string out;
        std::string hashes;
    };
    const Case cases[] = {
        {"v.mp4", "v.mp4"},
        {"v.mp4", "./sub/../v.mp4"},
        {"sub/new/../../v.mp4", "v.mp4"},
        {"link.mp4", "v.mp4"},
        {"v.mp4", (dir / "link.mp4").string()},
        {"sub/new.mp4", "./sub/new.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out + " " + c.hashes);
        const Kept video = kept_at(dir / "v.mp4");
        const Kept link = kept_at(dir / "link.mp4");
        const Exit done =
            run({"--trailer", "shot.txt", "--out", c.out, "--hashes", c.hashes},
                {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: --hashes and --out name the same file\n")) << done.err;
        EXPECT_EQ(kept_at(dir / "v.mp4"), video);
        EXPECT_EQ(kept_at(dir / "link.mp4"), link);
        EXPECT_FALSE(fs::exists(dir / "started")) << "an encoder was started";
        EXPECT_EQ(names_in(dir / "sub"), std::vector<std::string>{});
        EXPECT_FALSE(private_folder_in(dir.path()));
    }
    // The video's folder not yet made, the digests named through the user's
    // link to where it will be: refused too, before the folder is made.
    fs::create_symlink("new", dir / "to-new");
    const Exit done =
        run({"--trailer", "shot.txt", "--out", "new/v.mp4", "--hashes", "to-new/v.mp4"},
            {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(60));
    ASSERT_TRUE(done.ended) << done.err;
    EXPECT_EQ(done.code, 2) << done.err;
    EXPECT_TRUE(has(done.err, "trailer: --hashes and --out name the same file\n")) << done.err;
    EXPECT_FALSE(fs::exists(dir / "new"));
}

// The video or the digests named as one of the frames the run writes, by
// its name or through a link: refused before anything is written; a file
// of another name in the frames' folder is written beside them.
TEST_F(TrailerProgram, OutputsIntoTheFramesAreRefused) {
    write_file(dir / "shot.txt", SHORT_SHOT);
    const fs::path bin = marking_encoder();
    fs::create_directories(dir / "fr");
    write_file(dir / "fr" / "frame_000002.png", MINE);
    fs::create_symlink("fr/frame_000002.png", dir / "link.png");
    struct Case {
        std::vector<std::string> args;
        const char* refused;  // none: the run goes
    };
    const Case cases[] = {
        {{"--hashes", "fr/frame_000001.png"}, "--hashes and --frames"},
        {{"--hashes", "link.png"}, "--hashes and --frames"},
        {{"--hashes", "./fr/../fr/frame_000003.png"}, "--hashes and --frames"},
        {{"--out", "fr/frame_000002.png"}, "--out and --frames"},
        {{"--hashes", "fr/h.txt"}, nullptr},
        {{"--hashes", "fr/frame_000999.png"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        fs::remove(dir / "fr" / "h.txt");
        fs::remove(dir / "fr" / "frame_000999.png");
        const Kept frame = kept_at(dir / "fr" / "frame_000002.png");
        std::vector<std::string> args = {"--trailer", "shot.txt", "--frames", "fr"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Exit done =
            run(args, {{"PATH", bin.string() + ":/usr/bin:/bin"}}, std::chrono::seconds(60));
        ASSERT_TRUE(done.ended) << done.err;
        if (!c.refused) {
            EXPECT_EQ(done.code, 0) << done.err;
            EXPECT_EQ(read_file(dir / c.args[1]).back(), '\n');
            continue;
        }
        EXPECT_EQ(done.code, 2) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: " + std::string(c.refused) + " name the same file\n"))
            << done.err;
        EXPECT_EQ(kept_at(dir / "fr" / "frame_000002.png"), frame);
        EXPECT_FALSE(fs::exists(dir / "fr" / "frame_000001.png"));
        EXPECT_FALSE(fs::exists(dir / "fr" / "frame_000003.png"));
        EXPECT_FALSE(fs::exists(dir / "started")) << "an encoder was started";
    }
}

// A panic in a trailer run given on the command line, on a desktop with
// every box program there: the report goes to the log and the standard
// error, no box is started, and the process ends at once.
TEST_F(TrailerProgram, APanicShowsNoBox) {
    const fs::path bin = dir / "bin";
    const fs::path boxes = dir / "boxes";
    // Stand-ins that note being started and wait to be answered.
    for (const char* box : {"zenity", "kdialog", "xmessage"}) {
        write_file(bin / box, "#!/bin/sh\necho $$ >> '" + boxes.string() + "'\nexec sleep 600\n");
        fs::permissions(bin / box, fs::perms::owner_all);
    }
    const fs::path log = dir / "morvek.log";
    const Exit done = run({"--trailer", "shot.txt", "--out", "v.mp4"},
                          {{"PATH", bin.string() + ":/usr/bin:/bin"},
                           {"DISPLAY", ":77"},
                           {"WAYLAND_DISPLAY", "wayland-77"},
                           {"MORVEK_LOG", log.string()},
                           {"MORVEK_CRASH_TEST", "panic"}},
                          std::chrono::seconds(30));
    std::istringstream started(fs::exists(boxes) ? read_file(boxes) : "");
    for (pid_t pid = 0; started >> pid;) ::kill(pid, SIGKILL);
    ASSERT_TRUE(done.ended) << "the run waited on a box: " << done.err;
    EXPECT_EQ(done.code, 101) << done.err;
    EXPECT_FALSE(fs::exists(boxes)) << read_file(boxes);
    EXPECT_TRUE(has(done.err, "PANIC in thread 'main' at ")) << done.err;
    EXPECT_TRUE(has(read_file(log), "PANIC in thread 'main' at ")) << read_file(log);
    EXPECT_FALSE(fs::exists(dir / "v.mp4"));
}

TEST_F(TrailerProgram, EncodedVideoHasTheShotsFramesAndASoundTrack) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    const Exit rec = run({"--trailer", "shot.txt", "--out", "clip.mp4", "--encoder", "libx264"});
    ASSERT_EQ(rec.code, 0) << rec.err;
    EXPECT_TRUE(has(rec.err, "trailer: sound: ")) << rec.err;
    EXPECT_FALSE(fs::exists(dir / "clip.mix.wav"));
    EXPECT_FALSE(fs::exists(dir / "clip.muxed.mp4"));
    const std::string probe =
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,width,height,nb_read_frames -of csv=p=0 " +
        (dir / "clip.mp4").string() + " > " + (dir / "probe.txt").string();
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const std::string streams = read_file(dir / "probe.txt");
    EXPECT_TRUE(streams.starts_with("h264,video,64,48,24\n")) << streams;
    EXPECT_TRUE(has(streams, "aac,audio,")) << streams;
    EXPECT_EQ(std::count(streams.begin(), streams.end(), '\n'), 2) << streams;
}

// An encoder that refuses frames or fails leaves no video: the run ends as
// failed after its warnings, the user's file as it was. A failed sound track
// leaves the silent video. A failure of its own is one with a quit pending
// too (a SIGTERM the stand-in sends the program as it ends).
TEST_F(TrailerProgram, AFailingEncoderFailsTheRunAndAFailedSoundTrackDoesNot) {
    struct Case {
        const char* name;
        const char* script;  // a stand-in ffmpeg; null: the installed one
        const char* encoder;
        int code;
        std::vector<std::string> said;
        const char* unsaid;
    };
    const Case cases[] = {
        {"dies after 100 bytes",
         "/usr/bin/head -c 100 >/dev/null\nexit 1\n",
         "libx264",
         2,
         {"trailer warning: the encoder stopped taking frames at frame ",
          "trailer warning: ffmpeg ended with exit code: 1"},
         "trailer: sound: "},
        {"takes every frame and fails",
         "/bin/cat >/dev/null\nexit 1\n",
         "libx264",
         2,
         {"trailer warning: ffmpeg ended with exit code: 1"},
         "the encoder stopped taking frames"},
        {"no such codec",
         nullptr,
         "no_such_codec",
         2,
         {"trailer warning: ffmpeg ended with exit code: "},
         "trailer: sound: "},
        {"the sound's mux fails",
         "case \"$*\" in *\" -map \"*) exit 1 ;; esac\nfor a; do out=$a; done\n"
         "/bin/cat > \"${out#file:}\"\n",
         "libx264",
         0,
         {"trailer warning: ffmpeg muxing the sound ended with exit code: 1"},
         "trailer warning: ffmpeg ended with"},
        {"takes every frame and fails, a quit pending",
         "/bin/cat >/dev/null\nkill -TERM $PPID\nexit 1\n",
         "libx264",
         2,
         {"trailer warning: ffmpeg ended with exit code: 1"},
         "the render was stopped"},
        {"the sound's mux fails, a quit pending",
         "case \"$*\" in *\" -map \"*) kill -TERM $PPID; exit 1 ;; esac\n"
         "for a; do out=$a; done\n/bin/cat > \"${out#file:}\"\n",
         "libx264",
         0,
         {"trailer warning: ffmpeg muxing the sound ended with exit code: 1"},
         "the render was stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> vars;
        if (c.script) {
            const fs::path bin = dir / "bin";
            write_file(bin / "ffmpeg", std::string("#!/bin/sh\n") + c.script);
            fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
            vars["PATH"] = bin.string() + ":/usr/bin:/bin";
        } else if (!have_ffmpeg()) {
            continue;
        }
        write_file(dir / "clip.mp4", MINE);
        const Exit done =
            run({"--trailer", "shot.txt", "--out", "clip.mp4", "--encoder", c.encoder}, vars);
        EXPECT_EQ(done.code, c.code) << done.err;
        // The silent video in place, or the user's file as it was.
        EXPECT_EQ(read_file(dir / "clip.mp4") == MINE, c.code != 0);
        for (const std::string& line : c.said) EXPECT_TRUE(has(done.err, line)) << done.err;
        EXPECT_FALSE(has(done.err, c.unsaid)) << done.err;
        EXPECT_TRUE(has(done.err, "trailer: last frame written")) << done.err;
        // The sound step's own folder goes, whatever became of the mux, and
        // its track with it.
        for (const std::string& name : names_in(dir.path()))
            EXPECT_FALSE(name.starts_with(".morvek-sound")) << name;
        EXPECT_FALSE(fs::exists(dir / "clip.mix.wav"));
    }

    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    const Exit none =
        run({"--trailer", "shot.txt", "--out", "clip.mp4"}, {{"PATH", empty.string()}});
    EXPECT_EQ(none.code, 2) << "nothing was rendered: " << none.err;
    EXPECT_TRUE(has(none.err, "trailer: cannot start ffmpeg: No such file or directory\n"))
        << none.err;
    EXPECT_TRUE(has(none.err, "trailer: last frame written")) << none.err;
    EXPECT_FALSE(has(none.err, "walk at 0.10s")) << "the run ends after its first frame";
}

// The peak signal-to-noise ratio of two pictures' brightness (the encoder
// keeps colour at half the resolution), in dB.
double luma_psnr(const gfx::Image& a, const gfx::Image& b) {
    auto luma = [](std::uint32_t p) {
        return 0.299 * double(p >> 24) + 0.587 * double((p >> 16) & 0xff) +
               0.114 * double((p >> 8) & 0xff);
    };
    double sum = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) {
            const double d = luma(a.pixel(x, y)) - luma(b.pixel(x, y));
            sum += d * d;
        }
    const double mse = sum / (double(a.width) * a.height);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A second of film at 60 fps spans the window's start-up time: every frame
// keeps the shot's size, and the video shows the frames.
TEST_F(TrailerProgram, TheVideoShowsItsFramesAtTheShotsSize) {
    if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    write_file(dir / "shot.txt",
               "map Highlands\nseed 7\nsize 128x72\nfps 60\nduration 1.1\n"
               "at 0s target=hero pitch=55 dist=12\nat 1.1s target=army:5 pitch=60 dist=10\n");
    const Exit rec = run(
        {"--trailer", "shot.txt", "--out", "clip.mp4", "--frames", "d", "--encoder", "libx264"});
    ASSERT_EQ(rec.code, 0) << rec.err;
    // The window itself keeps the shot's size: nothing had to be cut.
    EXPECT_FALSE(has(rec.err, "cut or padded to the shot's")) << rec.err;
    for (std::uint64_t n = 0; n < 66; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(n));
        auto png = gfx::read_png(dir / "d" / name);
        ASSERT_TRUE(png) << name << ": " << png.error();
        EXPECT_EQ(png->width, 128u) << name;
        EXPECT_EQ(png->height, 72u) << name;
    }
    const std::string grab = "ffmpeg -v error -y -ss 1.0 -i " + (dir / "clip.mp4").string() +
                             " -frames:v 1 " + (dir / "at1s.png").string();
    ASSERT_EQ(std::system(grab.c_str()), 0);
    auto video = gfx::read_png(dir / "at1s.png");
    auto frame = gfx::read_png(dir / "d" / "frame_000060.png");
    ASSERT_TRUE(video) << video.error();
    ASSERT_TRUE(frame) << frame.error();
    ASSERT_EQ(video->width, 128u);
    ASSERT_EQ(video->height, 72u);
    EXPECT_GT(luma_psnr(*video, *frame), 38.0);
}

// A shot whose set-up fails renders nothing: the run ends at once, as failed.
TEST_F(TrailerProgram, AFailedSetUpEndsTheRunAsFailed) {
    write_file(dir / "lost.txt", std::string(SHOT).replace(0, 14, "map Lowlands\n"));
    const Exit lost = run({"--trailer", "lost.txt", "--plan"});
    EXPECT_EQ(lost.code, 2) << lost.err;
    EXPECT_TRUE(has(lost.err, "trailer: no map Lowlands in the install\n")) << lost.err;
    EXPECT_FALSE(has(lost.out, "start: map")) << lost.out;
}

}  // namespace trailer_program_test
