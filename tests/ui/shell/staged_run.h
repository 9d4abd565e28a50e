// One snapshot run of the built program on the offscreen driver: a staged
// scene drawn for a few frames and written as a picture, which is read back.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "support/support.h"

namespace staged_run {

// `vars` over the run's own: the save folder, log, configuration and home
// under `dir`, six frames, the picture "{name}.png".
inline gfx::Image picture(const testing_support::TempDir& dir, const std::string& name,
                          const std::map<std::string, std::string>& vars,
                          std::filesystem::path program = testing_support::program()) {
    const std::string shot = (dir / (name + ".png")).string();
    std::map<std::string, std::string> all = {{"SDL_VIDEODRIVER", "offscreen"},
                                              {"MORVEK_SAVE_DIR", (dir / "saves").string()},
                                              {"MORVEK_SNAPSHOT", shot},
                                              {"MORVEK_SNAPSHOT_FRAMES", "6"},
                                              {"MORVEK_LOG", (dir / (name + ".log")).string()},
                                              {"XDG_CONFIG_HOME", (dir / "config").string()},
                                              {"HOME", dir.path().string()},
                                              {"PATH", "/usr/bin:/bin"}};
    for (const auto& [k, v] : vars) all[k] = v;
    std::vector<std::string> env;
    for (const auto& [k, v] : all) env.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    auto read = gfx::read_png(shot);
    EXPECT_TRUE(read) << name << ": " << (read ? "" : read.error());
    return read ? *read : gfx::Image{};
}

}  // namespace staged_run
