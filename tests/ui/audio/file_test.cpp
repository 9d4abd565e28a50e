/*
 * Checks how the settings file is loaded, saved, kept aside and left alone, by comparing the bytes
 * on disk, the lines logged and the notice meant for the player. Settings::load() gives defaults
 * when it cannot use the file, and Settings::save() writes at once, parks the text or does
 * nothing, depending on the state of the saves move and of the performance test. Parked text
 * reaches the disk through flush_deferred(). That state, the parked text and the notice outlive a
 * test, so the fixture clears them at its end.
 */
#include "ui/audio/file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "rules/save/files.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "support/support.h"
#include "ui/core/bench_phase.h"
#include "ui/core/saves_move_busy.h"

namespace {

namespace fs = std::filesystem;
using ui::audio::Settings;

// A save root of its own for each test.
class SettingsFile : public testing::Test {
  protected:
    // The root is named but not created, so a test can see whether the code under test makes the
    // folders.
    SettingsFile()
        : root_(tmp_.path() / "saves" / "root"), env_("MORVEK_SAVE_DIR", root_.string()) {}
    ~SettingsFile() override {
        // Left at another state, the move would make saves in a later test on this thread park
        // instead of write.
        ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
        ui::bench::PHASE.slot() = ui::bench::Phase::Idle;
        ui::audio::DEFERRED.slot().reset();
        (void)ui::audio::take_notice();
    }

    fs::path file() const { return root_ / "audio.json"; }
    bool exists() const { return fs::exists(file()); }
    std::string text() const { return testing_support::read_file(file()); }
    void put(const std::string& bytes) const {
        fs::create_directories(root_);
        testing_support::write_file(file(), bytes);
    }

    // Runs `f`, giving what it wrote to standard error (the log's copy).
    template <class F>
    static std::string logged(F&& f) {
        testing::internal::CaptureStderr();
        f();
        return testing::internal::GetCapturedStderr();
    }

    // The order counts: `root_` is built from `tmp_`, and `env_` from `root_`.
    testing_support::TempDir tmp_;
    fs::path root_;
    testing_support::EnvVar env_;
};

std::size_t lines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST_F(SettingsFile, NoFileGivesTheDefaultsAndWritesNothing) {
    EXPECT_EQ(Settings::load(), Settings::defaults());
    // Even the folder must not appear, since loading alone has nothing to write.
    EXPECT_FALSE(fs::exists(root_));
}

TEST_F(SettingsFile, FirstSaveCreatesTheFoldersAndReadsBack) {
    Settings s;
    s.music_volume = 0.25f;
    s.keys = {{"Music", "F12"}};
    Settings::save(s);
    ASSERT_TRUE(exists());
    EXPECT_EQ(text(), s.file_text());
    EXPECT_EQ(Settings::load(), s);
    // No temporary file may stay behind beside the finished one.
    EXPECT_FALSE(fs::exists(root_ / "audio.json.tmp"));
}

TEST_F(SettingsFile, LoadClampsAndMigratesOldLayouts) {
    struct Case {
        const char* file;
        bool rewritten;
        float ui_scale;
    };
    // A file without a layout version, or with version 0, counts as old: its sizes are reset and
    // it is written again. With version 1 a scale of 2 is kept, while 1.3 is not accepted and
    // reads as 0, with the file left as it is.
    const Case cases[] = {
        {"{}", true, 0.0f},
        {R"({"layout_version": 0, "ui_scale": 2, "text_size": 1.5, "large_windows": true})", true,
         0.0f},
        {R"({"layout_version": 1, "ui_scale": 2})", false, 2.0f},
        {R"({"layout_version": 1, "ui_scale": 1.3})", false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        put(c.file);
        const Settings s = Settings::load();
        EXPECT_EQ(s.ui_scale, c.ui_scale);
        EXPECT_EQ(s.layout_version, 1u);
        if (c.rewritten) {
            EXPECT_EQ(s.text_size, 1.0f);
            EXPECT_FALSE(s.large_windows);
            EXPECT_EQ(text(), s.file_text());
        } else {
            EXPECT_EQ(text(), c.file) << "the file keeps its values until a change is saved";
        }
    }
    put("{}");
    Settings::load();
    // An empty object must end up, byte for byte, as the default file kept with the test data.
    EXPECT_EQ(text(),
              testing_support::read_file(testing_support::data_path("settings/default.json")));
}

// Each bad file is kept aside at once under a name of its own (the oldest
// copy goes past five), the defaults replace it, the log says so once, and
// the player is told once where the old file is.
TEST_F(SettingsFile, UnreadableFileIsKeptAsideAtOnceUnderAFreeName) {
    // The comma before the closing brace makes this invalid JSON.
    const std::string broken = "{\"music_volume\": 0.2, \"frame_cap\": 60,}";
    // Besides broken syntax the list has a byte order mark, text after the object, and well-formed
    // JSON with a value that is not accepted. All are handled alike.
    const std::vector<std::string> bad = {broken,
                                          std::string("\xEF\xBB\xBF{}"),
                                          std::string("{} x"),
                                          std::string(R"({"display": "Windowed"})"),
                                          std::string("{"),
                                          std::string("{,}")};
    // Six bad files meet five names, so the sixth takes over the name of the oldest copy.
    const std::vector<std::string> aside = {".bad", ".bad-2", ".bad-3", ".bad-4", ".bad-5", ".bad"};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        put(bad[i]);
        const fs::path kept = root_ / ("audio.json" + aside[i]);
        const std::string first =
            logged([&] { EXPECT_EQ(Settings::load(), Settings::defaults()); });
        EXPECT_EQ(lines(first), 2u) << first;
        EXPECT_NE(first.find(file().string()), std::string::npos) << first;
        EXPECT_NE(first.find("line 1 column"), std::string::npos) << first;
        EXPECT_NE(first.find(kept.string()), std::string::npos) << first;
        EXPECT_EQ(testing_support::read_file(kept), bad[i]);
        // This load finds the defaults that replaced the bad file, so it makes no further copy.
        EXPECT_EQ(Settings::load(), Settings::defaults()) << "the defaults were written";
        EXPECT_EQ(ui::audio::take_notice(),
                  i18n::fill(i18n::tr("The settings file could not be read, so the settings "
                                      "were reset. The old file is kept as {path}."),
                             {{"path", kept.string()}}));
        EXPECT_EQ(ui::audio::take_notice(), std::nullopt) << "once";
        const std::string again = logged([&] { Settings::load(); });
        EXPECT_EQ(again, "");
        // Fewer than six copies: each earlier copy is still there.
        for (std::size_t j = 0; j < std::min<std::size_t>(i, 4); ++j) {
            if (aside[j] != aside[i]) {
                EXPECT_EQ(testing_support::read_file(root_ / ("audio.json" + aside[j])), bad[j]);
            }
        }
    }
    EXPECT_EQ(testing_support::read_file(root_ / "audio.json.bad-2"), bad[1]);
    // A later write replaces a good file without keeping it.
    fs::remove(root_ / "audio.json.bad");
    // The removal above frees the name `.bad`, so a copy made by this save would show up there.
    Settings::save(Settings::defaults());
    EXPECT_FALSE(fs::exists(root_ / "audio.json.bad"));
}

// A file that exists but cannot be opened, at the load or only at the write,
// is never written over: the settings of the run stay in memory, the log
// says why once, and the player is told once.
TEST_F(SettingsFile, AFileThatCannotBeOpenedIsNeverWrittenOver) {
    // The folder is not empty, so it cannot simply be removed or replaced by a rename.
    const auto make_folder = [this] { fs::create_directories(file() / "inside"); };
    // The link is there, but its target is not. A check that follows links would take this for a
    // missing file and write through it.
    const auto make_link = [this] {
        fs::create_directories(root_);
        fs::create_symlink(root_ / "gone.json", file());
    };
    struct Case {
        std::string name;
        std::function<void()> make;
        bool before_load;
        bool not_regular;  // and the player is told so
    };
    for (const Case& c : {Case{"a folder", make_folder, true, true},
                          Case{"a link to nothing", make_link, true, false},
                          Case{"a folder made after the load", make_folder, false, true}}) {
        SCOPED_TRACE(c.name);
        root_ = tmp_.path() / c.name / "root";
        // Hides the fixture's variable for this round, so each case has a root of its own.
        const testing_support::EnvVar env("MORVEK_SAVE_DIR", root_.string());
        if (c.before_load) c.make();
        std::string log = logged([&] { EXPECT_EQ(Settings::load(), Settings::defaults()); });
        // When the folder is made after the load, the load finds no file and has nothing to
        // report. The single line then comes from the first save.
        EXPECT_EQ(lines(log), c.before_load ? 1u : 0u) << log;
        if (!c.before_load) c.make();
        Settings s;
        s.map_tilt = true;
        log += logged([&] {
            // Two saves show that the reason is not logged again.
            Settings::save(s);
            Settings::save(s);
        });
        EXPECT_EQ(lines(log), 1u) << log;
        EXPECT_NE(log.find(file().string()), std::string::npos) << log;
        EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
        EXPECT_EQ(fs::is_symlink(file()), c.name == "a link to nothing");
        // A write through the link would have created its target.
        EXPECT_FALSE(fs::exists(root_ / "gone.json"));
        if (c.name != "a link to nothing") {
            EXPECT_TRUE(fs::is_directory(file() / "inside"));
        }
        EXPECT_FALSE(fs::exists(root_ / "audio.json.bad"));
        const std::string_view told =
            c.not_regular
                ? i18n::tr(
                      "The settings file {path} is not a regular file. It is left as it is, "
                      "and the settings of this run will not be saved.")
                : i18n::tr(
                      "The settings file {path} cannot be opened. It is left as it is, and "
                      "the settings of this run will not be saved.");
        EXPECT_EQ(ui::audio::take_notice(), i18n::fill(told, {{"path", file().string()}}));
        EXPECT_EQ(ui::audio::take_notice(), std::nullopt);
    }
}

// The second save replaces the parked text of the first, and flushing does nothing until the move
// is closed.
TEST_F(SettingsFile, SavesWhileTheMoveRunsAreParkedAndTheLastIsWrittenOnce) {
    Settings a;
    a.music_volume = 0.1f;
    Settings b;
    b.music_volume = 0.9f;
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    Settings::save(a);
    Settings::save(b);
    ui::audio::flush_deferred();
    EXPECT_FALSE(exists());
    ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
    ui::audio::flush_deferred();
    EXPECT_EQ(text(), b.file_text());
    // With the file removed, a second write of the parked text could not be missed.
    fs::remove(file());
    ui::audio::flush_deferred();
    EXPECT_FALSE(exists()) << "the parked text is written once";
}

TEST_F(SettingsFile, SaveDuringAPerformanceTestDoesNothing) {
    ui::bench::PHASE.slot() = ui::bench::Phase::Running;
    Settings::save(Settings::defaults());
    // Now both states hold. The test phase has to win, because a parked text would be written once
    // the move closes.
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    Settings::save(Settings::defaults());
    EXPECT_FALSE(ui::audio::DEFERRED.slot());
    ui::saves_move::STATE.slot() = ui::saves_move::Closed{};
    ui::audio::flush_deferred();
    EXPECT_FALSE(exists());
}

TEST_F(SettingsFile, ParkingIsPerThread) {
    ui::saves_move::STATE.slot() = ui::saves_move::Picking{};
    // The state set above belongs to this thread. The new thread sees its own, in which no move
    // runs.
    std::thread([] { Settings::save(Settings::defaults()); }).join();
    EXPECT_TRUE(exists()) << "the cloud worker's thread writes at once";
}

TEST_F(SettingsFile, FolderThatCannotBeMadeGivesOneLogLine) {
    fs::create_directories(root_.parent_path());
    // A plain file in the place of the folder makes creating the folder fail. The save must then
    // return with one log line.
    testing_support::write_file(root_, "a file where the root belongs");
    const std::string log = logged([] { Settings::save(Settings::defaults()); });
    EXPECT_EQ(lines(log), 1u) << log;
}

// The UI thread and the cloud worker save at once: every state of the file
// reads, and the last one is one of the two texts.
TEST_F(SettingsFile, ConcurrentSavesNeverLeaveABrokenFile) {
    Settings a;
    // The two texts differ in length and content, so a file half written or mixed from both would
    // not read.
    a.studio.layouts["main"] = std::string(4000, 'a');
    Settings b;
    b.keys.assign(200, {"Music", "N"});
    std::atomic<bool> done{false};
    std::atomic<int> bad_reads{0};
    std::thread reader([&] {
        while (!done) {
            if (auto bytes = base::read_text(file())) {
                // Only text that was read but does not parse counts as bad; a failed read is
                // passed over.
                if (!Settings::read(*bytes)) ++bad_reads;
            }
        }
    });
    std::thread cloud([&] {
        for (int i = 0; i < 60; ++i) Settings::save(b);
    });
    for (int i = 0; i < 60; ++i) Settings::save(a);
    // Both writers must finish before the reader is told to stop, so that it watches the whole
    // run. It is joined before its count is read.
    cloud.join();
    done = true;
    reader.join();
    EXPECT_EQ(bad_reads, 0);
    const Settings last = Settings::load();
    // Which thread writes last is open, so either text is right.
    EXPECT_TRUE(last == a || last == b);
}

}  // namespace
