/*
 * Builds the small pictures, the counting decoder and the clean chrome state that the drawing
 * tests share, and reads pixels back for them. Before each test the window is cleared to black,
 * the chrome state is emptied and the chrome is pointed at the fixture's own preloader. Afterwards
 * the preloader is left to finish before that state and the pointer to it are dropped.
 */
#include "ui/kit/chrome/chrome_fixture.h"

namespace chrome_test {

std::string bmp(std::uint32_t w, std::uint32_t h, Px px) {
    // The headers take 14 + 40 = 54 bytes, so the pixels start at 54. Numbers are stored lowest
    // byte first.
    std::string b(54, '\0');
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(54 + w * h * 4));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A negative height marks the rows as running from the top down: a height of 10 is stored as
    // -10.
    put32(22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(h)));
    b[26] = 1;
    b[28] = 32;
    for (std::uint32_t i = 0; i < w * h; ++i) {
        // BMP keeps blue, green, red. At four bytes a pixel the rows need no padding.
        b += static_cast<char>(px[2]);
        b += static_cast<char>(px[1]);
        b += static_cast<char>(px[0]);
        b += static_cast<char>(0);
    }
    return b;
}

base::Result<std::vector<ka::gfx::Image>, ka::KaError> CountingSeam::decode(
    const std::filesystem::path& path) {
    {
        // The lock covers only the count, so decodes on several threads do not wait for each
        // other. Files are counted by bare name, and equal names in different folders share one
        // count.
        std::lock_guard lock(mutex_);
        ++decodes_[path.filename().string()];
    }
    return Seam::decode(path);
}

std::optional<std::filesystem::path> CountingSeam::cache_dir() {
    return std::nullopt;
}

bool CountingSeam::snapshot() {
    return false;
}

int CountingSeam::decodes(const std::string& file) {
    std::lock_guard lock(mutex_);
    // A file that was never decoded gets a new entry of 0.
    return decodes_[file];
}

void builtin_faces(ui::ka_font::FontMode mode) {
    ui::fonts::load([](const char*) { return std::optional<std::string>{}; },
                    [](std::string_view) {});
    *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
    ui::ka_font::MODE.slot() = mode;
    ui::ka_font::NATIVE_METRICS.slot() = false;
    ui::ka_font::FACE.slot() = ui::ka_font::Face::Sans;
}

void reset_chrome() {
    *ui::chrome::CHROME.slot().borrow() = std::nullopt;
    ui::ka_font::SHEETS.slot() = {};
    ui::chrome::WARM.slot().clear();
    ui::chrome::detail::SNAPSHOT.slot().reset();
    ui::chrome::detail::NOW.slot() = ui::upload::steady_now;
}

void ChromeWindow::SetUp() {
    ASSERT_TRUE(gfx::window_open());
    gfx::next_frame();
    gfx::clear_background(gfx::BLACK);
    gfx::flush();
    reset_chrome();
    // The chrome now holds a plain pointer to a member of this fixture, which is why TearDown has
    // to set it back to null.
    ui::chrome::detail::PRELOADER.slot() = &store;
}

void ChromeWindow::TearDown() {
    // Waiting comes first, so that no decode is still running while the state is emptied.
    store.wait_idle();
    reset_chrome();
    ui::chrome::detail::PRELOADER.slot() = nullptr;
    ui::sharp::BLEND.slot().borrow()->clear();
}

void ChromeWindow::put(const std::filesystem::path& root, const std::string& relative,
                       const std::string& bytes) {
    const std::filesystem::path at = root / "Graphics" / relative;
    std::filesystem::create_directories(at.parent_path());
    testing_support::write_file(at, bytes);
}

Px texel(const gfx::Texture& t, std::uint32_t x, std::uint32_t y) {
    const gfx::Image img = t.read();
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return {img.bytes[i], img.bytes[i + 1], img.bytes[i + 2], img.bytes[i + 3]};
}

Px screen_at(std::uint32_t x, std::uint32_t y) {
    const gfx::Image img = gfx::read_screen();
    // The pixel arrives packed in one number with red in the top byte and alpha in the lowest.
    const std::uint32_t v = img.pixel(x, y);
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

::testing::AssertionResult near(Px got, Px want) {
    // Alpha is left out of the comparison, and a difference of exactly 1 still passes.
    for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(int(got[c]) - int(want[c])) > 1) {
            return ::testing::AssertionFailure()
                   << "got (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2])
                   << "), want (" << int(want[0]) << ", " << int(want[1]) << ", " << int(want[2])
                   << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace chrome_test
