/*
 * Opens the offscreen window that drawing tests share, and checks what they draw against stored
 * pictures. A test draws a frame, takes its pixels with screen_top_left and hands them to
 * same_as_reviewed. Reading the screen needs a window opened before it.
 */
#include "gfx/gl_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/window.h"

namespace gfx_test {

::testing::AssertionResult open_test_window(int w, int h) {
    // Set before open_window, which picks the video driver; the 1 replaces a value already in the
    // environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gfx::WindowConfig config;
    config.width = w;
    config.height = h;
    config.hidden = true;
    config.resizable = false;
    auto opened = gfx::open_window(config);
    if (!opened) return ::testing::AssertionFailure() << opened.error();
    return ::testing::AssertionSuccess();
}

void same_as_reviewed(const gfx::Image& shot, const std::filesystem::path& relative) {
    // This run's picture, to look at, when it is not the reviewed one.
    const auto kept = [&] {
        // Runs only when a check below fails, since the message after an assertion is not
        // evaluated on success.
        const std::filesystem::path out = testing_support::kept_dir() / relative.filename();
        // Packed fast: four times quicker to write.
        (void)gfx::write_png(out, shot, gfx::PngPack::Fast);
        return out.string();
    };
    const auto reviewed = gfx::read_png(testing_support::data_dir() / relative);
    ASSERT_TRUE(reviewed) << "no reviewed picture; this run's is " << kept();
    ASSERT_EQ(reviewed->width, shot.width) << kept();
    ASSERT_EQ(reviewed->height, shot.height) << kept();
    std::size_t off = 0;
    for (std::size_t i = 0; i < shot.bytes.size(); i += 4) {
        // Alpha is left out, and the break counts a pixel once however many of its channels
        // differ.
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(shot.bytes[i + c]) - int(reviewed->bytes[i + c])) > 3) {
                ++off;
                break;
            }
        }
    }
    // Whole-number division: 64 x 48 is 3072 pixels, so 15 may be off and the 16th fails; under
    // 200 pixels none may.
    if (off > shot.bytes.size() / 4 / 200)
        ADD_FAILURE() << off << " pixels off; this run's picture: " << kept();
}

gfx::Image screen_top_left(std::uint32_t w, std::uint32_t h) {
    const gfx::Image all = gfx::read_screen();
    gfx::Image out;
    // A screen smaller than asked gives a smaller picture, so the row copies stay within both
    // buffers.
    out.width = std::min(all.width, w);
    out.height = std::min(all.height, h);
    out.bytes.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y)
        std::copy_n(all.bytes.begin() + std::ptrdiff_t(std::size_t{y} * all.width * 4),
                    std::size_t{out.width} * 4,
                    out.bytes.begin() + std::ptrdiff_t(std::size_t{y} * out.width * 4));
    return out;
}

}  // namespace gfx_test
