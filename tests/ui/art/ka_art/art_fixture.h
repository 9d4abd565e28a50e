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

inline int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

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
inline enc::Bytes figure_file(std::uint32_t frames, std::uint16_t side,
                              std::optional<std::uint32_t> odd = std::nullopt) {
    enc::Bytes out;
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::uint16_t w = odd && *odd == k ? side - 1 : side;
        enc::append(out, frame(w, side, [k](std::uint32_t x, std::uint32_t) {
                        // A transparent left column, the rest coloured by frame.
                        return std::array<unsigned, 4>{x == 0 ? 0u : 15u, k % 16, k / 16, 9};
                    }));
    }
    return out;
}

// Pixel words of a w x h map object: opaque inside the box (x0, y0, x1, y1),
// clear outside.
inline std::vector<std::uint16_t> object_words(std::uint16_t w, std::uint16_t h,
                                               std::array<std::uint32_t, 4> box, unsigned shade) {
    std::vector<std::uint16_t> words;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool in = x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
            words.push_back(enc::ugs_word(in ? 15 : 0, shade, (x + y) % 16, 3));
        }
    }
    return words;
}

struct Object {
    std::uint32_t first = 1;
    std::uint32_t second = 1;
    std::uint16_t w = 8;
    std::uint16_t h = 8;
    std::array<std::uint32_t, 4> box{0, 0, 8, 8};
    std::size_t extra = 0;  // a change of the extra length starts the next kind
    unsigned shade = 5;
};

inline enc::Bytes objects_file(const std::vector<Object>& objects) {
    enc::Bytes out;
    for (const Object& o : objects) {
        enc::append(out, enc::object_record(o.first, o.second, 0, o.w, o.h, enc::Bytes(o.extra, 0),
                                            object_words(o.w, o.h, o.box, o.shade)));
    }
    return out;
}

// Decorations (kind 0) and buildings (kind 1) of the default install.
inline std::vector<Object> default_objects() {
    return {
        {1, 1, 8, 6, {2, 1, 6, 5}, 0, 4},
        {1, 2, 5, 5, {0, 0, 5, 5}, 0, 6},
        {3, 1, 12, 10, {1, 1, 11, 9}, 4, 7},
        {3, 2, 6, 9, {0, 0, 0, 0}, 4, 8},  // a building without a visible pixel
    };
}

class DepthFake;

struct FakeService final : ui::ka_art::DepthService {
    DepthFake* port = nullptr;
    std::size_t flight = 0;
    std::size_t cap = 4;
    std::size_t accept = 100;  // requests taken before refusing
    std::vector<depth::queue::Job> jobs;
    std::vector<depth::queue::Done> results;

    bool submit(depth::queue::Job job) override {
        if (accept == 0) return false;
        --accept;
        ++flight;
        jobs.push_back(std::move(job));
        return true;
    }
    std::vector<depth::queue::Done> drain() override {
        flight -= std::min(flight, results.size());
        return std::exchange(results, {});
    }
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

    std::optional<fs::path> model_file() override {
        ++model_asks;
        return model;
    }
    std::optional<fs::path> cache_folder() override { return fs::path("/cache/cards"); }
    std::unique_ptr<ui::ka_art::DepthService> start(const fs::path&,
                                                    std::optional<fs::path>) override {
        ++starts;
        auto s = std::make_unique<FakeService>();
        s->port = this;
        s->accept = next_accept;
        s->cap = next_cap;
        service = s.get();
        return s;
    }
    std::optional<ui::ka_art::Cards> cached(const Image& picture) override;
    void set_unknown(std::uint64_t n) override { unknown.push_back(n); }
};

inline ka::cards::Card one_card() {
    ka::cards::Card c;
    c.verts = {{0, 0}, {4, 0}, {4, 4}};
    c.tris = {0, 1, 2};
    c.foot = {2, 4};
    return c;
}

class ArtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = tmp.path() / "Kovendar";
        fs::create_directories(root / "Graphics");
        install.root = root;
    }
    void TearDown() override { store.wait_idle(); }

    void put(const std::string& relative, const enc::Bytes& bytes) const {
        const fs::path at = root / relative;
        fs::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }

    // Every file of the full fixture.
    void write_full() {
        put("Graphics/Objects/Objects.ugs", objects_file(default_objects()));
        enc::Bytes sheet;
        for (unsigned k = 0; k < 3; ++k) {
            enc::append(sheet, frame(4, 4, [k](std::uint32_t x, std::uint32_t y) {
                            const bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
                            return std::array<unsigned, 4>{corner ? 0u : 15u, 3 + k, 8, 12};
                        }));
        }
        put("Graphics/Objects/Icons.ugs", sheet);
        put("Graphics/Objects/Persones.ugs", sheet);
        put("Graphics/Objects/Items.ugs", sheet);
        put("Graphics/Units/Knight.ugs", figure_file(64, 8));
        put("Graphics/Units/archer.UGS", figure_file(64, 8));
        for (std::size_t code = 0; code < 16; ++code) {
            put(std::string("Graphics/Textures/") + std::string(ka::atlas::TERRAIN_FILES[code]),
                bitmap(16, 8, [code](std::uint32_t x, std::uint32_t y) {
                    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(x),
                                                       static_cast<std::uint8_t>(y),
                                                       static_cast<std::uint8_t>(code)};
                }));
        }
        for (std::uint32_t i = 0; i < 32; ++i) {
            put(ka::atlas::water_frame_file(i), bitmap(4, 4, [i](std::uint32_t, std::uint32_t) {
                    return std::array<std::uint8_t, 3>{0, 0, static_cast<std::uint8_t>(i)};
                }));
        }
        install.unit_frames = {{21, 0}, {26, 1}, {99, 7}};
        install.artefacts.resize(2);
        install.artefacts[0].global_index = 1;
        install.artefacts[1].global_index = 2;
    }

    ui::ka_art::KaArt holder() {
        ui::ka_art::Ports ports;
        ports.textures = textures;
        ports.store = &store;
        ports.now = [this] {
            now += std::chrono::milliseconds(1);
            return now;
        };
        ports.depth = depth;
        ports.building_cards = [this] { return cards_switch; };
        return ui::ka_art::KaArt::load(install, ports);
    }

    const gfx::RecordingTextures::Made& made(const gfx::Texture& t) const {
        const auto* m = textures->find(t.id());
        if (!m) throw std::runtime_error("not made by the fake");
        return *m;
    }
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

inline std::optional<ui::ka_art::Cards> DepthFake::cached(const Image& picture) {
    const auto it = cache.find(ka::cards::sprite_key(picture));
    if (it == cache.end()) return std::nullopt;
    return it->second;
}

}  // namespace art_test
