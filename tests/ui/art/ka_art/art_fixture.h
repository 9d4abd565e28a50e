// An install written by the tests' own encoders (map objects, unit icons,
// figures and items, figure files, terrain and water pictures), a preloader
// of the test's own, the recording texture factory, a stepping clock and a
// depth port that records what the holder asks of it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gfx/texture_factory.h"
#include "ka/atlas.h"
#include "ka/gfx/encoders.h"
#include "ka/install.h"
#include "ka/preload.h"
#include "support/support.h"
#include "ui/art/ka_art/ka_art.h"

namespace art_test {

namespace fs = std::filesystem;
namespace enc = gfx_encoders;
using ka::gfx::Image;

int count(const std::string& text, const std::string& what);

// The real decoder without the picture cache.
class PlainSeam : public ka::preload::Seam {
  public:
    std::optional<fs::path> cache_dir() override { return std::nullopt; }
    bool snapshot() override { return false; }
};

// A top-down 24-bit bitmap whose pixel (x, y) is colour(x, y).
template <class F>
enc::Bytes bitmap(std::uint32_t w, std::uint32_t h, F colour) {
    std::vector<enc::Bytes> rows;
    for (std::uint32_t y = 0; y < h; ++y) {
        enc::Bytes row;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::array<std::uint8_t, 3> c = colour(x, y);
            row.push_back(c[2]);
            row.push_back(c[1]);
            row.push_back(c[0]);
        }
        rows.push_back(row);
    }
    return enc::bmp_direct(static_cast<std::int32_t>(w), -static_cast<std::int32_t>(h), 24, rows);
}

// A sheet frame of w x h 4-bit pixels given as (a, r, g, b).
template <class F>
enc::Bytes frame(std::uint16_t w, std::uint16_t h, F argb) {
    std::vector<std::uint16_t> words;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::array<unsigned, 4> p = argb(x, y);
            words.push_back(enc::ugs_word(p[0], p[1], p[2], p[3]));
        }
    }
    return enc::ugs_frame(w, h, words);
}

// A figure file of `frames` frames of `side`; frame `odd` (when given) is
// one pixel narrower.
enc::Bytes figure_file(std::uint32_t frames, std::uint16_t side,
                       std::optional<std::uint32_t> odd = std::nullopt);

// Pixel words of a w x h map object: opaque inside the box (x0, y0, x1, y1),
// clear outside.
std::vector<std::uint16_t> object_words(std::uint16_t w, std::uint16_t h,
                                        std::array<std::uint32_t, 4> box, unsigned shade);

struct Object {
    std::uint32_t first = 1;
    std::uint32_t second = 1;
    std::uint16_t w = 8;
    std::uint16_t h = 8;
    std::array<std::uint32_t, 4> box{0, 0, 8, 8};
    std::size_t extra = 0;  // a change of the extra length starts the next kind
    unsigned shade = 5;
};

enc::Bytes objects_file(const std::vector<Object>& objects);

// Decorations (kind 0) and buildings (kind 1) of the default install.
std::vector<Object> default_objects();

class DepthFake;

struct FakeService final : ui::ka_art::DepthService {
    DepthFake* port = nullptr;
    std::size_t flight = 0;
    std::size_t cap = 4;
    std::size_t accept = 100;  // requests taken before refusing
    std::vector<depth::queue::Job> jobs;
    std::vector<depth::queue::Done> results;

    bool submit(depth::queue::Job job) override;
    std::vector<depth::queue::Done> drain() override;
    std::size_t in_flight() const override { return flight; }
    std::size_t limit() const override { return cap; }
    bool alive() const override { return living; }
    bool living = true;
};

class DepthFake final : public ui::ka_art::DepthPort {
  public:
    std::optional<fs::path> model = fs::path("/models/depth.onnx");
    std::map<std::uint64_t, ui::ka_art::Cards> cache;  // by sprite key
    std::vector<std::uint64_t> unknown;
    int starts = 0;
    int model_asks = 0;
    FakeService* service = nullptr;  // the last one started
    std::size_t next_accept = 100;
    std::size_t next_cap = 4;

    std::optional<fs::path> model_file() override;
    std::optional<fs::path> cache_folder() override { return fs::path("/cache/cards"); }
    std::unique_ptr<ui::ka_art::DepthService> start(const fs::path&,
                                                    std::optional<fs::path>) override;
    std::optional<ui::ka_art::Cards> cached(const Image& picture) override;
    void set_unknown(std::uint64_t n) override { unknown.push_back(n); }
};

ka::cards::Card one_card();

class ArtTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void put(const std::string& relative, const enc::Bytes& bytes) const;

    // Every file of the full fixture.
    void write_full();

    ui::ka_art::KaArt holder();

    const gfx::RecordingTextures::Made& made(const gfx::Texture& t) const;
    static std::array<std::uint8_t, 4> texel(const gfx::RecordingTextures::Made& m, std::uint32_t x,
                                             std::uint32_t y) {
        const std::size_t at = (std::size_t{y} * m.width + x) * 4;
        return {m.rgba[at], m.rgba[at + 1], m.rgba[at + 2], m.rgba[at + 3]};
    }

    testing_support::TempDir tmp;
    testing_support::EnvVar no_cache{"MORVEK_NO_PICTURE_CACHE", "1"};
    testing_support::EnvVar no_snapshot{"MORVEK_SNAPSHOT", std::nullopt};
    fs::path root;
    ka::install::KaInstall install;
    std::shared_ptr<gfx::RecordingTextures> textures = std::make_shared<gfx::RecordingTextures>();
    ka::preload::Preloader store{std::make_shared<PlainSeam>(), false};
    std::shared_ptr<DepthFake> depth = std::make_shared<DepthFake>();
    ui::upload::Instant now{};
    bool cards_switch = false;
};

}  // namespace art_test
