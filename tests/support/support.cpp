#include "support/support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace testing_support {

namespace {

// Every test process keeps its settings and saves in a folder of its own, so
// that no test reads what another (or the user) left in the real one.
struct OwnConfigHome {
    std::filesystem::path dir;
    OwnConfigHome() {
        if (std::getenv("XDG_CONFIG_HOME") != nullptr) return;
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "morvek-config-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        dir = tmpl;
        setenv("XDG_CONFIG_HOME", tmpl.c_str(), 1);
    }
    ~OwnConfigHome() {
        if (dir.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const OwnConfigHome OWN_CONFIG_HOME;

}  // namespace

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

EnvVar::EnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

EnvVar::~EnvVar() {
    if (old_) {
        setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::filesystem::path data_dir() {
    return MORVEK_TEST_DATA;
}

std::filesystem::path source_dir() {
    return MORVEK_SOURCE_DIR;
}

std::filesystem::path data_path(const std::string& relative) {
    return data_dir() / relative;
}

void replay_seeds(const std::string& relative_dir,
                  int (*run_one)(const std::uint8_t* data, std::size_t size)) {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(data_path(relative_dir))) {
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    ASSERT_FALSE(seeds.empty());
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const std::string bytes = read_file(seed);
        EXPECT_EQ(run_one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

}  // namespace testing_support
