// The trailer camera's text and the once-read MORVEK_TRAILER_CAM.
#include "ui/map/camera/trailer_cam.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdio>
#include <string>

#include "support/support.h"
#include "ui/map/camera/camera.h"

namespace {
namespace trailer_cam_tests {

using ui::view25::parse_trailer;
using ui::view25::TrailerCam;

TEST(TrailerCam, Parse) {
    // Blanks around keys and values and empty entries between commas are skipped, so this text
    // holds just two settings.
    const auto ok = parse_trailer("  pitch = 40 , , fov=60 ,");
    ASSERT_TRUE(ok) << ok.error();
    TrailerCam want;
    want.pitch = 40.0f;
    want.fov = 60.0f;
    EXPECT_EQ(*ok, want);
    EXPECT_EQ(*parse_trailer(""), TrailerCam{});
    // A key given twice takes its later value, so bend ends at 20. A flat of 0 is in range, and a
    // yaw of -400 is kept as written rather than wrapped to -40.
    const auto later = parse_trailer("bend=30,flat=0,radius=8,bend=20,yaw=-400");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->bend, 20.0f);
    EXPECT_EQ(later->flat, 0.0f);
    EXPECT_EQ(later->yaw, -400.0f);

    // One bad entry fails the whole text, even after a good one. The message quotes the entry
    // without its outer blanks, or the key alone when it is unknown. An infinite yaw does read as
    // a number, so it fails on range instead.
    const struct {
        const char* text;
        const char* message;
    } faults[] = {
        {"fov=60, pitch=4", "`pitch=4`: out of range"},
        {"pitch=40, fov ", "`fov`: not key=value"},
        {"tilt = 3", "`tilt`: no such key"},
        {"yaw=x", "`yaw=x`: not a number"},
        {"yaw=inf", "`yaw=inf`: out of range"},
        {"dist=0", "`dist=0`: out of range"},
        {"bend=90", "`bend=90`: out of range"},
        {"behind=-1", "`behind=-1`: out of range"},
        {"near=", "`near=`: not a number"},
    };
    for (const auto& f : faults) {
        const auto r = parse_trailer(f.text);
        ASSERT_FALSE(r) << f.text;
        EXPECT_EQ(r.error(), f.message) << f.text;
    }
}

// In a child: a malformed variable is logged once and then stands as the
// record with every default, in force as the camera override.
int malformed_child() {
    const testing_support::TempDir dir;
    const std::string log = (dir / "stderr.log").string();
    const int fd = ::open(log.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    // The parent sees the result as an exit status, so each failing step returns its own code, 2
    // to 6.
    if (fd < 0) return 2;
    ::dup2(fd, STDERR_FILENO);
    ::setenv("MORVEK_TRAILER_CAM", "fov=60, pitch=4", 1);
    const auto& first = ui::world_view::trailer_env::TRAILER.get();
    const auto& again = ui::world_view::trailer_env::TRAILER.get();
    if (!first || *first != TrailerCam{} || &first != &again) return 3;
    const auto in = ui::world_view::Camera::Inputs::now();
    // Pointers are compared, so an equal copy of the record would not pass.
    if (ui::world_view::camera_override(in) != &*first) return 4;
    const std::string text = testing_support::read_file(log);
    const std::string line = "MORVEK_TRAILER_CAM: `pitch=4`: out of range";
    const auto at = text.find(line);
    if (at == std::string::npos) return 5;
    // Both gets ran before the log was read, so a second report would be found past the first.
    if (text.find(line, at + 1) != std::string::npos) return 6;
    return 0;
}

TEST(TrailerCam, MalformedVariableLogsOnceAndStandsAsDefaults) {
    // A fresh process: this one may have read the variable already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(malformed_child()), ::testing::ExitedWithCode(0), "");
}

}  // namespace trailer_cam_tests
}  // namespace
