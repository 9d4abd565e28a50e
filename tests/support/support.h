// Helpers shared by the test programs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the object's
// lifetime, restoring the earlier value afterwards.
class EnvVar {
  public:
    EnvVar(std::string name, std::optional<std::string> value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A stand-in "xdg-open" early on PATH for the object's lifetime: each start
// writes down its arguments, which `calls` returns (one entry a start, its
// arguments in order), waiting a little for starts that have not written yet.
class FakeOpener {
  public:
    FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;
    // Waits until at least `at_least` starts wrote down their arguments (up to
    // two seconds), then gives all of them.
    std::vector<std::vector<std::string>> calls(std::size_t at_least = 0) const;

  private:
    TempDir dir_;
    std::optional<EnvVar> path_;
};

// A fontconfig configuration listing only the font folders of the packages
// scripts/setup installs, then `more`. Every test process starts with one of
// these as its FONTCONFIG_FILE.
std::string font_config(const std::vector<std::filesystem::path>& more);

// A folder of this process's own under the temporary folder, made on first
// use and kept after the run once anything is put in it: for what a failed
// test leaves to look at.
std::filesystem::path kept_dir();

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// Special entries made at `path` in a test's own folder, never under /dev: a
// character device node (1, 3 for the null device, 1, 7 for the full one)
// that this process can open for writing, and a Unix socket left bound. Each
// gives "" when made, else why not (for the case to be skipped).
std::string make_char_device(const std::filesystem::path& path, unsigned major, unsigned minor);
std::string make_socket(const std::filesystem::path& path);

// A `head -c {bytes}` reading the FIFO at `path`, there before this returns:
// a reader that leaves once it has its bytes (it holds the FIFO open for
// writing too, so it waits for them rather than seeing an end). Its process
// id for the caller to reap, -1 when it could not start.
pid_t start_leaving_reader(const std::filesystem::path& fifo, std::size_t bytes);

// The bytes this process's reads have given so far, from files and pipes
// alike (the kernel's count): what a call read is the difference around it.
std::uint64_t bytes_read();

// The folder tests/data and the source tree's root. Only the support library
// is compiled with the checkout's path, so the test programs' objects are the
// same in every checkout.
std::filesystem::path data_dir();
std::filesystem::path source_dir();

// The built program (in the screens' test program only).
std::filesystem::path program();
// The library that, preloaded into the program (LD_PRELOAD), fails with EIO
// the flush of each regular file whose path holds FAIL_FLUSH_OF's text (in
// the screens' test program only).
std::filesystem::path fail_flush_library();
// The library that, preloaded into the program, renames SWAP_IN over
// SWAP_OVER just before the program's first open for writing of a name
// ending as SWAP_OVER does (in the screens' test program only).
std::filesystem::path swap_at_open_library();

// A file under tests/data.
std::filesystem::path data_path(const std::string& relative);

// Runs every file of a fuzz target's seed folder under tests/data (in name
// order) through the target's entry, expecting 0 from each; fails when the
// folder holds no seed.
void replay_seeds(const std::string& relative_dir,
                  int (*run_one)(const std::uint8_t* data, std::size_t size));

}  // namespace testing_support
