// The menu screens' backdrop: the castle picture over the window, enlarged
// to the window's pixel size on a worker (Lanczos-3, then an unsharp mask)
// and shown once ready; the flame over the menu ovals, the title art and the
// older game's version text.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "settings/choices.h"

namespace ui::main_menu {

// "Stretched" or "Cropped", translated.
std::string_view label(MenuFrame frame);
// This thread's menu frame (kept in step with the settings by the display follower).
MenuFrame menu_frame();

struct Services;

// The whole backdrop behind a screen.
void draw_backdrop();
// The main menu's, with the ovals' flame and the seasonal snow.
void draw_backdrop(Services& menu);

// The title flames' drawing time on this thread while the frame profiler is
// on: the left flame's, then the right one's.
inline constinit local::Local<std::array<std::chrono::nanoseconds, 2>> TITLE_FLAME_TIME{
    [] { return std::array<std::chrono::nanoseconds, 2>{}; }};

// One cell of a strip of equal cells, cross-faded into the next by `mix`.
void draw_flame_frames(const gfx::Texture& texture, gfx::Color colour, float cell_w, float cell_h,
                       std::uint32_t column, std::uint32_t a, std::uint32_t b, float mix,
                       const gfx::Rect& dest);

// The ovals' flame cells at `ms` milliseconds: the two cells and their alphas.
struct FlameCells {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    float alpha_a = 0.0f;
    float alpha_b = 0.0f;
    bool operator==(const FlameCells&) const = default;
};
FlameCells flame_cells(std::uint64_t ms);
// A cell's source corner in the 4 x 4 sheet, filled column by column.
gfx::Vec2 flame_source(std::uint32_t cell);

// The title's flames at `seconds`: current cell, next cell and mix.
struct TitleCells {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    float mix = 0.0f;
};
TitleCells title_cells(double seconds);

// The UI clock's seconds as the backdrop reads them.
double backdrop_seconds();

}  // namespace ui::main_menu

namespace ui::menu_backdrop {

// A request: the crop in picture pixels and the target size in window pixels.
struct Key {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::uint32_t target_w = 0;
    std::uint32_t target_h = 0;
    bool operator==(const Key&) const = default;
};

// No enlargement above this many pixels a side.
inline constexpr std::uint32_t MAX_SIDE = 8192;

using Pixels = std::vector<std::uint8_t>;
// A finished job's pixels; null when it produced none.
using Sent = std::shared_ptr<const Pixels>;
using Receiver = std::shared_ptr<base::Channel<Sent>>;

struct Job {
    Key key;
    Receiver receiver;
};

// Makes the GPU texture of a finished enlargement (tests: a handle only).
using TextureMaker =
    std::function<gfx::Texture(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t>)>;

struct State {
    enum class Made : std::uint8_t { Empty, None, Texture };
    Key key;
    Made made = Made::Empty;
    gfx::Texture texture;
    std::uint64_t generation = 0;
    std::optional<Job> job;

    // Drops the texture and any job when the install changed.
    void for_install(std::uint64_t install_generation);
    // Takes a finished job's answer without waiting.
    void collect(const TextureMaker& make);
    void collect();
};

inline constinit local::Local<State> STATE{[] { return State{}; }};

// The enlargement job of a request; none without the castle picture.
std::optional<Job> start(const Key& key);
// As start, over given pixels; `synchronous` runs it on the calling thread.
Job start_with(const Key& key, std::shared_ptr<const std::vector<std::uint8_t>> rgba,
               std::uint32_t picture_w, bool synchronous);

// Draws the enlargement over `dest` (window units) when one is ready for
// the crop and the window's pixel size; false: the caller draws the picture.
bool show(const gfx::Rect& crop, const gfx::Rect& dest);
// The target size of a destination at a DPI scale; none at 0 or above MAX_SIDE.
std::optional<std::array<std::uint32_t, 2>> target_size(const gfx::Rect& dest, float dpi);
// The request `show` would make; none when it draws nothing.
std::optional<Key> request(const gfx::Rect& crop, const gfx::Rect& dest, float dpi);
// `show`'s work on a state with the given generation and job starter;
// true when the state's texture answers the request.
bool advance(State& state, const Key& key, std::uint64_t generation,
             const std::function<std::optional<Job>(const Key&)>& starter,
             const TextureMaker& make);

// A 16-bit RGB image, rows from the top.
struct Image16 {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::vector<std::uint16_t> px;  // w x h x 3
    bool operator==(const Image16&) const = default;
};

enum class Axis : std::uint8_t { Horizontal, Vertical };

// The crop of an RGBA8 picture enlarged to the target size; none for an
// empty size or a crop outside the pixels.
std::optional<Pixels> enlarge(std::span<const std::uint8_t> rgba, std::uint32_t picture_w,
                              const Key& crop);
// Lanczos-3 along one axis to `size`.
Image16 resample(const Image16& in, std::uint32_t size, Axis axis);
// The kernel along one axis, edges repeating the border; an empty kernel gives black.
Image16 convolve(const Image16& in, std::span<const float> kernel, Axis axis);
// The unsharp mask's 13 blur taps.
const std::array<float, 13>& blur_taps();
// The taps in double precision, from the formula.
std::array<double, 13> blur_taps_exact();
// The tap search's count: the first odd n from 5 whose outer weight is below 1/65535.
std::uint32_t tap_search();

}  // namespace ui::menu_backdrop
