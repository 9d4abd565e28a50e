// The harness's command line: `morvek --replay list.jsonl` plays the list
// through the rules with no window, log or settings and writes the state
// after every action, to standard output or with "--out" into two files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/install.h"

namespace difftest {

// What the command line touches outside its files.
class CliIo {
  public:
    virtual ~CliIo() = default;
    // Writes to standard output; the error text when that fails.
    virtual std::optional<std::string> out(std::string_view bytes) = 0;
    virtual void err(std::string_view bytes) = 0;
    // The older game's install: the .env file beside the program, then its
    // location and load; the message when there is none to load.
    virtual base::Result<ka::install::KaInstall, std::string> install() = 0;
};

// The process's own streams and install.
class ProcessIo final : public CliIo {
  public:
    std::optional<std::string> out(std::string_view bytes) override;
    void err(std::string_view bytes) override;
    base::Result<ka::install::KaInstall, std::string> install() override;
};

// None when no argument is "--replay" (the normal start goes on); otherwise
// the exit status: 0 done, 1 failed (the message is on standard error), 2
// "--replay" without its list.
std::optional<int> cli(const std::vector<std::string>& args);
std::optional<int> cli(const std::vector<std::string>& args, CliIo& io);

}  // namespace difftest
