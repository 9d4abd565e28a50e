/*
 * Writes a small install into a temporary folder and supplies the fakes a KaArt works against.
 * SetUp makes the folder and points the install at it, put and write_full fill it through the
 * encoders, and holder then loads a KaArt whose ports lead back to the fixture's own members. A
 * test therefore steers the holder, and reads what it did, through the shared texture factory and
 * depth port. DepthFake hands out a FakeService and keeps a plain pointer to it, so a test can
 * queue results and look at the submitted jobs.
 */
#include "ui/art/ka_art/art_fixture.h"

namespace art_test {

// The search resumes one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

enc::Bytes figure_file(std::uint32_t frames, std::uint16_t side, std::optional<std::uint32_t> odd) {
    enc::Bytes out;
    for (std::uint32_t k = 0; k < frames; ++k) {
        const std::uint16_t w = odd && *odd == k ? side - 1 : side;
        // Red and green together carry the frame number, so frames can be told apart by colour:
        // frame 37 has red 5 and green 2.
        enc::append(out, frame(w, side, [k](std::uint32_t x, std::uint32_t) {
                        // A transparent left column, the rest coloured by frame.
                        return std::array<unsigned, 4>{x == 0 ? 0u : 15u, k % 16, k / 16, 9};
                    }));
    }
    return out;
}

std::vector<std::uint16_t> object_words(std::uint16_t w, std::uint16_t h,
                                        std::array<std::uint32_t, 4> box, unsigned shade) {
    std::vector<std::uint16_t> words;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // The box is half open: {2, 1, 6, 5} covers columns 2 to 5 and rows 1 to 4, which is
            // 16 opaque pixels, and an all-zero box covers none.
            const bool in = x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
            words.push_back(enc::ugs_word(in ? 15 : 0, shade, (x + y) % 16, 3));
        }
    }
    return words;
}

enc::Bytes objects_file(const std::vector<Object>& objects) {
    enc::Bytes out;
    for (const Object& o : objects) {
        enc::append(out, enc::object_record(o.first, o.second, 0, o.w, o.h, enc::Bytes(o.extra, 0),
                                            object_words(o.w, o.h, o.box, o.shade)));
    }
    return out;
}

// The order matters, because tests name these sprites by position: 0 and 1 are the decorations, 2
// and 3 the buildings. The step of extra from 0 to 4 separates the two kinds.
std::vector<Object> default_objects() {
    return {
        {1, 1, 8, 6, {2, 1, 6, 5}, 0, 4},
        {1, 2, 5, 5, {0, 0, 5, 5}, 0, 6},
        {3, 1, 12, 10, {1, 1, 11, 9}, 4, 7},
        {3, 2, 6, 9, {0, 0, 0, 0}, 4, 8},  // a building without a visible pixel
    };
}

ka::cards::Card one_card() {
    ka::cards::Card c;
    c.verts = {{0, 0}, {4, 0}, {4, 4}};
    c.tris = {0, 1, 2};
    c.foot = {2, 4};
    return c;
}

std::optional<ui::ka_art::Cards> DepthFake::cached(const Image& picture) {
    const auto it = cache.find(ka::cards::sprite_key(picture));
    if (it == cache.end()) return std::nullopt;
    return it->second;
}

bool FakeService::submit(depth::queue::Job job) {
    // A refused job changes neither the flight count nor the recorded jobs. With accept at 2, two
    // jobs are taken and the third is refused.
    if (accept == 0) return false;
    --accept;
    ++flight;
    jobs.push_back(std::move(job));
    return true;
}

std::vector<depth::queue::Done> FakeService::drain() {
    // The minimum keeps the unsigned count from wrapping when a test queues more results than jobs
    // were submitted: 1 in flight and 3 results leave 0.
    flight -= std::min(flight, results.size());
    return std::exchange(results, {});
}

std::optional<fs::path> DepthFake::model_file() {
    ++model_asks;
    return model;
}

std::unique_ptr<ui::ka_art::DepthService> DepthFake::start(const fs::path&,
                                                           std::optional<fs::path>) {
    ++starts;
    auto s = std::make_unique<FakeService>();
    s->port = this;
    // The limits are copied here, so a test must set next_accept and next_cap before the service
    // is started.
    s->accept = next_accept;
    s->cap = next_cap;
    // A non-owning pointer, valid just as long as the caller keeps the returned service.
    service = s.get();
    return s;
}

void ArtTest::SetUp() {
    root = tmp.path() / "Kovendar";
    fs::create_directories(root / "Graphics");
    install.root = root;
}

void ArtTest::TearDown() {
    // Runs before the fixture's members are destroyed, so the preloader is idle by the time the
    // temporary folder goes.
    store.wait_idle();
}

void ArtTest::put(const std::string& relative, const enc::Bytes& bytes) const {
    const fs::path at = root / relative;
    fs::create_directories(at.parent_path());
    testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
}

void ArtTest::write_full() {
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
                // Red and green give the position and blue the terrain code, so a single pixel
                // tells which file it came from.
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
    // The sheets above have three frames, so the 7 of the last pair lies past their end.
    install.unit_frames = {{21, 0}, {26, 1}, {99, 7}};
    install.artefacts.resize(2);
    install.artefacts[0].global_index = 1;
    install.artefacts[1].global_index = 2;
}

ui::ka_art::KaArt ArtTest::holder() {
    ui::ka_art::Ports ports;
    ports.textures = textures;
    ports.store = &store;
    // Each reading moves the clock on by one millisecond, so two readings are never equal. The
    // lambdas capture the fixture, which must outlive the holder.
    ports.now = [this] {
        now += std::chrono::milliseconds(1);
        return now;
    };
    ports.depth = depth;
    // Read at each call, so a test can flip the switch after loading.
    ports.building_cards = [this] { return cards_switch; };
    return ui::ka_art::KaArt::load(install, ports);
}

const gfx::RecordingTextures::Made& ArtTest::made(const gfx::Texture& t) const {
    const auto* m = textures->find(t.id());
    if (!m) throw std::runtime_error("not made by the fake");
    return *m;
}

}  // namespace art_test
