/*
 * Tests the path from model file to depth values without a real network. The small protocol-buffer
 * writer builds a model with half-precision weights, widen_halves turns it into single precision,
 * and the reader takes the result apart again. For DepthModel a FakeRuntime stands behind the
 * loader, records what it is asked to build and hands out RedPlans, whose output is simply the red
 * input plane. Expected depths can therefore be worked out by hand from the picture's colour.
 */
#include "depth/model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "depth/onnx.h"
#include "ka/gfx.h"
#include "support/support.h"

namespace {
namespace depth_model_tests {

using depth::model::DepthModel;
using testing_support::TempDir;
using testing_support::write_file;

// Protocol-buffer writing and reading for the test's own model files.
void varint(std::string& out, std::uint64_t v) {
    // Seven bits go out at a time, lowest first, with the top bit set while more follow: 300
    // becomes AC 02. Zero still writes one byte.
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
std::string num(std::uint32_t field, std::uint64_t v) {
    std::string out;
    // The key is the field number shifted by three, with wire type 0 in the low bits: num(2, 10)
    // gives the bytes 10 0A.
    varint(out, std::uint64_t{field} << 3);
    varint(out, v);
    return out;
}
std::string len(std::uint32_t field, const std::string& payload) {
    std::string out;
    // Wire type 2 marks a payload with its length in front: len(4, "Cast") gives 22 04 and then
    // the four letters. Messages nest because a finished message is just another payload.
    varint(out, std::uint64_t{field} << 3 | 2);
    varint(out, payload.size());
    return out + payload;
}
std::string halves(std::initializer_list<std::uint16_t> values) {
    std::string out;
    for (const auto v : values) {
        // Raw tensor data is little-endian whatever the machine, so 0x3C00 is written as 00 3C.
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    }
    return out;
}
std::string floats(std::initializer_list<float> values) {
    std::string out;
    for (const float f : values) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
    }
    return out;
}

// The fields of one message: number → payloads (varints as their decimal).
std::multimap<std::uint32_t, std::string> fields(std::string_view in) {
    std::multimap<std::uint32_t, std::string> out;
    // Takes its bytes off the front of the shared view, so the calls below must follow the order
    // of the stream. It needs a whole message, since front() requires a byte to be left.
    const auto read_varint = [&] {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = static_cast<std::uint8_t>(in.front());
            in.remove_prefix(1);
            v |= std::uint64_t{b & 0x7FU} << shift;
            if ((b & 0x80) == 0) return v;
        }
    };
    while (!in.empty()) {
        const auto tag = read_varint();
        const auto field = static_cast<std::uint32_t>(tag >> 3);
        // Only wire types 0 and 2 are told apart, the two that num and len write.
        if ((tag & 7) == 0) {
            out.emplace(field, std::to_string(read_varint()));
        } else {
            const auto n = read_varint();
            out.emplace(field, std::string(in.substr(0, n)));
            in.remove_prefix(n);
        }
    }
    return out;
}
std::vector<std::string> all(const std::multimap<std::uint32_t, std::string>& m,
                             std::uint32_t field) {
    std::vector<std::string> out;
    // A multimap keeps equal keys in the order they were inserted, so the results follow the file.
    // The tests rely on this when they index nodes and weights.
    for (auto [it, end] = m.equal_range(field); it != end; ++it) out.push_back(it->second);
    return out;
}

TEST(DepthOnnx, HalfToFloatIsExact) {
    struct Case {
        std::uint16_t half;
        float value;
    };
    const float inf = INFINITY;
    // Covers zero, normal numbers, the largest finite value, both ends of the subnormal range and
    // the infinities. For example 0x8200 has 512 in its fraction and no exponent, so it is −512 ×
    // 2^-24 = −2^-15.
    for (const Case& c :
         {Case{0x0000, 0.0f}, Case{0x3C00, 1.0f}, Case{0xC000, -2.0f},
          Case{0x3555, 0.333251953125f}, Case{0x7BFF, 65504.0f}, Case{0x0400, 0x1p-14f},
          Case{0x0001, 0x1p-24f}, Case{0x03FF, 1023 * 0x1p-24f}, Case{0x8200, -0x1p-15f},
          Case{0x7C00, inf}, Case{0xFC00, -inf}}) {
        // Bits are compared because == would take −0 for 0 and would never match a NaN.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(depth::onnx::half_to_float(c.half)),
                  std::bit_cast<std::uint32_t>(c.value))
            << std::hex << c.half;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(depth::onnx::half_to_float(0x8000)), 0x80000000U);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(depth::onnx::half_to_float(0x7E00)), 0x7FC00000U);
    // A NaN keeps its sign and its fraction, moved up by 13 bits: 1 becomes 0x2000. The quiet bit
    // is not added.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(depth::onnx::half_to_float(0xFC01)), 0xFF802000U);
}

// A graph with both storage forms of half weights, a cast to half, a half
// constant, and parts that must stay as they are.
std::string half_model() {
    // In ONNX, element type 10 is half precision and 1 is single. This tensor has its two values
    // as four raw bytes.
    const std::string raw_init =
        len(8, "w_raw") + num(1, 2) + num(2, 10) + len(9, halves({0x3C00, 0x0001}));
    // The other storage form puts each half into the 32-bit integer list as a number of its own,
    // packed as varints.
    std::string packed;
    varint(packed, 0x7C00);
    varint(packed, 0xC000);
    const std::string list_init = len(8, "w_list") + num(2, 10) + len(5, packed);
    const std::string float_init = len(8, "w_float") + num(2, 1) + len(9, floats({0.5f}));
    const std::string cast =
        len(1, "x") + len(2, "y") + len(4, "Cast") + len(5, len(1, "to") + num(3, 10) + num(20, 2));
    const std::string constant =
        len(2, "c") + len(4, "Constant") +
        len(5, len(1, "value") + len(5, num(2, 10) + len(9, halves({0x4000}))) + num(20, 4));
    // Carries the same attribute as the cast but is no cast, so it must come through unchanged.
    const std::string other = len(4, "Mul") + len(5, len(1, "to") + num(3, 10));
    const std::string graph = len(1, cast) + len(1, constant) + len(1, other) + len(2, "g") +
                              len(5, raw_init) + len(5, list_init) + len(5, float_init);
    return num(1, 8) + len(2, "maker") + len(7, graph) + len(8, num(2, 17));
}

TEST(DepthOnnx, HalvesBecomeSinglePrecision) {
    const auto widened = depth::onnx::widen_halves(half_model());
    ASSERT_TRUE(widened) << widened.error();
    const auto model = fields(*widened);
    EXPECT_EQ(all(model, 1), std::vector<std::string>{"8"});
    EXPECT_EQ(all(model, 2), std::vector<std::string>{"maker"});
    EXPECT_EQ(all(model, 8), std::vector<std::string>{num(2, 17)});
    const auto graph = fields(all(model, 7).at(0));

    const auto inits = all(graph, 5);
    ASSERT_EQ(inits.size(), 3U);
    const auto raw = fields(inits[0]);
    EXPECT_EQ(all(raw, 2), std::vector<std::string>{"1"});
    // The element type, the data and the cast targets have to change together; a tensor marked
    // single with two-byte values would have the wrong length for its shape.
    EXPECT_EQ(all(raw, 9), std::vector<std::string>{floats({1.0f, 0x1p-24f})});
    EXPECT_EQ(all(raw, 1), std::vector<std::string>{"2"});
    const auto list = fields(inits[1]);
    EXPECT_EQ(all(list, 2), std::vector<std::string>{"1"});
    EXPECT_EQ(all(list, 9), std::vector<std::string>{floats({INFINITY, -2.0f})});
    // The integer list has to go once its values are raw data, or the tensor would hold them in
    // two forms.
    EXPECT_TRUE(all(list, 5).empty());
    // Compared as whole bytes, so even the order of the fields must survive.
    EXPECT_EQ(inits[2], len(8, "w_float") + num(2, 1) + len(9, floats({0.5f})));

    const auto nodes = all(graph, 1);
    ASSERT_EQ(nodes.size(), 3U);
    const auto cast_to = fields(all(fields(nodes[0]), 5).at(0));
    EXPECT_EQ(all(cast_to, 3), std::vector<std::string>{"1"});
    EXPECT_EQ(all(cast_to, 20), std::vector<std::string>{"2"});
    // Goes down node, attribute and tensor: field 5 is the attribute within the node and then the
    // tensor within the attribute.
    const auto value = fields(all(fields(all(fields(nodes[1]), 5).at(0)), 5).at(0));
    EXPECT_EQ(all(value, 2), std::vector<std::string>{"1"});
    EXPECT_EQ(all(value, 9), std::vector<std::string>{floats({2.0f})});
    // Only casts have their target rewritten.
    EXPECT_EQ(nodes[2], len(4, "Mul") + len(5, len(1, "to") + num(3, 10)));
}

TEST(DepthOnnx, BrokenBytesAreRefused) {
    const std::string model = half_model();
    // The model ends in a four-byte field; without the last three bytes only its key is left, with
    // no length behind it.
    EXPECT_FALSE(depth::onnx::widen_halves(model.substr(0, model.size() - 3)));
    // Every byte says that another one follows, so the number never ends.
    EXPECT_FALSE(depth::onnx::widen_halves("\xff\xff\xff"));
    // Three bytes are no whole number of halves.
    EXPECT_FALSE(depth::onnx::widen_halves(len(7, len(5, num(2, 10) + len(9, "abc")))));
    EXPECT_TRUE(depth::onnx::widen_halves(""));
}

// A plan whose output is the red input plane, or a failure.
class RedPlan final : public depth::model::Plan {
  public:
    RedPlan(std::uint32_t size, bool fails, std::size_t trim)
        : size_(size), fails_(fails), trim_(trim) {}
    base::Result<std::vector<float>, std::string> run(std::span<const float> input) const override {
        ++runs;
        if (fails_) return base::err(std::string("out of memory"));
        const std::size_t plane = std::size_t{size_} * size_;
        if (input.size() != plane * 3) return base::err(std::string("bad input"));
        // The input holds three planes one after the other, red first. A trim above zero makes the
        // output too short on purpose, and must not exceed the plane.
        return std::vector<float>(input.begin(), input.begin() + static_cast<long>(plane - trim_));
    }
    // Mutable because run is const; shows whether a picture got as far as the plan.
    mutable int runs = 0;

  private:
    std::uint32_t size_;
    bool fails_;
    std::size_t trim_;
};

// Stands in for the inference library and notes each build request, failed ones included, since
// the size is stored before the refusal. run_fails and trim are copied into a plan when it is
// built, so setting them later affects only models loaded afterwards.
class FakeRuntime final : public depth::model::Runtime {
  public:
    base::Result<depth::model::PlanRef, std::string> build(const std::string& model,
                                                           std::uint32_t size) const override {
        sizes.push_back(size);
        last_model = model;
        if (size == 518 && !large_loads) return base::err(std::string("too big"));
        return std::make_shared<const RedPlan>(size, run_fails, trim);
    }
    mutable std::vector<std::uint32_t> sizes;
    mutable std::string last_model;
    bool large_loads = true;
    bool run_fails = false;
    std::size_t trim = 0;
};

ka::gfx::Image picture(std::uint32_t w, std::uint32_t h, std::uint8_t alpha) {
    auto image = ka::gfx::Image::blank(w, h);
    // Every pixel gets the same colour, so resizing up to the network and back cannot change the
    // values the tests expect.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 250;
        image.rgba[i + 1] = 10;
        image.rgba[i + 3] = alpha;
    }
    return image;
}

struct ModelFile {
    TempDir dir;
    std::filesystem::path path = dir / "m.onnx";
    ModelFile() { write_file(path, half_model()); }
};

TEST(DepthModel, LoadsTheSmallPlanFromTheWidenedModel) {
    const ModelFile file;
    auto runtime = std::make_shared<FakeRuntime>();
    const auto model = DepthModel::load(file.path, runtime);
    ASSERT_TRUE(model);
    // The 518 plan is not built at load but waits for a picture that needs it.
    EXPECT_EQ(runtime->sizes, std::vector<std::uint32_t>{266});
    EXPECT_EQ(runtime->last_model, *depth::onnx::widen_halves(half_model()));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(DepthModel::load(file.dir / "none.onnx", runtime));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "depth model " + (file.dir / "none.onnx").string() + ": No such file or directory\n");
}

// The file MORVEK_DEPTH_MODEL names as a pipe or a 3 GiB file: refused at
// once, nothing read, nothing built.
TEST(DepthModel, AModelFileThatIsNoRegularFileOrTooLongIsRefused) {
    const TempDir dir;
    // Nobody writes to this pipe, so an ordinary open for reading would block. The alarm set below
    // ends the process after 30 seconds in that case, and is cancelled once both files are
    // refused.
    ASSERT_EQ(::mkfifo((dir / "pipe.onnx").c_str(), 0600), 0);
    write_file(dir / "huge.onnx", "");
    std::filesystem::resize_file(dir / "huge.onnx", std::uintmax_t{3} << 30);
    const FakeRuntime runtime;
    ::alarm(30);
    const std::uint64_t before = testing_support::bytes_read();
    EXPECT_EQ(depth::model::load_plan(dir / "pipe.onnx", 266, runtime).error(),
              "not a regular file");
    EXPECT_EQ(depth::model::load_plan(dir / "huge.onnx", 266, runtime).error(),
              "the file is too long");
    // Less than 1 MiB may be read in all, so the length has to be judged without loading the file.
    EXPECT_LT(testing_support::bytes_read() - before, std::uint64_t{1} << 20);
    ::alarm(0);
    EXPECT_TRUE(runtime.sizes.empty());
}

TEST(DepthModel, InputSizeFollowsTheLongerSide) {
    const ModelFile file;
    auto runtime = std::make_shared<FakeRuntime>();
    const auto model = DepthModel::load(file.path, runtime);
    ASSERT_TRUE(model);
    // 120 is the last side length served at 266; 121 already needs 518.
    EXPECT_EQ(model->depth(picture(120, 40, 255)).size(), 120U * 40);
    EXPECT_EQ(runtime->sizes, std::vector<std::uint32_t>{266});
    EXPECT_EQ(model->depth(picture(121, 10, 255)).size(), 121U * 10);
    // Here the height is the longer side. The plan built for the picture before is used again, so
    // the list of sizes stays at two.
    EXPECT_EQ(model->depth(picture(10, 300, 255)).size(), 10U * 300);
    EXPECT_EQ(runtime->sizes, (std::vector<std::uint32_t>{266, 518}));
}

TEST(DepthModel, FailedLargePlanKeepsSmallPictures) {
    const ModelFile file;
    auto runtime = std::make_shared<FakeRuntime>();
    runtime->large_loads = false;
    const auto model = DepthModel::load(file.path, runtime);
    ASSERT_TRUE(model);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(model->depth(picture(200, 10, 255)).empty());
    EXPECT_TRUE(model->depth(picture(130, 10, 255)).empty());
    // Two pictures needed the large plan but one message and one attempt are expected: the failure
    // is remembered, not tried again for each picture.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "depth model " + file.path.string() + " at 518 px: too big\n");
    EXPECT_EQ(runtime->sizes, (std::vector<std::uint32_t>{266, 518}));
    EXPECT_EQ(model->depth(picture(20, 10, 255)).size(), 200U);
}

TEST(DepthModel, TransparentPixelsEnterAsGrey) {
    const ModelFile file;
    const auto model = DepthModel::load(file.path, std::make_shared<FakeRuntime>());
    ASSERT_TRUE(model);
    // Fully transparent pixels count as 128 in each channel, then go through the mean and
    // deviation of the red plane.
    const float grey = (128.0f / 255.0f - 0.485f) / 0.229f;
    const float red = (250.0f / 255.0f - 0.485f) / 0.229f;
    for (const float v : model->depth(picture(7, 5, 0))) EXPECT_EQ(v, grey);
    for (const float v : model->depth(picture(7, 5, 255))) EXPECT_EQ(v, red);

    auto mixed = picture(2, 1, 255);
    // The second pixel becomes (255, 0, 7) at alpha 128 and is mixed with grey 128. Red is 255 ×
    // 128/255 + 128 × 127/255 = 191.75, rounded to 192; green gives 63.75 and blue 67.26, so 64
    // and 67.
    mixed.rgba[7] = 128;
    mixed.rgba[4] = 255;
    mixed.rgba[5] = 0;
    mixed.rgba[6] = 7;
    EXPECT_EQ(depth::model::over_grey(mixed), (std::vector<std::uint8_t>{250, 10, 0, 192, 64, 67}));
}

TEST(DepthModel, UnusablePicturesAndRunsGiveNothing) {
    const ModelFile file;
    auto runtime = std::make_shared<FakeRuntime>();
    const auto model = DepthModel::load(file.path, runtime);
    ASSERT_TRUE(model);
    // The cast holds because FakeRuntime builds nothing but RedPlans.
    const auto& plan = static_cast<const RedPlan&>(*model->small);
    auto short_one = picture(4, 4, 255);
    // 63 bytes are left where 4 × 4 pixels need 64.
    short_one.rgba.pop_back();
    EXPECT_TRUE(model->depth(short_one).empty());
    EXPECT_TRUE(model->depth(ka::gfx::Image{{}, 0, 5}).empty());
    EXPECT_EQ(plan.runs, 0);

    // The plan now returns 266 × 266 − 1 values, one too few for its square, and the result is
    // dropped as a whole.
    runtime->trim = 1;
    const auto trimmed = DepthModel::load(file.path, runtime);
    EXPECT_TRUE(trimmed->depth(picture(4, 4, 255)).empty());

    runtime->run_fails = true;
    const auto failing = DepthModel::load(file.path, runtime);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(failing->depth(picture(4, 4, 255)).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "depth model run: out of memory\n");
}

TEST(DepthModel, BilinearResize) {
    const std::vector<float> square{0, 1, 2, 3};
    // Samples sit at pixel centres: output column x reads from (x + 0.5) × 2/4 − 0.5, that is
    // −0.25, 0.25, 0.75 and 1.25, held within 0 to 1. The first row is therefore 0, 0.25, 0.75, 1.
    EXPECT_EQ(depth::model::resize_bilinear(square, 2, 2, 4, 4),
              (std::vector<float>{0, 0.25f, 0.75f, 1, 0.5f, 0.75f, 1.25f, 1.5f, 1.5f, 1.75f, 2.25f,
                                  2.5f, 2, 2.25f, 2.75f, 3}));
    const std::vector<float> column{4, 8};
    EXPECT_EQ(depth::model::resize_bilinear(column, 1, 2, 3, 2),
              (std::vector<float>{4, 4, 4, 8, 8, 8}));
    EXPECT_EQ(depth::model::resize_bilinear(square, 2, 2, 2, 2), square);
}

TEST(DepthModel, InputPlanesAreNormalised) {
    const std::vector<std::uint8_t> rgb{255, 0, 51};
    const auto input = depth::model::input_tensor(rgb, 1);
    // One pixel gives three planes of one value. Each channel has its own mean and deviation, so
    // planes in the wrong order would show.
    EXPECT_EQ(input, (std::vector<float>{(1.0f - 0.485f) / 0.229f, (0.0f - 0.456f) / 0.224f,
                                         (51.0f / 255.0f - 0.406f) / 0.225f}));
}

}  // namespace depth_model_tests
}  // namespace
