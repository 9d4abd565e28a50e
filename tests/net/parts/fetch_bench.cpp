// A ranged download of a 64 MiB file from the loopback server against one
// plain "curl -o" of the same file in the same run. Loopback gains nothing
// from parallel connections, so the ratio bounds the cost of the probe, the
// coordinator and the join.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "net/http/curl.h"
#include "net/http/ranged.h"
#include "net/parts/fetch.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

struct Site {
    test_https::Server server;
    testing_support::TempDir out;
    std::string address;
    Site() {
        std::string bytes(64 * 1024 * 1024, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 29 % 251);
        testing_support::write_file(server.root() / "big.bin", bytes);
        address = server.url("/big.bin");
    }
};

Site& site() {
    static Site one;
    return one;
}

void BM_RangedFetch(benchmark::State& state) {
    Site& s = site();
    update::Ranged net(900);
    const fs::path dest = s.out / "ranged.bin";
    for (auto _ : state) {
        auto done = parts::fetch_sized(
            net, s.address, dest, UINT64_MAX, std::nullopt, false, 0, [](std::uint64_t) {},
            [] { return false; }, parts::Hedging{});
        if (!done || *done != parts::Sized::Complete) state.SkipWithError("not complete");
        fs::remove(dest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 1024 * 1024);
}

// The yardstick: one curl stream of the same file.
void BM_PlainCurl(benchmark::State& state) {
    Site& s = site();
    const fs::path dest = s.out / "plain.bin";
    for (auto _ : state) {
        update::Command command = update::curl_floored(s.address, std::nullopt);
        for (const char* arg : {"-f", "-o"}) command.args.emplace_back(arg);
        command.args.push_back(dest.string());
        command.args.emplace_back("--url");
        command.args.push_back(s.address);
        auto ran = update::run_watched(
            command, dest, [](std::uint64_t) {}, [] { return false; });
        if (!ran || ran->code != 0) state.SkipWithError("curl failed");
        fs::remove(dest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 1024 * 1024);
}

BENCHMARK(BM_PlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_RangedFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
