// A temporary install of small BMP pictures under `.lit` names, a preloader
// of the test's own that counts decodes, and a GL window for the textures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ka/preload.h"
#include "support/support.h"
#include "ui/draw/pan_fake.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace chrome_test {

using Px = std::array<std::uint8_t, 4>;

// A top-down 32-bit BMP of w x h pixels of one colour (BMP keeps no alpha).
std::string bmp(std::uint32_t w, std::uint32_t h, Px px);

// The real decoder without the picture cache, counting its calls.
class CountingSeam : public ka::preload::Seam {
  public:
    base::Result<std::vector<ka::gfx::Image>, ka::KaError> decode(
        const std::filesystem::path& path) override;
    std::optional<std::filesystem::path> cache_dir() override;
    bool snapshot() override;
    int decodes(const std::string& file);

  private:
    std::mutex mutex_;
    std::map<std::string, int> decodes_;
};

// The built-in faces only (no face files, an empty fallback chain) and the
// older game's font in `mode`, its sans face, its own metrics off.
void builtin_faces(ui::ka_font::FontMode mode);

// Empties this thread's chrome state.
void reset_chrome();

// A suite whose tests draw into one hidden window of w × h, opened for the
// whole suite, each test in a pan frame of its own.
template <int w, int h>
class WindowSuite : public ::testing::Test {
  protected:
    pan_test::Frame pan_frame;
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(w, h));
        sharp_test::reset_context();
    }
    static void TearDownTestSuite() {
        sharp_test::reset_context();
        gfx::close_window();
    }
};

class ChromeWindow : public WindowSuite<64, 48> {
  protected:
    static constexpr int W = 64;
    static constexpr int H = 48;
    void SetUp() override;
    void TearDown() override;

    // Writes Graphics/<relative> of the install at `root`.
    static void put(const std::filesystem::path& root, const std::string& relative,
                    const std::string& bytes);

    testing_support::TempDir install;
    std::shared_ptr<CountingSeam> seam = std::make_shared<CountingSeam>();
    ka::preload::Preloader store{seam, false};
};

Px texel(const gfx::Texture& t, std::uint32_t x, std::uint32_t y);

// The window's pixel at (x, y), top row first.
Px screen_at(std::uint32_t x, std::uint32_t y);

// The colour channels within one step of rounding.
::testing::AssertionResult near(Px got, Px want);

}  // namespace chrome_test
