// Static map geometry: the world map's decorations recorded once into
// immutable GPU buffers and, in later frames with the same view, runs of
// consecutive decorations replaced by one indexed draw from those buffers.
// Off unless MORVEK_STATIC_DRAW is on; steps aside while the replay floor or
// the retained sprite passes are in use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "gfx/batch.h"
#include "runtime/local.h"

namespace ui::static_draw {

// A chunk holds at most this many vertices (16-bit indices).
inline constexpr std::size_t CHUNK_VERTICES = 65536;

// The batcher the decorations are drawn into and the GPU buffers' owner;
// the window's by default.
class Target {
  public:
    virtual ~Target() = default;
    virtual gfx::Batcher& batcher() = 0;
    virtual gfx::StaticGeometry upload(std::span<const gfx::Vertex> vertices,
                                       std::span<const std::uint16_t> indices) = 0;
    virtual void release(const gfx::StaticGeometry& geometry) = 0;
};
Target& window_target();

// What the view's decorations are recorded under: a list and a byte,
// compared together.
struct Key {
    std::vector<std::uint64_t> list;
    std::uint8_t byte = 0;
    bool operator==(const Key&) const = default;
};

namespace span {
struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Piece {
    std::uint32_t state = 0;
    std::uint32_t chunk = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool operator==(const Piece&) const = default;
};
struct Refused {
    bool operator==(const Refused&) const = default;
};
}  // namespace span
// Where an object's indices lie in its chunk.
using Span = std::variant<span::Refused, span::Empty, span::Piece>;

// One recorded object: its state, its vertices and its indices relative to
// its first vertex.
struct Captured {
    gfx::DrawState state;
    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
};
namespace capture {
struct Empty {};
struct Taken {
    std::unique_ptr<Captured> piece;
};
struct Refused {};
}  // namespace capture
using Capture = std::variant<capture::Empty, capture::Taken, capture::Refused>;

namespace step {
struct Live {
    bool operator==(const Live&) const = default;
};
struct Begin {
    std::uint32_t run = 0;
    std::uint32_t state = 0;
    bool operator==(const Begin&) const = default;
};
struct Inside {
    std::uint32_t run = 0;
    bool operator==(const Inside&) const = default;
};
struct End {
    std::uint32_t run = 0;
    std::uint32_t chunk = 0;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    bool operator==(const End&) const = default;
};
}  // namespace step
using Step = std::variant<step::Live, step::Begin, step::Inside, step::End>;

// An entry of the frame's drawing list, in drawing order.
struct Entry {
    bool capturable = false;
    std::uint32_t object = 0;
    bool operator==(const Entry&) const = default;
};

struct Record {
    Key key;
    std::vector<Span> spans;  // by object index
    std::vector<gfx::DrawState> states;
    std::vector<gfx::StaticGeometry> geometries;  // one per chunk
    // The steps last planned from the spans, and the list they were
    // planned for: a frame with the same list reuses them.
    std::vector<Entry> planned_for;
    std::shared_ptr<const std::vector<Step>> planned;
};

struct Store {
    std::vector<std::pair<std::uint64_t, gfx::StaticGeometry>> retired;  // by batch epoch
    std::optional<Key> last_key;
    std::optional<Record> record;
};

inline constinit local::Local<Store> STORE{[] { return Store{}; }};

namespace mode {
struct Off {};
struct Settling {};
struct Recording {
    Key key;
    std::vector<std::pair<std::uint32_t, Capture>> captures;
};
struct Replaying {
    std::shared_ptr<const std::vector<Step>> steps;  // one per entry of the list
};
}  // namespace mode
using Mode = std::variant<mode::Off, mode::Settling, mode::Recording, mode::Replaying>;

// A draw callback passed down without being copied or wrapped.
class DrawRef {
  public:
    template <class F>
    DrawRef(F& draw)  // NOLINT(google-explicit-constructor)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(draw)))),
          call_([](void* f) { (*static_cast<F*>(f))(); }) {}
    void operator()() const { call_(object_); }

  private:
    void* object_;
    void (*call_)(void*);
};

class Pass {
  public:
    Pass(Mode mode, Target& target);

    const Mode& mode() const { return mode_; }
    std::optional<std::uint32_t> broken_run() const { return broken_run_; }

    // Draws, records or skips the object at this position of the list. An
    // object inside an unbroken replayed run returns at once.
    template <class F>
    void object(std::size_t position, bool capturable, std::uint32_t object, F&& draw) {
        if (position < step_count_) {
            const auto* inside = std::get_if<step::Inside>(&steps_[position]);
            if (inside != nullptr && broken_run_ != inside->run) return;
        }
        object_with(position, capturable, object, DrawRef(draw));
    }
    // Ends the pass; a recording pass builds and stores its record.
    void finish(std::size_t object_count);

  private:
    void object_with(std::size_t position, bool capturable, std::uint32_t object, DrawRef draw);

    Mode mode_;
    Target* target_;
    std::optional<std::uint32_t> broken_run_;
    const Step* steps_ = nullptr;  // a replaying pass's steps
    std::size_t step_count_ = 0;
};

// Starts the frame's pass (the list as `object` will be called with).
Pass begin(std::optional<std::span<const std::uint64_t>> key, std::uint8_t key_byte,
           std::span<const Entry> list, bool veto, Target& target = window_target());

// The steps of a replayed frame.
std::vector<Step> plan(std::span<const Span> spans, std::span<const Entry> list);

}  // namespace ui::static_draw
