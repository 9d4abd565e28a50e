// Panics: unrecoverable programming faults caught by the program's own checks.
//
// `panic` reports through the installed hook at the point of the fault (so a
// backtrace shows the faulting code), then throws `Panic`. The thread helper
// (base/thread.h) catches it at the thread's root and ends only that thread.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace base {

struct PanicInfo {
    std::string message;  // "(no message)" when a foreign exception carried no text
    std::string file;
    unsigned line = 0;
};

class Panic : public std::exception {
  public:
    explicit Panic(PanicInfo info) : info_(std::move(info)) {}
    const char* what() const noexcept override { return info_.message.c_str(); }
    const PanicInfo& info() const noexcept { return info_; }

  private:
    PanicInfo info_;
};

using PanicHook = void (*)(const PanicInfo&);

// Installs the process-wide hook; returns the previous one. The default hook
// writes a one-line report to standard error.
PanicHook set_panic_hook(PanicHook hook);

// Runs the installed hook on `info` (used by `panic` and by thread roots that
// catch a foreign exception).
void report_panic(const PanicInfo& info);

[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

// panic() unless `cond` holds.
inline void check(bool cond, std::string_view message,
                  std::source_location where = std::source_location::current()) {
    if (!cond) panic(message, where);
}

}  // namespace base
