// The holiday pack installed into the hub folder from a folder hub and from
// the loopback HTTPS server: music made by the real `oggenc`, sleigh
// pictures by the hub's PNG writer, files already in place skipped, a
// damaged one fetched again, a bad digest leaving no ".part".
#include "hub/holiday.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hub/catalog.h"
#include "hub/png.h"
#include "hub/source.h"
#include "net/http/sha256.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace hub_holiday_tests {

namespace fs = std::filesystem;
using hub::HolidayFile;
using hub::HolidayRef;
using hub::Hub;
using hub::Source;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Views the string's bytes in place, without a copy, so the result matches what a record holds for
// a file with exactly these bytes.
std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A second of silence encoded by oggenc.
std::string ogg(const fs::path& dir, const std::string& name) {
    // The raw input and the encoded output both stay in `dir`, so callers pass a folder outside
    // the hub's source.
    const fs::path raw = dir / (name + ".raw");
    const fs::path out = dir / (name + ".ogg");
    // 8000 samples of 16 bits on one channel take 8000 × 2 = 16000 bytes, one second at the rate
    // given to the encoder below.
    write_file(raw, std::string(16000, '\0'));
    // EXPECT, because the ASSERT macros return void and cannot stand in a function that returns a
    // string. After a failed run the read below still happens.
    EXPECT_TRUE(test_https::run_quietly({"oggenc", "-Q", "-r", "-B", "16", "-C", "1", "-R", "8000",
                                         "-o", out.string(), raw.string()}));
    return read_file(out);
}

// Fills all four channels, alpha included, with `shade`: 4 × 4 pixels × 4 bytes = 64 equal bytes.
// Different shades give files with different digests.
std::string png(std::uint8_t shade) {
    const std::vector<std::uint8_t> pixels(4 * 4 * 4, shade);
    const auto bytes = hub::png_rgba(4, 4, pixels);
    return {bytes.begin(), bytes.end()};
}

// The pack's files laid out under `root` and the record naming them.
struct Pack {
    HolidayRef holiday;
    // Music is at 0, the hover sound at 1 if the pack has one, and the sleigh pictures come last
    // with present.png at the end. The tests index by this order.
    std::vector<std::string> bytes;  // by file, in the record's order
};

// Writes the files below `root`, where a hub source will find them, and encodes in `scratch`.
// Music is always made; `hover` and `sleigh` decide whether the optional parts of the record are
// set.
Pack make_pack(const fs::path& root, const fs::path& scratch, bool hover, bool sleigh) {
    Pack pack;
    const std::string music = ogg(scratch, "menu");
    write_file(root / "holiday/menu.ogg", music);
    pack.holiday.id = "winter";
    pack.holiday.music = "holiday/menu.ogg";
    pack.holiday.size = music.size();
    pack.holiday.sha256 = digest(music);
    pack.bytes.push_back(music);
    const auto file = [&](const std::string& name, const std::string& bytes) {
        write_file(root / "holiday" / name, bytes);
        pack.bytes.push_back(bytes);
        // The record's path is relative to the source's root, while `name` is the bare file name.
        return HolidayFile{name, "holiday/" + name, bytes.size(), digest(bytes), {}};
    };
    if (hover) pack.holiday.hover = file("hover.ogg", ogg(scratch, "hover"));
    if (sleigh) {
        // The optional list has to exist before anything is pushed into it. With `sleigh` false it
        // stays unset, which is not the same as an empty list.
        pack.holiday.sleigh.emplace();
        std::uint8_t shade = 10;
        // The shade grows before each picture is made: 50, 90, 130, 170, 210. All five fit in a
        // byte and differ, so no two pictures share a digest.
        for (const char* name :
             {"frame-0.png", "frame-1.png", "frame-2.png", "frame-3.png", "present.png"})
            pack.holiday.sleigh->push_back(file(name, png(shade += 40)));
    }
    return pack;
}

TEST(HubHoliday, PathsOnlyJoin) {
    // No such folder is needed, as the three calls are expected to build paths and nothing more.
    const fs::path hub = "/nowhere/hub";
    EXPECT_EQ(hub::holiday_music_path(hub), fs::path("/nowhere/hub/holiday/menu.ogg"));
    EXPECT_EQ(hub::holiday_hover_path(hub), fs::path("/nowhere/hub/holiday/hover.ogg"));
    EXPECT_EQ(hub::holiday_sleigh_dir(hub), fs::path("/nowhere/hub/holiday/sleigh"));
}

TEST(HubHoliday, MusicOnlyThenNothing) {
    const TempDir dir;
    const Pack pack = make_pack(dir / "source", dir.path(), false, false);
    const Hub hub{dir / "hub", {Source::Folder{dir / "source"}}};
    const auto got = hub.install_holiday(pack.holiday);
    ASSERT_TRUE(got) << got.error();
    // The result counts the files fetched by this call, here just the music.
    EXPECT_EQ(*got, 1u);
    EXPECT_EQ(read_file(hub::holiday_music_path(hub.dir)), pack.bytes[0]);
    // A part the record leaves out creates neither its file nor its folder.
    EXPECT_FALSE(fs::exists(hub::holiday_hover_path(hub.dir)));
    EXPECT_FALSE(fs::exists(hub::holiday_sleigh_dir(hub.dir)));
    const auto again = hub.install_holiday(pack.holiday);
    ASSERT_TRUE(again) << again.error();
    // The music already in place matches its record, so nothing is fetched and the count is 0.
    EXPECT_EQ(*again, 0u);
}

TEST(HubHoliday, OnlyADamagedFileIsFetchedAgain) {
    const TempDir dir;
    const Pack pack = make_pack(dir / "source", dir.path(), true, true);
    const Hub hub{dir / "hub", {Source::Folder{dir / "source"}}};
    const auto got = hub.install_holiday(pack.holiday);
    ASSERT_TRUE(got) << got.error();
    // One music file, one hover sound and five sleigh pictures.
    EXPECT_EQ(*got, 7u);
    EXPECT_EQ(read_file(hub::holiday_sleigh_dir(hub.dir) / "present.png"), pack.bytes.back());
    // Spoils the installed copy while the source stays good, so the next install has one file to
    // repair.
    write_file(hub::holiday_hover_path(hub.dir), "broken");
    // A file the record does not name stays.
    write_file(hub.dir / "holiday/old.ogg", "old");
    const auto again = hub.install_holiday(pack.holiday);
    ASSERT_TRUE(again) << again.error();
    // The other six still match their records and are left alone.
    EXPECT_EQ(*again, 1u);
    EXPECT_EQ(read_file(hub::holiday_hover_path(hub.dir)), pack.bytes[1]);
    EXPECT_EQ(read_file(hub.dir / "holiday/old.ogg"), "old");
}

TEST(HubHolidayRemote, OverHttpsWithItsGapsAndABadDigest) {
    const test_https::Server server;
    ASSERT_TRUE(server.up());
    const TempDir dir;
    Pack pack = make_pack(server.root(), dir.path(), true, false);
    std::vector<std::chrono::milliseconds> gaps;
    Hub hub{dir / "hub", {Source::Url{server.url("")}}};
    // Takes the place of the real wait, so the pauses are noted and not slept through. `gaps` is
    // captured by reference and declared before the hub, so it outlives the callback.
    hub.pace = [&](std::chrono::milliseconds gap) { gaps.push_back(gap); };
    const auto got = hub.install_holiday(pack.holiday);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, 2u);
    EXPECT_EQ(read_file(hub::holiday_hover_path(hub.dir)), pack.bytes[1]);
    // 400 ms after each remote file, the last one too.
    EXPECT_EQ(gaps, (std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(400))));

    // The server's hover sound no longer matches its record.
    write_file(hub::holiday_hover_path(hub.dir), "broken");
    // `pack.holiday` keeps the digest of the earlier bytes, so the download arrives but fails the
    // check. The local copy had to be spoiled first, or the file would be skipped and never asked
    // for.
    write_file(server.root() / "holiday/hover.ogg", "something else");
    const auto bad = hub.install_holiday(pack.holiday);
    ASSERT_FALSE(bad);
    EXPECT_FALSE(fs::exists(hub.dir / "holiday/hover.ogg.part"));
    // A failed fetch does not touch what was in place, even when that is damaged itself.
    EXPECT_EQ(read_file(hub::holiday_hover_path(hub.dir)), "broken");
}

}  // namespace hub_holiday_tests
}  // namespace
