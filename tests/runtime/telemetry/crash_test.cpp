/*
 * Checks the note a panic leaves behind: which texts count as sound failures, what lands in the
 * pending record, and what the native side keeps for its own reports. The tests that set the
 * screen or note a panic run in a child process, since they change process-wide state such as
 * PANICKED and SCREEN_BUF. The child hands back a string and an exit code, and the parent then
 * looks at the files left in the temporary folder.
 */
#include "runtime/telemetry/crash.h"

#include <gtest/gtest.h>

#include "record/record.h"
#include "runtime/telemetry/native.h"
#include "support/child.h"
#include "support/support.h"

namespace telemetry::crash {
namespace {

namespace fs = std::filesystem;
using testing_support::in_child;
using testing_support::read_file;
using testing_support::TempDir;

TEST(CrashNote, SoundFailuresAreJudgedByTheFirstLine) {
    // The marker texts are matched exactly, case and spelling included: "harware parameters"
    // counts but "hardware parameters" does not, and "alsa" in lower case does not. "ALSA" on the
    // third line is ignored.
    const struct {
        const char* text;
        bool sound;
    } cases[] = {
        {"no sound device at ui/audio/output.cpp:3\nbacktrace", true},
        {"ALSA lib pcm.c: unable\r\nmore", true},
        {"Cant's set buffer size", true},
        {"Can't set rate. 44100", true},
        {"harware parameters", true},
        {"hardware parameters", false},
        {"alsa", false},
        {"bad unit\nframe\nALSA", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_sound_failure(c.text), c.sound) << c.text;
}

TEST(CrashNote, APanicLeavesItsRecordUnlessTheSoundFailed) {
    // The first text is a sound failure and the second is not, since its "ALSA" stands below the
    // first line. Both must set PANICKED.
    for (const char* text : {"no sound device here\nbacktrace", "bad unit at a.cpp:1\nx\nALSA"}) {
        TempDir dir;
        const auto o = in_child({{"XDG_CONFIG_HOME", dir.path().string()},
                                 {"MORVEK_TELEMETRY", std::nullopt},
                                 {"MORVEK_SNAPSHOT", std::nullopt},
                                 {"MORVEK_SCENE", std::nullopt}},
                                [&](std::string& out) {
                                    set_screen("world map");
                                    note_panic(text);
                                    out = native::PANICKED.load() ? "panicked" : "-";
                                    return 0;
                                });
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.out, "panicked");
        const fs::path record = dir / "morvek" / "telemetry" / "crash-pending.json";
        if (is_sound_failure(text)) {
            EXPECT_FALSE(fs::exists(record));
            // A sound failure leaves no file, so there is nothing to parse.
            continue;
        }
        const std::string bytes = read_file(record);
        auto pending = record::from_text<Pending>(bytes);
        ASSERT_TRUE(pending) << bytes;
        EXPECT_EQ(pending->screen, "world map");
        EXPECT_EQ(pending->panic_text, text);
        EXPECT_GT(pending->at, 1600000000u);
        EXPECT_EQ(bytes, record::to_text(*pending));  // compact, keys in order
        EXPECT_EQ(fs::status(record).permissions() & fs::perms::others_read, fs::perms::none);
    }
}

TEST(CrashNote, TelemetryOffLeavesNoRecordButStillMarksThePanic) {
    TempDir dir;
    const auto o = in_child({{"XDG_CONFIG_HOME", dir.path().string()}, {"MORVEK_TELEMETRY", "off"}},
                            [](std::string& out) {
                                note_panic("bad unit");
                                out = native::PANICKED.load() ? "panicked" : "-";
                                return 0;
                            });
    EXPECT_EQ(o.out, "panicked");
    // With telemetry off not even the folder may appear, while the panic flag is set as usual.
    EXPECT_FALSE(fs::exists(dir / "morvek" / "telemetry"));
}

TEST(CrashNote, TheNativeScreenCopyKeepsPrintableBytesOnly) {
    const auto o = in_child({}, [](std::string& out) {
        std::string name;
        for (int i = 0; i < 100; ++i) name.push_back(static_cast<char>('a' + i % 26));
        // The quote, the backslash and the tab are dropped, which leaves "abcd".
        set_screen("a\"b\\c\td");
        // The name is read by its stored length, so the second, longer name must update both the
        // buffer and SCREEN_LEN.
        out += std::string(native::SCREEN_BUF, native::SCREEN_LEN.load()) + "|";
        set_screen(name);
        out += std::string(native::SCREEN_BUF, native::SCREEN_LEN.load());
        return 0;
    });
    ASSERT_EQ(o.code, 0) << o.err;
    std::string want = "abcd|";
    // Of the 100 letters given, the first 63 are kept.
    for (int i = 0; i < 63; ++i) want.push_back(static_cast<char>('a' + i % 26));
    EXPECT_EQ(o.out, want);
}

}  // namespace
}  // namespace telemetry::crash
