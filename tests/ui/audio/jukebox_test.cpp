/*
 * Feeds a Jukebox moods and hand-picked times and checks the request each update returns: play a
 * named track, go silent, or nothing new. No sound is involved; the tests themselves report the
 * outcome of a request through started, retry_later or failed, and the next updates answer from
 * the state those calls left. Within a test the calls therefore build on one another and their
 * order matters.
 */
#include "ui/audio/jukebox.h"

#include <gtest/gtest.h>

#include <limits>

#include "ka/ini.h"

namespace {

using ui::jukebox::Jukebox;
using ui::jukebox::Mood;
using ui::jukebox::Request;
using MoodKind = Mood::Kind;
using R = Request::Kind;

// The authors key is in lower case here while the expected names say BkgAuthors, so these tests
// also rely on keys matching without regard to case.
Jukebox jukebox() {
    const auto table = ka::sound::SoundTable::from_ini(ka::ini::Ini::parse(
        "[Backgrounds]\nBkgMenuMain=a\nbkgauthors=b\nBkgTriumph=c\nBkgDefeat=d\nBkgMap2=e\n"
        "BkgBattle1=f\nBkgBattle2=g\n"));
    return Jukebox::make(table);
}

TEST(Jukebox, TracksKeepTheTableOrderAndTheDoubleAuthors) {
    EXPECT_EQ(jukebox().tracks,
              (std::vector<std::string>{"BkgMenuMain", "BkgAuthors", "BkgTriumph", "BkgDefeat",
                                        "BkgMap2", "BkgAuthors", "BkgBattle1", "BkgBattle2"}));
}

TEST(Jukebox, MoodTable) {
    Jukebox j = jukebox();
    struct Step {
        Mood mood;
        double now;
        Request want;
    };
    // The rows run in order on one jukebox, so each answer depends on the row before. Repeating a
    // mood gives an empty request, and changing only the battle flag is enough to switch tracks.
    const std::vector<Step> steps = {
        {{MoodKind::Menu}, 0, {R::Play, "BkgMenuMain"}},
        {{MoodKind::Menu}, 1, {}},
        {{MoodKind::Battle, true}, 2, {R::Play, "BkgBattle1"}},
        {{MoodKind::Battle, false}, 3, {R::Play, "BkgBattle2"}},
        {{MoodKind::Map}, 4, {R::Play, "BkgMap2"}},
        {{MoodKind::Silence}, 5, {R::Silence, ""}},
        {{MoodKind::Silence}, 6, {}},
        {{MoodKind::Triumph}, 7, {R::Play, "BkgTriumph"}},
    };
    for (const Step& s : steps) EXPECT_EQ(j.update(s.mood, s.now), s.want) << s.now;
    // The one-shot triumph ends into silence until the mood changes.
    j.started("BkgTriumph", 7, 10);
    // Started at 7 with a length of 10, the track ends at 17. The request is empty both at 16.9
    // and at 17, so only the ended flag tells the two apart.
    EXPECT_EQ(j.update({MoodKind::Triumph}, 16.9), Request{});
    EXPECT_EQ(j.update({MoodKind::Triumph}, 17), Request{});
    EXPECT_TRUE(j.ended);
    EXPECT_EQ(j.update({MoodKind::Triumph}, 30), Request{});
    EXPECT_EQ(j.update({MoodKind::Menu}, 31), (Request{R::Play, "BkgMenuMain"}));
}

TEST(Jukebox, TriumphOnTheMapLoopsUntilTheMoodClearsIt) {
    Jukebox j = jukebox();
    EXPECT_EQ(j.update({MoodKind::Map}, 0), (Request{R::Play, "BkgMap2"}));
    j.triumph = true;
    EXPECT_EQ(j.update({MoodKind::Map}, 1), (Request{R::Play, "BkgTriumph"}));
    j.started("BkgTriumph", 1, 5);
    // The length of 5 from time 1 runs out exactly at 6, and the update at that moment asks for
    // the track again.
    EXPECT_EQ(j.update({MoodKind::Map}, 6), (Request{R::Play, "BkgTriumph"}));  // restarted
    EXPECT_EQ(j.update({MoodKind::Triumph}, 7),
              Request{});  // Triumph keeps the flag: still looping
    EXPECT_EQ(j.update({MoodKind::Battle, true}, 8), (Request{R::Play, "BkgBattle1"}));
    EXPECT_FALSE(j.triumph);
}

TEST(Jukebox, BackOffAndFailures) {
    Jukebox j = jukebox();
    std::vector<double> delays;
    double now = 0;
    for (int i = 0; i < 7; ++i) {
        // Each round asks for the track, is told to wait d, stays quiet half a second before the
        // wait is over, and asks again at now + d, which is the next round's first update.
        EXPECT_EQ(j.update({MoodKind::Menu}, now), (Request{R::Play, "BkgMenuMain"})) << i;
        const double d = j.retry_later("BkgMenuMain", now);
        delays.push_back(d);
        EXPECT_FALSE(j.playing);
        EXPECT_EQ(j.update({MoodKind::Menu}, now + d - 0.5), Request{});
        now += d;
    }
    // The wait doubles from 5 and is capped: after 40 comes 60 instead of 80.
    EXPECT_EQ(delays, (std::vector<double>{5, 10, 20, 40, 60, 60, 60}));
    // The last retry_later left playing empty. This update fills it again, and started then gives
    // it its end.
    j.update({MoodKind::Menu}, now);
    j.started("BkgMenuMain", now, 3);
    EXPECT_TRUE(j.failed_tracks.empty());
    EXPECT_EQ(j.playing->until, now + 3);

    j.failed("BkgMenuMain");
    EXPECT_FALSE(j.playing);
    // Unlike a retry, a failure has no waiting time after which the track returns: it leaves the
    // list, and the menu stays without a request even 1000 later.
    EXPECT_EQ(j.update({MoodKind::Menu}, now + 1000), Request{});
    EXPECT_EQ(std::count(j.tracks.begin(), j.tracks.end(), "BkgMenuMain"), 0);
    // A start not yet confirmed plays on without an end.
    EXPECT_EQ(j.update({MoodKind::Authors}, 0), (Request{R::Play, "BkgAuthors"}));
    EXPECT_EQ(j.playing->until, std::numeric_limits<double>::infinity());
}

}  // namespace
