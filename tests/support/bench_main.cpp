// The benchmark programs' main: Google Benchmark's own, except that the
// program exits with 1 when a benchmark stopped with an error, so that a run
// which checks the exit code sees it.
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The display the format flag asks for, noting a run that stopped with an
// error.
class Watched : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) failed = failed || run.error_occurred;
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }

    bool failed = false;

  private:
    // The library's own, kept for the program's life.
    benchmark::BenchmarkReporter* display_ = benchmark::CreateDefaultDisplayReporter();
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Watched display;
    benchmark::RunSpecifiedBenchmarks(&display);
    benchmark::Shutdown();
    return display.failed ? 1 : 0;
}
