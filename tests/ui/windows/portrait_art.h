// The art the window benchmarks draw with: an install holding only unit
// portraits, the texture factory and the decoder counted, no depth cards.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "gfx/texture_factory.h"
#include "ka/gfx/encoders.h"
#include "ka/preload.h"
#include "ui/art/ka_art/ka_art.h"

namespace portrait_art {

namespace enc = gfx_encoders;
namespace fs = std::filesystem;

// Texture makes and part updates of the art, counted.
class CountingTextures final : public gfx::TextureFactory {
  public:
    gfx::Texture make(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba,
                      gfx::Filter filter) override {
        ++made;
        return gl.make(w, h, rgba, filter);
    }
    std::int64_t max_texture_size() override { return gl.max_texture_size(); }
    void update_part(gfx::Texture& t, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h, std::span<const std::uint8_t> rgba) override {
        ++made;
        gl.update_part(t, x, y, w, h, rgba);
    }
    std::uint64_t made = 0;

  private:
    gfx::GlTextures gl;
};

// The real decoder without the picture cache, counted.
class CountingSeam final : public ka::preload::Seam {
  public:
    base::Result<std::vector<ka::gfx::Image>, ka::KaError> decode(const fs::path& path) override {
        ++decodes;
        return Seam::decode(path);
    }
    std::optional<fs::path> cache_dir() override { return std::nullopt; }
    bool snapshot() override { return false; }
    std::atomic<std::uint64_t> decodes{0};
};

class QuietDepth final : public ui::ka_art::DepthPort {
  public:
    std::optional<ui::ka_art::Cards> cached(const ka::gfx::Image&) override { return std::nullopt; }
    void set_unknown(std::uint64_t) override {}
};

// An install holding only the unit portraits: one 64 x 64 frame a kind.
struct Install {
    fs::path root;
    explicit Install(const std::string& name) {
        root = fs::temp_directory_path() / ("morvek-" + name + "-" + std::to_string(getpid()));
        fs::create_directories(root / "Graphics/Objects");
        enc::Bytes sheet;
        for (unsigned kind = 0; kind < 2; ++kind) {
            std::vector<std::uint16_t> words;
            for (std::uint32_t y = 0; y < 64; ++y)
                for (std::uint32_t x = 0; x < 64; ++x)
                    words.push_back(enc::ugs_word(15, (x / 4) % 16, (y / 4) % 16, 6 + 4 * kind));
            enc::append(sheet, enc::ugs_frame(64, 64, words));
        }
        std::ofstream(root / "Graphics/Objects/Icons.ugs", std::ios::binary)
            .write(reinterpret_cast<const char*>(sheet.data()),
                   static_cast<std::streamsize>(sheet.size()));
    }
    ~Install() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

}  // namespace portrait_art
