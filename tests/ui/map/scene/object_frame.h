// The games, art and frames of the object pass's tests and benchmarks: the
// demo game, a generated 256 x 256 square-row game, test art with a picture
// for every map object of a game, cameras flat and tilted, and one frame of
// the object pass alone with the fast passes' modes given.
#pragma once

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "rules/map/fog.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/sharp.h"
#include "ui/draw/static_draw.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/object_pass.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/world_items.h"

namespace object_frame {

namespace wv = ui::world_view;
namespace fs = std::filesystem;

constexpr gfx::Rect SCREEN{0, 0, 1280, 800};

inline const std::shared_ptr<const rules::content::Content>& content() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

inline rules::game::Game demo() {
    return rules::game::new_game(content(), 0);
}

// 256 x 256 square rows of mixed land and water, plants, thickets and
// massifs; explored in patches; the hero in the middle.
inline rules::game::Game square_256() {
    rules::game::Game g = demo();
    constexpr std::int32_t N = 256;
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(N) * N);
    std::vector<rules::map::MapObject> objects;
    for (std::int32_t y = 0; y < N; ++y) {
        for (std::int32_t x = 0; x < N; ++x) {
            const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                                    static_cast<std::uint32_t>(y) * 19349663u;
            codes[static_cast<std::size_t>(y) * N + x] =
                static_cast<std::uint8_t>((x / 32 + y / 32) % 7 == 0 ? 1 : 5 + h % 3);
            if (h % 5 == 0) {
                rules::map::MapObject o;
                o.x = x;
                o.y = y;
                o.kind = static_cast<std::uint8_t>(h % 3 == 0 ? 5 : 9 + h % 3);
                o.number = static_cast<std::uint8_t>(h % 3 == 0 ? 10 : h % 7);
                objects.push_back(o);
            }
        }
    }
    g.world.map = rules::map::TileMap::from_codes(rules::map::Grid::Square, N, N, std::move(codes),
                                                  std::move(objects));
    g.world.locations.clear();
    g.world.armies.clear();
    g.fog = rules::fog::for_scenario(g.world.map, std::span<const rules::fog::RevealPoint>{}, true);
    for (std::int32_t y = 0; y < N; y += 8)
        for (std::int32_t x = 0; x < N; x += 8) g.fog.reveal(x, y, 6);
    g.pos = g.world.map.center(128, 128);
    return g;
}

// A test install with a picture for every map object of the games: massifs
// wide, trees tall, plants small, each with a margin around its opaque box.
// Made in a folder of its own in `under`, a folder of the caller's process
// (a test's TempDir, a benchmark's own folder).
class Art {
  public:
    Art(const std::vector<const rules::game::Game*>& games, const fs::path& under) {
        std::set<std::pair<std::uint32_t, std::uint32_t>> pictures;
        for (const rules::game::Game* g : games)
            for (const auto& o : g->world.map.objects) pictures.insert({o.kind, o.number});
        std::vector<art_test::Object> list;
        for (const auto& [kind, number] : pictures) {
            const auto w = static_cast<std::uint16_t>(kind <= 8 ? 40 + number % 3 * 8 : 20);
            const auto h = static_cast<std::uint16_t>(kind <= 8 ? 28 : kind <= 11 ? 30 : 10);
            list.push_back({kind, number, w, h, {2, 2, w - 2u, h - 1u}, 0, 2 + kind});
        }
        const art_test::enc::Bytes bytes = art_test::objects_file(list);
        static int made = 0;
        root_ = under / ("object-frame-" + std::to_string(made++));
        const fs::path at = root_ / "Graphics/Objects/Objects.ugs";
        fs::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ka::install::KaInstall install;
        install.root = root_;
        ui::ka_art::Ports ports;
        ports.building_cards = [] { return false; };
        art_.emplace(ui::ka_art::KaArt::load(install, ports));
    }
    ~Art() {
        art_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;
    const ui::ka_art::KaArt* get() const { return &*art_; }

  private:
    fs::path root_;
    std::optional<ui::ka_art::KaArt> art_;
};

// The camera over the hero (moved by `shift` cells), flat or tilted, at
// `zoom` (1: 32 pixels a cell at the display scale 1 / 0.9375).
inline wv::Camera camera(const rules::game::Game& game, bool tilted, float zoom = 1.0f,
                         gfx::Vec2 shift = {}) {
    const auto [x, y] = rules::game::hero_shown_point(game);
    wv::Camera::Inputs in;
    in.tilt = tilted;
    return wv::Camera::looking_in(in, game, zoom, {x + shift.x, y + shift.y}, SCREEN);
}

inline double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One frame of the object pass alone, in the camera's view, inside a sprite
// session, as the scene runs it; gives the CPU seconds of the pass itself.
inline double draw_objects(const rules::game::Game& game, const ui::ka_art::KaArt* art,
                           const wv::Camera& camera, wv::layers::FastModes modes) {
    double spent = 0.0;
    const auto step = [&](const wv::Camera& c) {
        const wv::FrameCtx ctx = wv::FrameCtx::of(c);
        const wv::SceneArgs args{};
        const wv::Layer layer{game, art, c, args, ctx};
        const wv::ViewRange range = wv::view_range(c, game.world.map.width, game.world.map.height);
        const wv::ViewKey key = wv::view_key(game, c, range);
        wv::Candidates cand;
        wv::find_candidates(game, c, range, key, cand);
        std::vector<wv::Item> items;
        std::vector<wv::ObjMemo::Entry> fresh;
        auto hill = [](std::uint32_t) {};
        wv::object_entries(game, c, cand, items, fresh, hill);
        wv::rest_of_list(game, art, c, range, key, nullptr, cand, fresh, items);
        std::vector<ui::static_draw::Entry> entries;
        for (const wv::Item& item : items) {
            const auto* object = std::get_if<wv::item::Object>(&item.second);
            entries.push_back({object != nullptr, object != nullptr ? object->index : 0});
        }
        ui::static_draw::Pass pass =
            ui::static_draw::begin(std::nullopt, c.tilt ? 1 : 0, entries, false);
        ui::sharp::session_pass(false, std::nullopt, [&] {
            const double start = thread_seconds();
            wv::layers::draw_items(layer, items, pass, modes);
            spent = thread_seconds() - start;
        });
        pass.finish(game.world.map.objects.size());
    };
    wv::in_view(camera, step);
    return spent;
}

}  // namespace object_frame
