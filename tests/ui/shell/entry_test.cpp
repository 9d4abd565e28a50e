/*
 * Checks how arguments, environment variables and a shot script become a trailer configuration,
 * and what is prepared before a shot runs. The configuration tests call build_config with the
 * sources of a World, where the environment, the files and the parse result are plain values in
 * memory. One test swaps in the real parser to tie the script syntax to the resulting messages.
 * The last tests work on real folders, a child process, the process environment and the clock's
 * globals, so they have to keep their changes away from the other tests.
 */
#include "ui/shell/entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "support/support.h"
#include "ui/core/clock.h"

namespace {

using ui::entry::Args;
using ui::trailer::Kind;
using ui::trailer::Mode;

// A parsed shot of this size, rate and length.
trailer::Shot shot_of(std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                      double duration) {
    trailer::Shot shot;
    // The map is the same in every shot made here, as the callers look only at size, rate and
    // length.
    shot.map = trailer::MapRef{trailer::MapRef::Scenario{"x"}};
    shot.width = width;
    shot.height = height;
    shot.fps = fps;
    shot.duration = duration;
    return shot;
}

// Stands in for the environment, the disk and the parser. The functions from sources() capture
// this object by pointer, so it must outlive them and stay where it is; a change to its maps after
// the call is still seen.
struct World {
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files;
    trailer::Shot shot = shot_of(1920, 1080, 30, 2.5);
    std::vector<std::string> parse_errors;
    std::vector<std::string> read;  // paths asked for

    ui::entry::Sources sources() {
        ui::entry::Sources s;
        s.env = [this](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            // An absent variable gives nullopt while one set to nothing gives an empty string, so
            // a test can tell the two cases apart.
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        s.read = [this](const std::string& path) -> base::Result<std::string, std::string> {
            read.push_back(path);
            auto it = files.find(path);
            // This text comes back at the end of the message that build_config makes for an
            // unreadable shot file.
            if (it == files.end()) return base::err(std::string("No such file or directory"));
            return it->second;
        };
        s.parse =
            [this](std::string_view) -> base::Result<trailer::Shot, std::vector<std::string>> {
            // The script text is ignored: the outcome depends only on parse_errors, so a file in
            // the map needs to exist but can hold anything.
            if (!parse_errors.empty()) return base::err(parse_errors);
            return shot;
        };
        return s;
    }
};

Args args(std::initializer_list<const char*> rest) {
    // The first element is the program name, which the option lookup skips.
    Args a{"morvek"};
    for (const char* r : rest) a.emplace_back(r);
    return a;
}

TEST(Entry, OptionValueIsTheArgumentAfterTheFirstOccurrence) {
    // The first of two values wins, and an option that stands last has no value.
    EXPECT_EQ(ui::entry::option_value(args({"--out", "a", "--out", "b"}), "--out"), "a");
    EXPECT_EQ(ui::entry::option_value(args({"--out"}), "--out"), std::nullopt);
    EXPECT_EQ(ui::entry::option_value(args({"--out=a"}), "--out"), std::nullopt);
    // The program name is not an option.
    EXPECT_EQ(ui::entry::option_value(Args{"--out", "x"}, "--out"), std::nullopt);
    EXPECT_TRUE(ui::entry::has_option(args({"x", "--plan"}), "--plan"));
    EXPECT_FALSE(ui::entry::has_option(args({"--PLAN"}), "--plan"));
}

TEST(Entry, EveryValue) {
    struct Case {
        std::optional<std::string> value;
        std::uint64_t want;
    };
    // Digits with at most one plus in front are accepted, and 0 is raised to 1. Anything else
    // gives the default of 10, including a leading blank and a number too large for 64 bits; a bad
    // value is never an error.
    const Case cases[] = {
        {std::nullopt, 10}, {"0", 1},   {"-3", 10}, {"7x", 10},
        {"+7", 7},          {"", 10},   {"25", 25}, {"99999999999999999999", 10},
        {"++7", 10},        {" 7", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::entry::every_from(c.value), c.want) << c.value.value_or("(absent)");
}

TEST(Entry, ShotLook) {
    struct Case {
        std::uint32_t w, h;
        bool plan, preview;
        ui::entry::ShotLook want;
    };
    // The height follows the shot's proportions. A plan is 64 wide: 1080 x 64 / 1920 = 36 is
    // raised to 64, while 400 x 64 / 100 = 256 stays. A preview is 640 wide: 333 x 640 / 1000 =
    // 213 becomes the even 212. A render keeps its size, and plan wins when both flags are set.
    const Case cases[] = {
        {1920, 1080, true, false, {Mode::Plan, 64, 64}},
        {1920, 1080, true, true, {Mode::Plan, 64, 64}},
        {1920, 1080, false, true, {Mode::Preview, 640, 360}},
        {1000, 333, false, true, {Mode::Preview, 640, 212}},
        {1920, 1080, false, false, {Mode::Render, 1920, 1080}},
        {100, 400, true, false, {Mode::Plan, 64, 256}},
        // A width of 0 counts as 1.
        {0, 10, false, true, {Mode::Preview, 640, 6400}},
        {0, 10, false, false, {Mode::Render, 1, 10}},
        // The product wraps in 32 bits: 0x4000000 x 64 = 2^32.
        {1, 0x4000000, true, false, {Mode::Plan, 64, 64}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::entry::shot_look(c.w, c.h, c.plan, c.preview), c.want)
            << c.w << "x" << c.h << " plan " << c.plan << " preview " << c.preview;
}

TEST(Entry, ConfigurationTable) {
    struct Case {
        const char* name;
        Args argv;
        std::map<std::string, std::string> env;
        Kind kind;
        Mode mode;
        std::uint32_t w, h;
        std::optional<std::string> shot_path;
    };
    // The cases fix the precedence: a script beats fly, the option beats the variable, and plan
    // beats preview whatever the argument order. Fly needs the value 1, with blanks around it
    // allowed. Without a script the mode stays Fly and the size 1280 x 720, even when the kind is
    // Off.
    const Case cases[] = {
        {"nothing", args({}), {}, Kind::Off, Mode::Fly, 1280, 720, std::nullopt},
        {"fly with blanks",
         args({}),
         {{"MORVEK_TRAILER_FLY", " 1 "}},
         Kind::Fly,
         Mode::Fly,
         1280,
         720,
         std::nullopt},
        {"fly true is off",
         args({}),
         {{"MORVEK_TRAILER_FLY", "true"}},
         Kind::Off,
         Mode::Fly,
         1280,
         720,
         std::nullopt},
        {"trailer option",
         args({"--trailer", "s.txt"}),
         {},
         Kind::Shot,
         Mode::Render,
         1920,
         1080,
         "s.txt"},
        {"trailer last falls back to the variable",
         args({"--trailer"}),
         {{"MORVEK_TRAILER_SHOT", "e.txt"}},
         Kind::Shot,
         Mode::Render,
         1920,
         1080,
         "e.txt"},
        {"option wins over the variable",
         args({"--trailer", "s.txt"}),
         {{"MORVEK_TRAILER_SHOT", "e.txt"}},
         Kind::Shot,
         Mode::Render,
         1920,
         1080,
         "s.txt"},
        {"empty variable is no script",
         args({}),
         {{"MORVEK_TRAILER_SHOT", ""}},
         Kind::Off,
         Mode::Fly,
         1280,
         720,
         std::nullopt},
        {"plan over preview",
         args({"--preview", "--trailer", "s.txt", "--plan"}),
         {},
         Kind::Shot,
         Mode::Plan,
         64,
         64,
         "s.txt"},
        {"preview",
         args({"--trailer", "s.txt", "--preview"}),
         {},
         Kind::Shot,
         Mode::Preview,
         640,
         360,
         "s.txt"},
        {"script over fly",
         args({"--trailer", "s.txt"}),
         {{"MORVEK_TRAILER_FLY", "1"}},
         Kind::Shot,
         Mode::Render,
         1920,
         1080,
         "s.txt"},
    };
    for (const auto& c : cases) {
        World world;
        world.env = c.env;
        // Both scripts exist in every case, so shot_path shows which one was chosen rather than
        // which one could be read.
        world.files = {{"s.txt", "script"}, {"e.txt", "script"}};
        auto config = ui::entry::build_config(c.argv, world.sources());
        ASSERT_TRUE(config) << c.name;
        EXPECT_EQ(config->kind, c.kind) << c.name;
        EXPECT_EQ(config->mode, c.mode) << c.name;
        EXPECT_EQ(config->width, c.w) << c.name;
        EXPECT_EQ(config->height, c.h) << c.name;
        EXPECT_EQ(config->shot_path, c.shot_path) << c.name;
        // A parsed shot is present exactly when the kind is Shot.
        EXPECT_EQ(config->shot.has_value(), c.kind == Kind::Shot) << c.name;
    }
}

TEST(Entry, RecordingValues) {
    World world;
    // The variable supplies the output only as long as no --out is given; the second half leaves
    // it set to show that the option wins.
    world.env = {{"MORVEK_TRAILER_RECORD", "env.mp4"}};
    auto plain = ui::entry::build_config(args({}), world.sources());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->out, "env.mp4");
    EXPECT_EQ(plain->every, 10u);
    EXPECT_EQ(plain->encoder, "h264_nvenc");
    EXPECT_EQ(plain->frames, std::nullopt);

    auto given = ui::entry::build_config(args({"--out", "o.mp4", "--frames", "1,5", "--hashes", "h",
                                               "--every", "+3", "--encoder", "libx264"}),
                                         world.sources());
    ASSERT_TRUE(given);
    EXPECT_EQ(given->out, "o.mp4");
    // The frame list is kept as text here and not split into numbers.
    EXPECT_EQ(given->frames, "1,5");
    EXPECT_EQ(given->hashes, "h");
    EXPECT_EQ(given->every, 3u);
    EXPECT_EQ(given->encoder, "libx264");
}

TEST(Entry, ShotFileErrorsAreMessagesForExitCodeTwo) {
    World world;
    auto unreadable = ui::entry::build_config(args({"--trailer", "nosuch.txt"}), world.sources());
    ASSERT_FALSE(unreadable);
    // The message is complete, with the path in front and the line break at its end, so a caller
    // can print it as it is.
    EXPECT_EQ(unreadable.error(),
              "nosuch.txt: cannot read the shot file: No such file or directory\n");

    world.files = {{"bad.txt", "x"}};
    world.parse_errors = {"line 1: size: bad", "line 4: fps: missing"};
    auto bad = ui::entry::build_config(args({"--trailer", "bad.txt"}), world.sources());
    ASSERT_FALSE(bad);
    // Each parse error gets its own indented line under the path, in the order the parser returned
    // them.
    EXPECT_EQ(bad.error(), "bad.txt:\n  line 1: size: bad\n  line 4: fps: missing\n");
}

TEST(Entry, TheRealSourcesParseTheShotScript) {
    World world;
    world.files = {{"a.shot", "map Start.KAm\nsize 640x360\nfps 30\nduration 2s\n"},
                   {"bad.shot", "size 640x360\nfps 0\nduration 1\n"}};
    ui::entry::Sources sources = world.sources();
    // Only the parser is the real one; the environment and the files still come from World, so
    // nothing is read from disk.
    sources.parse = ui::entry::Sources::real().parse;
    auto good = ui::entry::build_config(args({"--trailer", "a.shot"}), sources);
    ASSERT_TRUE(good) << good.error();
    ASSERT_TRUE(good->shot);
    // The extension in the script's map line is dropped: Start.KAm names the scenario Start.
    EXPECT_EQ(good->shot->map, (trailer::MapRef{trailer::MapRef::Scenario{"Start"}}));
    EXPECT_EQ(good->width, 640u);
    // 2 s at 30 fps are 60 frames.
    EXPECT_EQ(ui::entry::trailer_line(*good),
              "trailer: Render of Some(\"a.shot\"): 60 frames at 30 fps, 640x360");
    auto bad = ui::entry::build_config(args({"--trailer", "bad.shot"}), sources);
    ASSERT_FALSE(bad);
    // The parser goes on after the first error, so one run reports them together. The missing map
    // belongs to no line and comes last, without a number.
    EXPECT_EQ(bad.error(),
              "bad.shot:\n  line 2: fps: 0: from 1 to 120\n  map: the shot names no map (`map "
              "<name>` or `save <file>`)\n");
}

ui::trailer::Config preview_config(std::optional<std::string> path, double duration) {
    ui::trailer::Config config;
    config.kind = Kind::Shot;
    config.mode = Mode::Preview;
    config.shot = shot_of(1920, 1080, 30, duration);
    config.shot_path = std::move(path);
    // This is the preview size of a 1920 x 1080 shot, set by hand because build_config is not
    // involved. The trailer line prints this size and not the shot's own.
    config.width = 640;
    config.height = 360;
    return config;
}

TEST(Entry, TrailerLine) {
    // 2.5 s x 30 fps = 75 frames.
    EXPECT_EQ(ui::entry::trailer_line(preview_config("shots/a.txt", 2.5)),
              "trailer: Preview of Some(\"shots/a.txt\"): 75 frames at 30 fps, 640x360");
    // A negative length counts as no frames instead of wrapping to a huge unsigned number.
    EXPECT_EQ(ui::entry::trailer_line(preview_config(std::nullopt, -4)),
              "trailer: Preview of None: 0 frames at 30 fps, 640x360");
    // A product beyond 64 bits stops at the largest value; converting such a double directly would
    // be undefined.
    EXPECT_EQ(ui::entry::shot_frames(60, 1e300), UINT64_MAX);
    EXPECT_EQ(ui::entry::shot_frames(30, 0.05), 2u);  // 1.5 rounds away from zero
}

TEST(Entry, ShotSaveFolderIsPrivateAndNeverAnExistingOne) {
    testing_support::TempDir tmp;
    auto first = ui::entry::make_shot_save_dir(tmp.path(), 4242);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, tmp.path() / "morvek-trailer-saves-4242");
    struct stat st {};
    ASSERT_EQ(::stat(first->c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also holds. Only the owner may enter the
    // folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The named folder exists (another user's, or a link): a fresh one instead.
    auto again = ui::entry::make_shot_save_dir(tmp.path(), 4242);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *first);
    EXPECT_TRUE(again->filename().string().starts_with("morvek-trailer-saves-"));
    ASSERT_EQ(::stat(again->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::filesystem::path elsewhere = tmp.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    // A link under the wanted name counts as taken even though it leads to a directory; using it
    // would put the saves into the folder it points to.
    std::filesystem::create_directory_symlink(elsewhere, tmp.path() / "morvek-trailer-saves-7");
    auto linked = ui::entry::make_shot_save_dir(tmp.path(), 7);
    ASSERT_TRUE(linked);
    EXPECT_NE(*linked, tmp.path() / "morvek-trailer-saves-7");

    // The parent folder is not created on the way, so a missing one is an error, and the message
    // names the folder that was wanted.
    auto nowhere = ui::entry::make_shot_save_dir(tmp.path() / "missing", 1);
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().find("morvek-trailer-saves-1"), std::string::npos);
}

TEST(Entry, WindowSize) {
    using ui::snapshot::Size;
    ui::trailer::Config off;
    ui::trailer::Config fly;
    fly.kind = Kind::Fly;
    ui::trailer::Config shot;
    shot.kind = Kind::Shot;
    shot.width = 640;
    shot.height = 360;
    // Without a trailer, or with Off, the snapshot size counts, and 1280 x 800 is used if there is
    // none. A fly keeps 1280 x 720 even against a snapshot size, and a shot opens at its
    // configured size.
    EXPECT_EQ(ui::entry::window_size(std::nullopt, std::nullopt), (Size{1280, 800}));
    EXPECT_EQ(ui::entry::window_size(off, std::nullopt), (Size{1280, 800}));
    EXPECT_EQ(ui::entry::window_size(off, Size{800, 600}), (Size{800, 600}));
    EXPECT_EQ(ui::entry::window_size(fly, Size{800, 600}), (Size{1280, 720}));
    EXPECT_EQ(ui::entry::window_size(shot, std::nullopt), (Size{640, 360}));
}

// In a child: the configuration is set once a process, and the tests after
// this one in the same process must not see it.
TEST(Entry, ConfigIsSetOnce) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui::trailer::Config first;
        first.encoder = "first";
        ui::trailer::Config second;
        second.encoder = "second";
        // An earlier test in the same process may have stored a configuration already, so a
        // refusal here is accepted. The second set must fail in either case.
        const bool stored = ui::trailer::CONFIG::set(first);
        const bool again = ui::trailer::CONFIG::set(second);
        const auto& kept = ui::trailer::CONFIG::get();
        int code = 0;
        if (again || !kept)
            code = 1;
        else if ((stored && kept->encoder != "first") || kept->encoder == "second")
            code = 2;
        else if (ui::trailer::working())
            code = 3;
        // The child leaves without running exit handlers or flushing the output buffers it copied
        // from the parent. A failed expectation in the child would stay in its own memory, so the
        // exit code carries the result.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: stored twice or not at all, 2: not the first, 3: working";
}

TEST(Entry, ShotRunSetUp) {
    testing_support::TempDir tmp;
    ui::trailer::Config config = preview_config("s.txt", 2);
    // With a rate other than the usual 30, the step of 1/25 and the 50 frames must come from the
    // shot.
    config.shot->fps = 25;
    // The step is a global shared with the other tests and is put back at the end.
    double step = ui::clock::STEP.load();
    {
        testing_support::EnvVar saves("MORVEK_SAVE_DIR", "/kept/saves");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(ui::entry::prepare_shot_run(config, tmp.path(), 99));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("trailer: Preview of Some(\"s.txt\"): 50 frames at 25 fps, 640x360"),
                  std::string::npos)
            << err;
        EXPECT_STREQ(std::getenv("MORVEK_SAVE_DIR"), "/kept/saves");
        // A save folder that is already set is respected, and no private one is made beside it.
        EXPECT_FALSE(std::filesystem::exists(tmp / "morvek-trailer-saves-99"));
        EXPECT_DOUBLE_EQ(ui::clock::STEP.load(), 1.0 / 25);
        EXPECT_TRUE(ui::clock::SHOT.load());
    }
    for (std::optional<std::string> unset :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        testing_support::EnvVar saves("MORVEK_SAVE_DIR", unset);
        testing::internal::CaptureStderr();
        // The unset variable uses 99 and the empty one 98, as unset tests whether the optional
        // holds a string. The numbers differ because a name already taken would lead to a folder
        // with another name. An empty variable is treated like an unset one.
        ASSERT_TRUE(ui::entry::prepare_shot_run(config, tmp.path(), unset ? 98 : 99));
        testing::internal::GetCapturedStderr();
        auto want = tmp / (unset ? "morvek-trailer-saves-98" : "morvek-trailer-saves-99");
        EXPECT_EQ(std::getenv("MORVEK_SAVE_DIR"), want.string());
        EXPECT_TRUE(std::filesystem::is_directory(want));
    }
    {
        testing_support::EnvVar saves("MORVEK_SAVE_DIR", std::nullopt);
        testing::internal::CaptureStderr();
        auto failed = ui::entry::prepare_shot_run(config, tmp / "missing", 5);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(failed);
        // When the folder cannot be made, the variable stays unset instead of naming a folder that
        // does not exist.
        EXPECT_EQ(std::getenv("MORVEK_SAVE_DIR"), nullptr);
    }
    ui::clock::STEP.store(step);
    ui::clock::SHOT.store(false);
}

}  // namespace
