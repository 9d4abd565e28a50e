// The depth model on this build's runtime, with a small half-precision model
// written at test time by the ONNX Python package.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "depth/model.h"
#include "ka/gfx.h"
#include "support/support.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that Python starts
// with the test's own environment.
extern char** environ;

namespace {
namespace depth_runtime_tests {

using depth::model::DepthModel;
using testing_support::TempDir;
using testing_support::write_file;

// y = mean over the channels of half(x) · a + b + c, where a is stored as raw
// data, b in the 32-bit integer list and c is a Constant node.
constexpr const char* MAKE_MODEL = R"(
import sys, numpy as np
from onnx import helper, numpy_helper, save, TensorProto
a = numpy_helper.from_array(np.array([0.5], dtype=np.float16), "a")
b = helper.make_tensor("b", TensorProto.FLOAT16, [1], [0.25])
assert a.raw_data and not b.raw_data and b.int32_data
c = helper.make_tensor("cv", TensorProto.FLOAT16, [1], [-1.0])
nodes = [
    helper.make_node("Cast", ["x"], ["x16"], to=10),
    helper.make_node("Mul", ["x16", "a"], ["m"]),
    helper.make_node("Add", ["m", "b"], ["s"]),
    helper.make_node("Constant", [], ["c"], value=c),
    helper.make_node("Add", ["s", "c"], ["t"]),
    helper.make_node("Cast", ["t"], ["t32"], to=1),
    helper.make_node("ReduceMean", ["t32"], ["y"], axes=[1], keepdims=0),
]
graph = helper.make_graph(
    nodes, "g", [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, "S", "S"])],
    [helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, "S", "S"])], [a, b])
save(helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)]), sys.argv[1])
)";

// The Python that the ONNX package of the system is installed for.
constexpr const char* PYTHON = "/usr/bin/python3";

// Writes the script into a folder of its own and runs it, so the model exists once the constructor
// returns. A failure is only recorded here, as a constructor cannot use the fatal ASSERT macros;
// the test then stops when loading fails.
struct Model {
    TempDir dir;
    std::filesystem::path path = dir / "model.onnx";
    Model() {
        const auto script = dir / "make.py";
        write_file(script, MAKE_MODEL);
        std::vector<std::string> words{PYTHON, script.string(), path.string()};
        std::vector<char*> argv;
        // argv points into the strings of words, so words must be complete before this loop and
        // outlive the spawn.
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Stays −1 if the spawn fails, so the check below fails too. After waitpid, 0 means a
        // normal exit with code 0.
        int status = -1;
        if (posix_spawn(&pid, PYTHON, nullptr, nullptr, argv.data(), environ) == 0) {
            waitpid(pid, &status, 0);
        }
        EXPECT_EQ(status, 0) << "the test model was not made (is python3-onnx installed?)";
    }
};

// What the model computes for one input tensor of an S × S picture.
std::vector<float> expected(const std::vector<float>& input, std::uint32_t size) {
    const std::size_t plane = std::size_t{size} * size;
    std::vector<float> out(plane);
    for (std::size_t i = 0; i < plane; ++i) {
        float sum = 0;
        // The same position is read from all three planes, with a = 0.5, b = 0.25 and c = −1: an
        // input of 1 in each channel gives −0.25.
        for (std::size_t c = 0; c < 3; ++c) sum += input[c * plane + i] * 0.5f + 0.25f - 1.0f;
        out[i] = sum / 3.0f;
    }
    return out;
}

void expect_near(const std::vector<float>& got, const std::vector<float>& want) {
    // Has to come before the loop, which indexes want by the length of got. A run that failed in a
    // thread shows up here as an empty result.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_NEAR(got[i], want[i], 1e-4) << "at " << i;
    }
}

ka::gfx::Image gradient(std::uint32_t w, std::uint32_t h) {
    auto image = ka::gfx::Image::blank(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &image.rgba[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 2);
            p[1] = static_cast<std::uint8_t>(y * 20);
            // The channels vary differently along x and y, so swapped axes or a wrong stride
            // change the result. Green wraps past 255: row 13 gives 260, stored as 4.
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
            // Every fifth column is transparent, so the blending with grey takes part in the
            // comparison.
            p[3] = x % 5 == 0 ? 0 : 255;
        }
    }
    return image;
}

TEST(DepthRuntime, WidenedHalfModelRunsOnEveryThread) {
    const Model model;
    auto plan = depth::model::load_plan(model.path, 8, *depth::model::onnx_runtime());
    ASSERT_TRUE(plan) << plan.error();
    std::vector<float> input(3 * 8 * 8);
    // The values reach 191/7, about 27.3. Halves lie 1/64 apart there, so a network still casting
    // to half precision would miss the 1e-4 that expect_near allows.
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i) / 7.0f;
    const auto want = expected(input, 8);

    // Each thread reads its own network of the one plan.
    std::vector<std::vector<float>> got(3);
    std::vector<std::thread> threads;
    for (auto& out : got) {
        // The capture refers to an element of got, not to the loop's own variable, and got no
        // longer grows. Each thread writes only its own element, so no lock is needed.
        threads.emplace_back([&] {
            // The second run checks that a network gives the same answer after it has been used.
            for (int run = 0; run < 2; ++run) {
                auto y = (*plan)->run(input);
                if (y) out = std::move(*y);
            }
        });
    }
    // All threads must be done before the results are read.
    for (auto& t : threads) t.join();
    for (const auto& out : got) expect_near(out, want);

    // The plan wants 3 × 8 × 8 = 192 values, and another length must give an error rather than a
    // result.
    EXPECT_FALSE((*plan)->run(std::vector<float>(5)));
}

TEST(DepthRuntime, PicturesRunAtTheSizeOfTheirLongerSide) {
    const Model model;
    const auto loaded = DepthModel::load(model.path);
    ASSERT_TRUE(loaded);
    struct Case {
        std::uint32_t w, h, size;
    };
    for (const auto& c : {Case{120, 40, 266}, Case{121, 10, 518}}) {
        const auto picture = gradient(c.w, c.h);
        // Repeats the steps of depth with the real helpers and puts expected in place of the
        // network. Blending comes before resizing, so the colours hidden under transparent pixels
        // cannot spread into their neighbours. The picture is stretched to a square, and the
        // result is scaled back to its own width and height.
        auto rgb = depth::model::over_grey(picture);
        rgb = depth::model::resize_catmull_rom(rgb, c.w, c.h, c.size, c.size);
        const auto net = expected(depth::model::input_tensor(rgb, c.size), c.size);
        expect_near(loaded->depth(picture),
                    depth::model::resize_bilinear(net, c.size, c.size, c.w, c.h));
    }
}

TEST(DepthRuntime, BytesThatAreNoNetworkAreRefused) {
    const TempDir dir;
    write_file(dir / "empty.onnx", "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DepthModel::load(dir / "empty.onnx"));
    const auto said = testing::internal::GetCapturedStderr();
    // Only the start of the message is compared, since the reason after it may be worded by the
    // runtime.
    EXPECT_EQ(said.rfind("depth model " + (dir / "empty.onnx").string() + ": ", 0), 0U) << said;
}

}  // namespace depth_runtime_tests
}  // namespace
