/*
 * Runs a depth network on a sprite and returns one value per pixel. Loading prepares the small
 * network at once and leaves the large one to the first picture that needs it. A picture is laid
 * over grey, stretched to the network's square, turned into normalised planes and run, and the
 * output is resampled to the picture's own size. Failures in loading or running go to standard
 * error and come back as an empty result.
 */
#include "depth/model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "base/panic.h"
#include "base/regular_file.h"
#include "depth/onnx.h"
#include "ka/gfx.h"

namespace depth::model {
namespace {

constexpr float MEAN[3] = {0.485f, 0.456f, 0.406f};
constexpr float STD[3] = {0.229f, 0.224f, 0.225f};
constexpr std::uint32_t SMALL_SIDE = 120;  // longer sides up to this run at 266

// The line must bring its own newline, since fputs adds none.
void say(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

}  // namespace

// Reads the file anew on each call. The large plan is built from the same path later, so the file
// has to remain there after the small plan is loaded.
base::Result<PlanRef, std::string> load_plan(const std::filesystem::path& path, std::uint32_t size,
                                             const Runtime& runtime) {
    const auto bytes = base::read_regular(path, MODEL_CAP);
    if (!bytes) return base::err(bytes.error().text());
    auto widened = onnx::widen_halves(*bytes);
    if (!widened) return base::err("not an ONNX model: " + widened.error());
    return runtime.build(*widened, size);
}

// runtime must not be null: it is dereferenced here and kept for the large plan. Copies of the
// model share one LargeCell, so the large plan is loaded once for them together.
std::optional<DepthModel> DepthModel::load(const std::filesystem::path& path,
                                           std::shared_ptr<const Runtime> runtime) {
    auto plan = load_plan(path, SMALL, *runtime);
    if (!plan) {
        say(fmt::format("depth model {}: {}\n", path.string(), plan.error()));
        return std::nullopt;
    }
    DepthModel model;
    model.path = path;
    model.small = std::move(*plan);
    model.runtime = std::move(runtime);
    return model;
}

std::vector<float> DepthModel::depth(const ka::gfx::Image& picture) const {
    const std::uint32_t w = picture.width;
    const std::uint32_t h = picture.height;
    // Widening to size_t before multiplying keeps large sides from wrapping in 32 bits.
    if (w == 0 || h == 0 || picture.rgba.size() != std::size_t{w} * h * 4) return {};
    // The longer side decides: 120 × 80 runs at 266, 121 × 40 at 518.
    const std::uint32_t size = std::max(w, h) <= SMALL_SIDE ? SMALL : LARGE;
    PlanRef plan = small;
    if (size == LARGE) {
        // Threads arriving during the load wait for it. A load that returns an error also uses up
        // the flag, so it is reported once and not retried; the plan stays null and later large
        // pictures give an empty map.
        std::call_once(large->once, [&] {
            auto loaded = load_plan(path, LARGE, *runtime);
            if (loaded) {
                large->plan = std::move(*loaded);
            } else {
                say(fmt::format("depth model {} at {} px: {}\n", path.string(), LARGE,
                                loaded.error()));
            }
        });
        plan = large->plan;
    }
    if (!plan) return {};

    auto rgb = over_grey(picture);
    // The sides are scaled separately, so a picture that is not square is distorted for the
    // network; the final resampling undoes this.
    if (w != size || h != size) rgb = resize_catmull_rom(rgb, w, h, size, size);
    const auto output = plan->run(input_tensor(rgb, size));
    if (!output) {
        say(fmt::format("depth model run: {}\n", output.error()));
        return {};
    }
    // resize_bilinear panics on a wrong count, so an unexpected output size is turned away here.
    if (output->size() != std::size_t{size} * size) return {};
    return resize_bilinear(*output, size, size, w, h);
}

// Blending replaces whatever colour a fully transparent pixel holds with 128. At alpha 51 a value
// of 200 gives 200·0.2 + 128·0.8 = 142.4, stored as 142. Pixels beyond a short buffer stay 0.
std::vector<std::uint8_t> over_grey(const ka::gfx::Image& picture) {
    const std::size_t pixels = std::size_t{picture.width} * picture.height;
    std::vector<std::uint8_t> rgb(pixels * 3);
    for (std::size_t i = 0; i < pixels && i * 4 + 3 < picture.rgba.size(); ++i) {
        const float t = static_cast<float>(picture.rgba[i * 4 + 3]) / 255.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            const float v = static_cast<float>(picture.rgba[i * 4 + c]) * t + (1.0f - t) * 128.0f;
            rgb[i * 3 + c] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
        }
    }
    return rgb;
}

// Reorders interleaved RGB into planes: at size 266 a plane has 70756 values, so the first pixel's
// green lands at index 70756. A red byte of 255 becomes (1 − 0.485) / 0.229, about 2.25.
std::vector<float> input_tensor(std::span<const std::uint8_t> rgb, std::uint32_t size) {
    const std::size_t plane = std::size_t{size} * size;
    std::vector<float> input(plane * 3);
    for (std::size_t i = 0; i < plane && i * 3 + 2 < rgb.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            input[c * plane + i] = (static_cast<float>(rgb[i * 3 + c]) / 255.0f - MEAN[c]) / STD[c];
        }
    }
    return input;
}

std::vector<float> resize_bilinear(std::span<const float> values, std::uint32_t sw,
                                   std::uint32_t sh, std::uint32_t dw, std::uint32_t dh) {
    struct Tap {
        std::size_t i0, i1;
        float f;
    };
    // Positions and weights are worked out once per axis. From 2 samples to 4 the positions are 0
    // (clamped from −0.25), 0.25, 0.75 and 1.25, so the values 0 and 10 become 0, 2.5, 7.5 and 10;
    // at the last one both taps are the edge sample.
    const auto taps = [](std::uint32_t source, std::uint32_t target) {
        std::vector<Tap> out(target);
        for (std::uint32_t t = 0; t < target; ++t) {
            const double s = std::max(0.0, (t + 0.5) * source / target - 0.5);
            const auto i0 =
                std::min<std::size_t>(static_cast<std::size_t>(std::floor(s)), source - 1);
            const auto i1 = std::min<std::size_t>(i0 + 1, source - 1);
            out[t] = {i0, i1, static_cast<float>(s - static_cast<double>(i0))};
        }
        return out;
    };
    // Comes before the taps, where source − 1 would wrap for an empty source. An empty source is
    // accepted when the target is empty as well.
    if (values.size() != std::size_t{sw} * sh || ((sw == 0 || sh == 0) && dw != 0 && dh != 0)) {
        base::panic("resize_bilinear: the values are not a whole source picture");
    }
    std::vector<float> out;
    const auto xs = taps(sw, dw);
    const auto ys = taps(sh, dh);
    out.reserve(std::size_t{dw} * dh);
    for (const auto& y : ys) {
        for (const auto& x : xs) {
            const auto at = [&](std::size_t i, std::size_t j) { return values[j * sw + i]; };
            const float top = at(x.i0, y.i0) * (1.0f - x.f) + at(x.i1, y.i0) * x.f;
            const float bottom = at(x.i0, y.i1) * (1.0f - x.f) + at(x.i1, y.i1) * x.f;
            out.push_back(bottom * y.f + top * (1.0f - y.f));
        }
    }
    return out;
}

}  // namespace depth::model
