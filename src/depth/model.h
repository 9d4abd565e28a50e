// The depth model: an ONNX network run on a sprite picture to give a
// relative depth value per pixel (larger is nearer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace ka::gfx {
struct Image;
}

namespace depth::model {

// One network made runnable for input [1, 3, S, S]. Immutable: any number of
// threads may run it at once, each run with its own state.
class Plan {
  public:
    virtual ~Plan() = default;
    // Output 0 as 32-bit floats, or the runtime's description of a failure.
    virtual base::Result<std::vector<float>, std::string> run(
        std::span<const float> input) const = 0;
};
using PlanRef = std::shared_ptr<const Plan>;

// The ONNX inference runtime: builds a plan from a model's bytes (already
// rewritten to 32-bit floats) with input 0 fixed to [1, 3, size, size]. A
// runtime whose networks cannot be shared between threads keeps the bytes in
// the plan and builds one network per running thread.
class Runtime {
  public:
    virtual ~Runtime() = default;
    virtual base::Result<PlanRef, std::string> build(const std::string& model,
                                                     std::uint32_t size) const = 0;
};

// The runtime of this build: OpenCV's deep-network module.
std::shared_ptr<const Runtime> onnx_runtime();

inline constexpr std::uint32_t SMALL = 266;
inline constexpr std::uint32_t LARGE = 518;

// The most a model file is read up to: several times the published model.
inline constexpr std::uint64_t MODEL_CAP = std::uint64_t{512} << 20;

// Reads the model file (a regular file within MODEL_CAP; a pipe is refused
// without waiting), widens its half-precision parts and builds a plan.
base::Result<PlanRef, std::string> load_plan(const std::filesystem::path& path, std::uint32_t size,
                                             const Runtime& runtime);

// The 518 plan, loaded by the first picture that needs it.
struct LargeCell {
    std::once_flag once;
    PlanRef plan;  // null when its load failed
};

class DepthModel {
  public:
    // Loads the 266 plan; on failure writes "depth model {path}: {error}" to
    // standard error and gives nothing.
    static std::optional<DepthModel> load(const std::filesystem::path& path,
                                          std::shared_ptr<const Runtime> runtime = onnx_runtime());

    // The w × h depth map of a picture, row-major from the top; empty when it
    // cannot be made (empty or malformed picture, failed plan or run).
    std::vector<float> depth(const ka::gfx::Image& picture) const;

    std::filesystem::path path;
    PlanRef small;
    std::shared_ptr<LargeCell> large = std::make_shared<LargeCell>();
    std::shared_ptr<const Runtime> runtime;
};

// The picture composited over mid-grey, as w × h RGB bytes.
std::vector<std::uint8_t> over_grey(const ka::gfx::Image& picture);

// RGB bytes resized to `dw` × `dh` with a Catmull-Rom cubic (edges clamped).
std::vector<std::uint8_t> resize_catmull_rom(std::span<const std::uint8_t> rgb, std::uint32_t sw,
                                             std::uint32_t sh, std::uint32_t dw, std::uint32_t dh);

// The network input for an S × S RGB picture: three planes normalised with
// the ImageNet means and deviations.
std::vector<float> input_tensor(std::span<const std::uint8_t> rgb, std::uint32_t size);

// Half-pixel-centred bilinear resampling with clamped edges.
std::vector<float> resize_bilinear(std::span<const float> values, std::uint32_t sw,
                                   std::uint32_t sh, std::uint32_t dw, std::uint32_t dh);

}  // namespace depth::model
