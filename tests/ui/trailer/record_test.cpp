/*
 * Checks the recording path from a configuration to finished output: choosing an encoder and its
 * arguments, opening the sinks, writing frames and finishing. open_sinks yields either the sinks
 * or an error text, write_frame feeds them one numbered picture at a time, and finish consumes
 * them and reports the outcome. Failures are provoked with a full device, a script that quits
 * early and an empty search path, and are judged by the warnings on standard error. The last test
 * runs the installed ffmpeg and is skipped without it.
 */
#include "ui/trailer/record.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "support/support.h"
#include "ui/trailer/encoder.h"

namespace ui::trailer {
namespace {

using testing_support::EnvVar;
using testing_support::TempDir;

// The "trailer warning: " lines of standard error (the log also lands there).
std::vector<std::string> warnings(const std::string& err) {
    // Gathers the warnings in order with their 17-character prefix cut off, so tests can compare
    // the exact list, and a repeated or unexpected warning fails.
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("trailer warning: ")) out.push_back(line.substr(17));
    return out;
}

std::string joined(const std::vector<std::string>& args) {
    // Joins with single spaces, so a whole argument list can be compared as one line.
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

TEST(TrailerEncoderTest, ArgumentListsFollowTheEncoderAndTheSize) {
    struct Case {
        std::string configured;
        std::uint32_t width, height;
        Mode mode;
        std::string expected;
        // Whether the configured encoder was replaced by libx264.
        bool fell_back;
    };
    // h264_nvenc is kept at a width of 4096 but gives way to libx264 at 5120, and the third row
    // exceeds 4096 in height. hevc_nvenc keeps its place at a width of 5000.
    const Case cases[] = {
        {"h264_nvenc", 4096, 2160, Mode::Render,
         "-y -loglevel error -xerror -f rawvideo -pix_fmt rgba -s 4096x2160 -r 30 -i - -c:v "
         "h264_nvenc "
         "-preset p6 -cq 18 -rc vbr -pix_fmt yuv420p -r 30 file:clip.mp4",
         false},
        {"h264_nvenc", 5120, 2160, Mode::Render,
         "-y -loglevel error -xerror -f rawvideo -pix_fmt rgba -s 5120x2160 -r 30 -i - -c:v "
         "libx264 "
         "-preset medium -crf 16 -pix_fmt yuv420p -r 30 file:clip.mp4",
         true},
        {"h264_nvenc_x", 1000, 4097, Mode::Render,
         "-y -loglevel error -xerror -f rawvideo -pix_fmt rgba -s 1000x4097 -r 30 -i - -c:v "
         "libx264 "
         "-preset medium -crf 16 -pix_fmt yuv420p -r 30 file:clip.mp4",
         true},
        {"hevc_nvenc", 5000, 2000, Mode::Render,
         "-y -loglevel error -xerror -f rawvideo -pix_fmt rgba -s 5000x2000 -r 30 -i - -c:v "
         "hevc_nvenc "
         "-preset p6 -cq 18 -rc vbr -pix_fmt yuv420p -r 30 file:clip.mp4",
         false},
        {"libx264", 640, 360, Mode::Preview,
         "-y -loglevel error -xerror -f rawvideo -pix_fmt rgba -s 640x360 -r 30/10 -i - -c:v "
         "libx264 "
         "-preset medium -crf 16 -pix_fmt yuv420p -r 30/10 file:clip.mp4",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured + " " + std::to_string(c.width));
        EncoderChoice choice = choose_encoder(c.configured, c.width, c.height);
        EXPECT_EQ(choice.fell_back, c.fell_back);
        // Preview passes its rate as the fraction 30/10, that is 3 frames a second, on both the
        // input and the output side. The file: prefix makes ffmpeg take the name as a plain file
        // even if it contains a colon.
        EXPECT_EQ(joined(encode_args(choice.name, c.width, c.height, rate_text(c.mode, 30, 10),
                                     "clip.mp4")),
                  c.expected);
    }
    // The picture stream is copied as it is and only the sound is encoded, so muxing costs no
    // picture quality; -shortest ends the result with the shorter stream.
    EXPECT_EQ(
        joined(mux_args("clip.mp4", "clip.mix.wav", "clip.muxed.mp4")),
        "-y -loglevel error -xerror -i file:clip.mp4 -i file:clip.mix.wav -map 0:v -map 1:a -c:v "
        "copy -c:a aac -b:a 192k -shortest file:clip.muxed.mp4");
}

TEST(TrailerEncoderTest, NamesBesideTheVideoAndStatusTexts) {
    // Six digits with leading zeros keep the names in frame order when sorted as text.
    EXPECT_EQ(frame_name(42), "frame_000042.png");
    // These are raw wait statuses: the exit code sits in the second byte, so 1 << 8 is exit code
    // 1, while a bare 9 means killed by signal 9.
    EXPECT_EQ(status_text(1 << 8), "exit code: 1");
    EXPECT_EQ(status_text(9), "signal: 9");
    EXPECT_TRUE(succeeded(0));
    EXPECT_FALSE(succeeded(1 << 8));
}

TEST(TrailerEncoderTest, TheChildGetsTheDeviceOrderOnlyWithVisibleDevices) {
    std::string a = "HOME=/h", b = "CUDA_VISIBLE_DEVICES=0";
    // Laid out like the process environment, an array of pointers ended by null. The strings a and
    // b own the text and must outlive the arrays.
    char* with[] = {a.data(), b.data(), nullptr};
    char* without[] = {a.data(), nullptr};
    EXPECT_EQ(child_environment(with),
              (std::vector<std::string>{"HOME=/h", "CUDA_VISIBLE_DEVICES=0",
                                        "CUDA_DEVICE_ORDER=PCI_BUS_ID"}));
    EXPECT_EQ(child_environment(without), (std::vector<std::string>{"HOME=/h"}));
}

TEST(TrailerRecordTest, FrameCountsAndMemoryLines) {
    EXPECT_EQ(total_frames(30, 2.0), 60u);
    // 30 x 0.01 is 0.3 of a frame, which rounds to none.
    EXPECT_EQ(total_frames(30, 0.01), 0u);
    EXPECT_EQ(total_frames(2, 0.25), 1u);  // 0.5 rounds away from zero
    EXPECT_EQ(total_frames(30, -1.0), 0u);
    // The product is far beyond 64 bits, so the count stops at the largest value instead of
    // overflowing.
    EXPECT_EQ(total_frames(120, 1e300), std::numeric_limits<std::uint64_t>::max());
    // The short VmRS line must not match, the carriage return must be dropped, and of the two
    // VmRSS lines the first one wins.
    const std::string status = "Name:\tmorvek\r\nVmRS\nVmRSS:\t  123456 kB\r\nVmRSS: 1 kB\n";
    EXPECT_EQ(memory_line(30, status), "frame 30: VmRSS:\t  123456 kB");
    // With no matching line, or no status at all, the frame label is still printed with nothing
    // after it.
    EXPECT_EQ(memory_line(0, std::string("Name: x\n")), "frame 0: ");
    EXPECT_EQ(memory_line(60, std::nullopt), "frame 60: ");
}

// A one-second render of 4 x 2 pixels at 30 frames a second. It names no video, digest file or
// frames folder; each test sets the outputs it needs.
Config shot_config(const TempDir& dir) {
    Config config;
    config.kind = Kind::Shot;
    config.mode = Mode::Render;
    config.shot.emplace();
    config.shot->fps = 30;
    config.shot->duration = 1;
    config.width = 4;
    config.height = 2;
    config.encoder = "libx264";
    (void)dir;
    return config;
}

// Four bytes per pixel, all of the same shade, so two pictures are equal exactly when their shades
// are.
Picture picture(std::uint8_t shade) {
    Picture p{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, shade)};
    return p;
}

// A stand-in encoder on the search path: it takes a few bytes and exits 1.
void fake_encoder(const TempDir& dir) {
    const auto path = dir / "ffmpeg";
    // head is given by its full path because the test that uses this script sets the search path
    // to the test's folder alone.
    std::ofstream(path) << "#!/bin/sh\n/usr/bin/head -c 40 >/dev/null\nexit 1\n";
    // Without the execute permission the script could not be started, and the test would see a
    // failed opening instead of a dying encoder.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(TrailerRecordTest, DigestsRepeatAndNameTheirFrame) {
    TempDir dir;
    Config config = shot_config(dir);
    config.hashes = (dir / "h.txt").string();
    config.frames = (dir / "frames").string();
    auto sinks = open_sinks(config, "ffmpeg");
    ASSERT_TRUE(sinks) << sinks.error();
    std::vector<std::filesystem::path> pngs;
    // Replaces the PNG writer with one that only notes the path; the empty optional it returns
    // means no error, so no image files are needed.
    sinks->write_png = [&](const Picture&, const std::filesystem::path& p) {
        pngs.push_back(p);
        return std::optional<std::string>{};
    };
    EXPECT_TRUE(write_frame(*sinks, 0, picture(7)));
    // The same picture under another number: its digest must match frame 0's, which shows that the
    // number is not part of what is hashed.
    EXPECT_TRUE(write_frame(*sinks, 1, picture(7)));
    EXPECT_TRUE(write_frame(*sinks, 2, picture(8)));
    testing::internal::CaptureStderr();
    // finish takes the sinks by move, so they must not be used afterwards. The digest file is read
    // only after it returns.
    finish(std::move(*sinks), config, "ffmpeg");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("trailer: hashes written to " + (dir / "h.txt").string()),
              std::string::npos);
    std::ifstream in(dir / "h.txt");
    std::string l0, l1, l2;
    std::getline(in, l0);
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(l0.substr(0, 2), "0 ");
    // Two characters for the number and the space, then a 64-character digest.
    EXPECT_EQ(l0.size(), 2u + 64u);
    EXPECT_EQ(l0.substr(2), l1.substr(2));
    EXPECT_NE(l1.substr(2), l2.substr(2));
    EXPECT_EQ(pngs, (std::vector<std::filesystem::path>{dir / "frames" / "frame_000000.png",
                                                        dir / "frames" / "frame_000001.png",
                                                        dir / "frames" / "frame_000002.png"}));
}

TEST(TrailerRecordTest, AFailedDigestFileIsWarnedOnceAndNotReportedWritten) {
    // /dev/full opens normally but fails each write with a no-space error, which makes the failure
    // come after set-up rather than during it.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    Config config = shot_config(dir);
    config.hashes = "/dev/full";
    auto sinks = open_sinks(config, "ffmpeg");
    ASSERT_TRUE(sinks) << sinks.error();
    // Capture starts before the first write and lasts through finish, since a buffered write may
    // fail at either point.
    testing::internal::CaptureStderr();
    // A failing digest file does not stop the recording, so each frame still reports success.
    for (std::uint64_t n = 0; n < 3; ++n) EXPECT_TRUE(write_frame(*sinks, n, picture(1)));
    finish(std::move(*sinks), config, "ffmpeg");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings(err), (std::vector<std::string>{"/dev/full: No space left on device"}));
    EXPECT_EQ(err.find("hashes written"), std::string::npos);
}

TEST(TrailerRecordTest, AnEncoderThatDiesEndsTheRenderCleanly) {
    TempDir dir;
    fake_encoder(dir);
    EnvVar path("PATH", dir.path().string());
    Config config = shot_config(dir);
    // The out folder does not exist yet; opening the sinks has to create it, which is checked
    // below.
    config.out = (dir / "out" / "clip.mp4").string();
    auto sinks = open_sinks(config, "ffmpeg");
    ASSERT_TRUE(sinks) << sinks.error();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out"));
    testing::internal::CaptureStderr();
    // Counts the accepted frames, so when the loop stops it holds the number of the refused one,
    // and the warning must name that same number.
    std::uint64_t n = 0;
    // Frames larger than the pipe's buffer: the writes meet the closed pipe.
    const Picture big{128, 128, std::vector<std::uint8_t>(128 * 128 * 4, 3)};
    while (n < 1000 && write_frame(*sinks, n, big)) ++n;
    EXPECT_EQ(finish(std::move(*sinks), config, "ffmpeg"), Outcome::Failed);
    const std::string err = testing::internal::GetCapturedStderr();
    // Shows that the loop ended because a frame was refused, not because it ran out of tries.
    EXPECT_LT(n, 1000u);
    EXPECT_EQ(warnings(err),
              (std::vector<std::string>{"the encoder stopped taking frames at frame " +
                                            std::to_string(n) + "; the render ends",
                                        "ffmpeg ended with exit code: 1"}));
}

// A picture of the window in another size is cut or padded to the stream's,
// its top-left corner kept: the encoder's rows never slide.
TEST(TrailerRecordTest, FramesAreFittedToTheStreamsSize) {
    // A 3 x 2 picture whose pixel (x, y) has the red value 10 y + x.
    Picture base{3, 2, {}};
    // Pixels are added row by row, giving the reds 0, 1, 2 and then 10, 11, 12, so each value
    // tells which column and row it came from.
    for (std::uint8_t y = 0; y < 2; ++y)
        for (std::uint8_t x = 0; x < 3; ++x)
            base.pixels.insert(base.pixels.end(), {std::uint8_t(10 * y + x), 7, 7, 255});
    struct Case {
        std::uint32_t width, height;
        bool changed;
        std::vector<int> reds;  // -1: padding (opaque black)
    };
    // At 2 x 2 the third column goes, leaving 0, 1, 10, 11. At 4 x 1 the second row goes and one
    // padding pixel ends the first. At 2 x 3 a column is cut and a padding row is added below.
    const Case cases[] = {
        {3, 2, false, {0, 1, 2, 10, 11, 12}},
        {2, 2, true, {0, 1, 10, 11}},
        {4, 1, true, {0, 1, 2, -1}},
        {2, 3, true, {0, 1, 10, 11, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // fit_frame changes the picture in place, so each case works on a fresh copy.
        Picture p = base;
        EXPECT_EQ(fit_frame(p, c.width, c.height), c.changed);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        // Stops the test on a wrong size, since the loop below indexes straight into the pixels.
        ASSERT_EQ(p.pixels.size(), std::size_t{c.width} * c.height * 4);
        for (std::size_t i = 0; i < c.reds.size(); ++i) {
            const std::uint8_t* px = &p.pixels[i * 4];
            if (c.reds[i] < 0)
                EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{0, 0, 0, 255})) << i;
            else
                EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{c.reds[i], 7, 7, 255}))
                    << i;
        }
    }
}

TEST(TrailerRecordTest, NoEncoderOnThePathFailsTheOpening) {
    TempDir dir;
    EnvVar path("PATH", dir.path().string());
    Config config = shot_config(dir);
    config.out = (dir / "clip.mp4").string();
    auto sinks = open_sinks(config, "ffmpeg");
    ASSERT_FALSE(sinks);
    // The missing program is reported by the opening itself, not later at the first frame.
    EXPECT_EQ(sinks.error(), "cannot start ffmpeg: No such file or directory");
    // The encoder is still missing here, yet the error is about the shot, so that check comes
    // before the encoder is started.
    config.shot.reset();
    EXPECT_EQ(open_sinks(config, "ffmpeg").error(), "no shot");
}

TEST(TrailerRecordTest, RealEncoderMakesAVideoOfTheFrames) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no ffmpeg";
    TempDir dir;
    Config config = shot_config(dir);
    // The configured size must match the pictures written below, so the 4 x 2 default is replaced.
    config.width = 16;
    config.height = 16;
    config.out = (dir / "clip.mp4").string();
    auto sinks = open_sinks(config, "ffmpeg");
    ASSERT_TRUE(sinks) << sinks.error();
    Picture p{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 200)};
    // Five frames are fewer than the shot's thirty; the video holds what was written, not what the
    // duration promises.
    for (std::uint64_t n = 0; n < 5; ++n) ASSERT_TRUE(write_frame(*sinks, n, p));
    // The file is probed only after finish, which closes the encoder's input and collects its
    // result.
    EXPECT_EQ(finish(std::move(*sinks), config, "ffmpeg"), Outcome::Finished);
    // ffprobe decodes the stream to count its frames, so the 5 is a count of real pictures rather
    // than a number taken from the header.
    const std::string probe =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " +
        (dir / "clip.mp4").string() + " > " + (dir / "probe.txt").string();
    ASSERT_EQ(std::system(probe.c_str()), 0);
    std::ifstream in(dir / "probe.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "h264,16,16,5");
}

}  // namespace
}  // namespace ui::trailer
