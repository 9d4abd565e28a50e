// The depth model's runtime over OpenCV's deep-network module.
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "depth/model.h"

namespace depth::model {
namespace {

std::string why(const cv::Exception& e) {
    return e.err.empty() ? std::string(e.what()) : e.err;
}

std::atomic<std::uint64_t> NEXT_PLAN{1};

// An OpenCV network keeps per-run state, so a plan keeps only the model's
// bytes and every thread that runs it reads its own network once.
class CvPlan final : public Plan {
  public:
    CvPlan(std::string model, std::uint32_t size) : model_(std::move(model)), size_(size) {}

    base::Result<std::vector<float>, std::string> run(std::span<const float> input) const override {
        const std::size_t want = std::size_t{3} * size_ * size_;
        if (input.size() != want) {
            return base::err(
                fmt::format("input of {} values, the network takes {}", input.size(), want));
        }
        try {
            cv::dnn::Net& net = net_here();
            const int dims[4] = {1, 3, static_cast<int>(size_), static_cast<int>(size_)};
            cv::Mat blob(4, dims, CV_32F);
            std::memcpy(blob.ptr<float>(), input.data(), want * sizeof(float));
            net.setInput(blob);
            cv::Mat out = net.forward();
            if (out.type() != CV_32F)
                return base::err(std::string("the output is not 32-bit floats"));
            if (!out.isContinuous()) out = out.clone();
            const float* first = out.ptr<float>();
            return std::vector<float>(first, first + out.total());
        } catch (const cv::Exception& e) {
            return base::err(why(e));
        }
    }

  private:
    // The calling thread's network of this plan. A thread keeps the networks
    // of its last few plans (the two input sizes of a model, and a model
    // loaded anew).
    cv::dnn::Net& net_here() const {
        thread_local std::vector<std::pair<std::uint64_t, cv::dnn::Net>> nets;
        for (auto& [id, net] : nets) {
            if (id == id_) return net;
        }
        constexpr std::size_t KEPT = 4;
        if (nets.size() == KEPT) nets.erase(nets.begin());
        nets.emplace_back(id_, cv::dnn::readNetFromONNX(model_.data(), model_.size()));
        return nets.back().second;
    }

    std::string model_;
    std::uint32_t size_;
    std::uint64_t id_ = NEXT_PLAN.fetch_add(1, std::memory_order_relaxed);
};

class CvRuntime final : public Runtime {
  public:
    CvRuntime() {
        // No pool of OpenCV's own: a run stays on its calling thread, the
        // depth workers at the lowest priority.
        cv::setNumThreads(0);
    }

    base::Result<PlanRef, std::string> build(const std::string& model,
                                             std::uint32_t size) const override {
        try {
            // Reading it once here refuses a model OpenCV cannot import
            // before any worker runs it.
            const auto net = cv::dnn::readNetFromONNX(model.data(), model.size());
            if (net.empty()) return base::err(std::string("the network has no layers"));
        } catch (const cv::Exception& e) {
            return base::err(why(e));
        }
        return PlanRef(std::make_shared<const CvPlan>(model, size));
    }
};

}  // namespace

std::shared_ptr<const Runtime> onnx_runtime() {
    static const auto runtime = std::make_shared<const CvRuntime>();
    return runtime;
}

}  // namespace depth::model
