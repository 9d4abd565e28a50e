// The preview cache over the mock hub and over a local HTTPS server: the
// PNG header's limits, refused files leaving nothing behind, digests in
// either letter case, a second item reusing the file, two workers for one
// digest at once; and the map-picture exporter's exit codes and output.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "hub/export.h"
#include "hub/mock.h"
#include "hub/previews.h"
#include "hub/source.h"
#include "net/http/sha256.h"
#include "rules/world/world_helpers.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace hub_previews_tests {

namespace fs = std::filesystem;
using hub::FileRef;
using hub::Hub;
using hub::Source;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The files left in the cache folder.
std::vector<std::string> cached(const fs::path& hub_dir) {
    // With the error code a folder that does not exist gives an empty list instead of throwing, so
    // "nothing stays" holds whether or not the folder was made.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(hub_dir / "previews", ec))
        names.push_back(e.path().filename().string());
    return names;
}

// One server, one temporary folder and one hub per test. hub_ is built from the other two, so it
// has to be declared after them.
class RemotePreviews : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(server_.up()); }
    // Serves the bytes and gives their record.
    FileRef serve(const std::string& name, const std::string& bytes) const {
        write_file(server_.root() / name, bytes);
        FileRef f;
        f.path = name;
        f.name = name;
        f.size = bytes.size();
        // Size and digest are taken from the very bytes served, so the record matches the download
        // until a test changes it.
        f.sha256 =
            update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        return f;
    }

    test_https::Server server_;
    TempDir dir_;
    Hub hub_{dir_.path(), {Source::Url{server_.url("")}}, {}, {}};
};

TEST_F(RemotePreviews, OnlyAPngWithinTheLimitsIsCached) {
    // The 8-byte signature, the chunk's length and type, and the width and height fill bytes 0 to
    // 23. With 23 bytes the last byte of the height is missing.
    std::string header_23 = text_of(hub::mock::preview_png(10, 10)).substr(0, 23);
    // A PNG header claiming a width of 0.
    std::string zero_wide = text_of(hub::mock::preview_png(10, 10));
    // Bytes 16 to 19 hold the IHDR width.
    for (int i = 16; i < 20; ++i) zero_wide[static_cast<std::size_t>(i)] = '\0';
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    // Both limits are inclusive and tested one pixel past, each side on its own: 480 × 270 passes,
    // 481 × 270 and 480 × 271 do not.
    const std::vector<Case> cases{
        {"480x270", text_of(hub::mock::preview_png(480, 270)), true},
        {"1x1", text_of(hub::mock::preview_png(1, 1)), true},
        {"481x270", text_of(hub::mock::preview_png(481, 270)), false},
        {"480x271", text_of(hub::mock::preview_png(480, 271)), false},
        {"0 wide", zero_wide, false},
        {"23 bytes", header_23, false},
        {"a JPEG",
         std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xff\xdb", 24), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the cache for each case, so the counts below speak of this file alone.
        fs::remove_all(dir_ / "previews");
        std::string file = std::string(c.name) + ".png";
        // The name becomes part of a URL, so it must not hold spaces: "0 wide" is served as
        // "0-wide.png".
        for (char& ch : file)
            if (ch == ' ') ch = '-';
        const FileRef f = serve(file, c.bytes);
        const auto got = hub_.cache_preview(f);
        if (c.accepted) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, hub::preview_path(dir_.path(), f));
            // The cached file holds the downloaded bytes unchanged; the picture is not encoded
            // again.
            EXPECT_EQ(read_file(*got), c.bytes);
            EXPECT_EQ(cached(dir_.path()).size(), 1u);
        } else {
            ASSERT_FALSE(got);
            // The refused cases share one message, which starts with the record's path and not
            // with the cache path.
            EXPECT_EQ(got.error(), f.path + ": not a PNG within 480x270");
            EXPECT_TRUE(cached(dir_.path()).empty()) << "nothing stays";
        }
    }
}

TEST_F(RemotePreviews, ADigestMismatchLeavesNothing) {
    FileRef f = serve("p.png", text_of(hub::mock::preview_png(20, 20)));
    // Well formed but wrong. The picture itself is within the limits, so the digest is the one
    // thing that can refuse it.
    f.sha256 = std::string(64, 'a');
    const auto got = hub_.cache_preview(f);
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().find("does not match the catalog"), std::string::npos) << got.error();
    EXPECT_TRUE(cached(dir_.path()).empty());
}

TEST_F(RemotePreviews, TheDigestNamesTheFileInLowerCaseAndIsReused) {
    FileRef f = serve("p.png", text_of(hub::mock::preview_png(30, 20)));
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
    for (char& c : f.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto got = hub_.cache_preview(f);
    ASSERT_TRUE(got) << got.error();
    std::string lower = f.sha256;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(got->filename().string(), lower + ".png");
    // Another item with the same picture downloads nothing.
    fs::remove(server_.root() / "p.png");
    FileRef other = f;
    // A different path with the same digest: the cache is looked up by digest.
    other.path = "elsewhere.png";
    const auto again = hub_.cache_preview(other);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *got);
}

TEST_F(RemotePreviews, TwoWorkersForOneDigestLeaveOneGoodFile) {
    const std::string bytes = text_of(hub::mock::preview_png(480, 270));
    const FileRef f = serve("p.png", bytes);
    // One channel per worker, so that each answer can be checked by itself.
    std::vector<std::shared_ptr<base::Channel<base::Result<fs::path, std::string>>>> answers;
    std::vector<std::thread> workers;
    // Four threads ask for the same digest, with nothing cached beforehand, so their downloads can
    // overlap.
    for (int i = 0; i < 4; ++i) {
        answers.push_back(base::make_channel<base::Result<fs::path, std::string>>());
        // std::thread copies its arguments, so each worker has its own Hub and FileRef, and shares
        // the channel with this test through the pointer.
        workers.emplace_back(hub::preview_job, answers.back(), hub_, f);
    }
    // After the joins each answer has been sent, so try_recv needs no waiting.
    for (auto& w : workers) w.join();
    for (auto& a : answers) {
        auto got = a->try_recv();
        // Two layers to check: whether an answer came at all, then whether it is a path or an
        // error.
        ASSERT_TRUE(got);
        ASSERT_TRUE(*got) << got->error();
        EXPECT_EQ(**got, hub::preview_path(dir_.path(), f));
        // A job closes its channel after the one answer, which tells a reader that no more will
        // come.
        EXPECT_TRUE(a->closed());
    }
    // Comparing the whole list also rules out a leftover temporary file beside the good one.
    EXPECT_EQ(cached(dir_.path()), (std::vector<std::string>{f.sha256 + ".png"}));
    EXPECT_EQ(read_file(hub::preview_path(dir_.path(), f)), bytes);
}

TEST(MockPreviews, TheMockItemsPreviewIsCached) {
    TempDir dir;
    const Hub hub{dir.path(), {Source::Mock{}}, {}, {}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    // Points into the catalogue's entries, so the catalogue must outlive it. If several entries
    // have a preview, the last one is taken.
    const hub::Entry* with = nullptr;
    for (const auto& e : catalog->entries)
        if (e.preview) with = &e;
    ASSERT_TRUE(with);
    const auto got = hub.cache_preview(*with->preview);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(read_file(*got), text_of(hub::mock::preview_png(480, 180)));
}

// A 24-bit Windows bitmap, the older game's plain picture form.
std::vector<std::uint8_t> bmp(std::uint32_t w, std::uint32_t h) {
    // Bitmap rows are padded to a multiple of 4 bytes: 12 pixels take 36 bytes and need none, 1
    // pixel takes 3 and is padded to 4.
    const std::uint32_t row = (w * 3 + 3) / 4 * 4;
    // The pixels follow 54 bytes of headers, 14 for the file and 40 for the picture.
    const std::uint32_t size = 54 + row * h;
    std::vector<std::uint8_t> b(size, 0);
    // Writes the low n bytes of v, lowest first, as the format stores its numbers.
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xff;
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t at = 54 + std::size_t{y} * row + std::size_t{x} * 3;
            // Pixels are stored blue, green, red. The colour depends on x alone, so all rows are
            // alike and the bitmap's bottom-up order makes no difference.
            b[at] = 40;
            b[at + 1] = static_cast<std::uint8_t>(x * 20);
            b[at + 2] = 200;
        }
    return b;
}

// A `.lit` of raw YCbCr pixels, all grey.
std::vector<std::uint8_t> raw_lit(std::uint32_t w, std::uint32_t h) {
    // A 16-byte header, then three bytes per pixel. 128 is middle brightness, and for both colour
    // channels it means no colour.
    std::vector<std::uint8_t> b(16 + std::size_t{w} * h * 3, 128);
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xff;
    };
    b[0] = 'L';
    b[1] = 'I';
    b[2] = 'T';
    // The signature's fourth byte is zero and has to be written, since the buffer was filled with
    // 128.
    b[3] = 0;
    put(4, w);
    put(8, h);
    put(12, 4);
    return b;
}

// A map file holding the picture.
void write_map(const fs::path& path, std::vector<std::uint8_t> picture) {
    auto map = world_test::scenario(8, 8);
    map.picture = std::move(picture);
    const auto payload = map.to_payload();
    // An ASSERT returns from the function it stands in, which must return void. That is why this
    // helper gives back nothing.
    ASSERT_TRUE(payload);
    write_file(path, std::string(payload->begin(), payload->end()));
}

// Runs the exporter; its code and what it printed.
std::pair<std::optional<int>, std::string> exported(const std::vector<std::string>& args) {
    // A temporary file stands in for the error stream, and the system deletes it once it is
    // closed.
    std::FILE* err = std::tmpfile();
    const auto code = hub::export_cli(args, err);
    // The stream has just been written, and C requires a reposition or a flush before it is read.
    std::rewind(err);
    std::string printed;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    for (int c = std::fgetc(err); c != EOF; c = std::fgetc(err)) printed.push_back(char(c));
    std::fclose(err);
    return {code, printed};
}

// The exporter gives 0 for a written file, 1 with a message for a failure, 2 without a message for
// a map that has no picture, and no code at all when the arguments are not for this mode.
TEST(MapPictureExport, ExitCodesAndOutput) {
    TempDir dir;
    auto with = world_test::scenario(8, 8);
    with.picture = bmp(12, 7);
    const auto payload = with.to_payload();
    ASSERT_TRUE(payload);
    write_file(dir / "with.KAm", std::string(payload->begin(), payload->end()));
    const auto bare = world_test::scenario(8, 8).to_payload();
    ASSERT_TRUE(bare);
    write_file(dir / "bare.KAm", std::string(bare->begin(), bare->end()));
    const std::string out = (dir / "out.png").string();
    // Old content in the output, so the export has to replace a file and not just create one.
    write_file(out, "an older file");

    // Written over the old file, and libpng reads it back.
    auto [code, printed] = exported({"--map-picture", (dir / "with.KAm").string(), out});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(printed, "");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Only the header is read here. As no finish call follows, png_image_free has to release what
    // libpng allocated.
    ASSERT_TRUE(png_image_begin_read_from_file(&image, out.c_str()));
    EXPECT_EQ(image.width, 12u);
    EXPECT_EQ(image.height, 7u);
    png_image_free(&image);

    const std::string usage = "--map-picture needs a map file and a PNG file to write\n";
    const std::string missing = (dir / "none.KAm").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<int> code;
        std::string printed;  // empty: nothing; else its start
    };
    // Messages start with the map's path. In the unwritable case the output's path follows it,
    // since the folder "no/dir" does not exist.
    const std::vector<Case> cases{
        {"another mode", {"--other", "a", "b"}, std::nullopt, ""},
        {"no arguments", {}, std::nullopt, ""},
        {"only the map", {"--map-picture", (dir / "with.KAm").string()}, 1, usage},
        {"no picture",
         {"--map-picture", (dir / "bare.KAm").string(), (dir / "b.png").string()},
         2,
         ""},
        {"no such map", {"--map-picture", missing, (dir / "c.png").string()}, 1, missing + ": "},
        {"unwritable",
         {"--map-picture", (dir / "with.KAm").string(), (dir / "no/dir/d.png").string()},
         1,
         (dir / "with.KAm").string() + ": " + (dir / "no/dir/d.png").string() + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [got, text] = exported(c.args);
        EXPECT_EQ(got, c.code);
        // An empty expectation means that nothing at all was printed. Otherwise only the start is
        // compared, which leaves the reason after the last colon open.
        if (c.printed.empty()) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_EQ(text.substr(0, c.printed.size()), c.printed) << text;
        }
    }
    // Neither a map without a picture nor a missing map may leave an output file behind.
    EXPECT_FALSE(fs::exists(dir / "b.png"));
    EXPECT_FALSE(fs::exists(dir / "c.png"));
}

// The bound applies to each side and not to the area: 4097 × 1 is refused though it has few
// pixels, while 4096 × 1 is written.
TEST(MapPictureExport, APictureOverTheBoundIsRefusedFromItsHeader) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> picture;
        std::string refused;  // empty: written
    };
    // A bitmap header claiming 16384 × 16384 over a few bytes of pixels.
    std::vector<std::uint8_t> claims = bmp(4, 4);
    // Width and height start at bytes 18 and 22, lowest byte first. Setting the second byte to
    // 0x40 gives 0x4000 = 16384.
    claims[18] = claims[22] = 0;
    claims[19] = claims[23] = 0x40;
    // The last case is a file of 102 bytes whose header promises about 805 million bytes of
    // pixels. The message must still give the claimed size, so the bound has to be checked before
    // the pixel data is found to be short.
    const std::vector<Case> cases{
        {"raw, a side of 4097", raw_lit(4097, 1), "4097 × 1"},
        {"raw, 4096 wide", raw_lit(4096, 1), ""},
        {"raw, a height of 4097", raw_lit(1, 4097), "1 × 4097"},
        {"bitmap, a side of 4097", bmp(4097, 1), "4097 × 1"},
        {"bitmap, 4096 high", bmp(1, 4096), ""},
        {"bitmap header of 16384 × 16384", claims, "16384 × 16384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string map = (dir / "big.KAm").string();
        const std::string out = (dir / "big.png").string();
        write_map(map, c.picture);
        // Removes the output of the case before, so that its existence below tells about this
        // case.
        fs::remove(out);
        const auto [code, text] = exported({"--map-picture", map, out});
        if (c.refused.empty()) {
            EXPECT_EQ(code, 0) << text;
            EXPECT_TRUE(fs::exists(out));
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(text, map + ": the picture is " + c.refused + ", larger than 4096 × 4096\n");
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

// In a child process, in a folder of its own (a death test's child may be
// the program started afresh, which sees none of its parent's files): the
// export over an older file under a file size limit of 64 bytes, its message
// caught through a pipe (which the limit does not cut). 0 when it failed
// with the output named, the file still holds its older bytes and nothing
// else is left; otherwise why not, on the standard error stream.
int export_cut_short() {
    // Each failure returns its own code, from 3 to 6, so the exit status tells which check failed.
    const TempDir dir;
    const std::string map = (dir / "with.KAm").string();
    const std::string out = (dir / "out.png").string();
    // Both files must be written before the limit is set, as the map is far larger than 64 bytes.
    write_map(map, bmp(64, 64));
    write_file(out, "an older file");
    // By default this signal ends the process. Ignored, it lets the write past the limit fail with
    // an error that the exporter can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The older file's 13 bytes fit within the limit, but the PNG of a 64 × 64 picture does not.
    const rlimit small{64, 64};
    setrlimit(RLIMIT_FSIZE, &small);
    int ends[2];
    if (pipe(ends) != 0) return 4;
    std::FILE* err = fdopen(ends[1], "w");
    const auto code = hub::export_cli({"--map-picture", map, out}, err);
    // Flushes the message into the pipe and closes the writing end, so the read below gets end of
    // file instead of blocking if nothing was printed.
    std::fclose(err);
    std::string text(4096, '\0');
    // One thread writes and then reads, which works because the short message fits in the pipe's
    // buffer.
    const ssize_t n = read(ends[0], text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (code != 1 || !text.starts_with(map + ": " + out + ": ")) {
        std::fprintf(stderr, "exit %d: %s", code.value_or(-1), text.c_str());
        return 3;
    }
    if (const std::string kept = read_file(out); kept != "an older file") {
        std::fprintf(stderr, "the output holds %s\n", kept.c_str());
        return 5;
    }
    // Only the map and the older output may be there; a third file would be a leftover of the
    // failed write.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    if (files != 2) {
        std::fprintf(stderr, "%zu files, a temporary left\n", files);
        return 6;
    }
    return 0;
}

// The size limit and the ignored signal last as long as the process, so they are set in the child;
// the rest of this test writes files without them. _Exit ends the child without running exit
// handlers or static destructors.
TEST(MapPictureExport, ACutWriteLeavesTheOutputAndNothingReplacesTheMap) {
    // A write cut short by the file size limit fails with its message; the
    // file is as it was, and nothing else is left.
    EXPECT_EXIT(std::_Exit(export_cut_short()), ::testing::ExitedWithCode(0), "");

    TempDir dir;
    const std::string map = (dir / "with.KAm").string();
    write_map(map, bmp(64, 64));
    const std::string map_bytes = read_file(map);

    // The map as its own output, by its name or through a link.
    fs::create_symlink(map, dir / "link.png");
    // Comparing the two path strings would catch the first case but not the link, which has
    // another name for the same file.
    for (const std::string& out : {map, (dir / "link.png").string()}) {
        SCOPED_TRACE(out);
        const auto [code, text] = exported({"--map-picture", map, out});
        EXPECT_EQ(code, 1);
        EXPECT_EQ(text, map + ": the PNG file would replace the map itself\n");
        // The map's bytes are compared as well, since an error reported after the file was
        // overwritten would come too late.
        EXPECT_EQ(read_file(map), map_bytes);
    }
}

}  // namespace hub_previews_tests
}  // namespace
